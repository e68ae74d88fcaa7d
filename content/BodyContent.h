#pragma once
// The body-tracking scene's content:
//   resources/BodyTracking/BodyRig.glb     the avatar rig: a figure skinned to 91 bones named as the body
//                                          joints (under "Reference", rest rotations all identity, twice the
//                                          framework's neutral proportions, so "Reference" at 0.5 gives a
//                                          person's size with the soles 0.807 m below the origin), clips
//                                          "idle" (a sway) and "jump" (a hop of "Reference"), sphere colliders
//                                          "LeftFootCollider" and "RightFootCollider" on the feet, a box on the
//                                          root for picking, and the rig's components
//   resources/BodyTracking/StagePlane.glb  a disc with a trigger box at its top face and StageCheck
//   resources/BodyTracking/StartAnim.glb   the entrance effect: a glowing ring and a looping particle burst
//   resources/BodyTracking/FootEffect.json a short particle burst that ends itself
//   resources/BodyTracking/ZoomGuide.json  the pinch guide: a panel with a hint
//   resources/BodyTracking/BodyMusic.wav   the scene's background music
//   content/ar/body.jsonl                  the body recording: a generated person replayed by the stand-in
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ar/HumanBodies.h"
#include "platform/assets/Model.h"

namespace tavimo_content {

// The rig's rest pose as the framework reports it (local positions and rotations of the 91 bones).
platform::ar::BodyPose BodyRigRestPose();
platform::Model BuildBodyRig();
platform::Model BuildStagePlane();
platform::Model BuildStartAnim();
nlohmann::json FootEffectTemplate();
nlohmann::json ZoomGuideTemplate();
// Where the recorded person stands (world metres; the rig goes 0.7 m to its −x side).
constexpr float kBodyOriginX = 0.7f, kBodyOriginY = 0.807f, kBodyOriginZ = 2.5f;
std::string BodyRecordingText();

// Writes all of the above; returns the number of failures (each printed).
int WriteBodyContent(const std::filesystem::path& content, const std::filesystem::path& resources);

}  // namespace tavimo_content

#pragma once
// GIF templates built in code for the generator tests: a GifScenario root, the avatar's mount, a record
// camera (with or without its CameraRecorder) and a body clip of a chosen length.
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/assets/AnimationClip.h"
#include "platform/assets/Model.h"

namespace giftemplates {

using namespace platform;

// A clip sliding `path` along x by `distance` over `seconds`.
inline std::shared_ptr<AnimationClip> Slide(const std::string& name, const std::string& path, float seconds, float distance) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = seconds;
    TransformCurve c;
    c.path = path;
    c.times = {0, seconds};
    c.values = {{0, 0, 0, 0}, {distance, 0, 0, 0}};
    clip->transformCurves.push_back(c);
    return clip;
}

// A GIF template: GifScenario on the root, the mount point, a record camera with its recorder.
inline Model GifTemplate(const std::string& name, float bodySeconds, bool gifScenario = true, bool recorder = true) {
    Model m;
    const int root = m.AddNode(name);
    const int anchor = m.AddNode("Anchor", root);
    const int cam = m.AddNode("RecordCamera", root);
    m.AddNode("Armature", root);  // the body clip's target on the avatar; glTF clips name nodes of their own model
    m.nodes[static_cast<size_t>(anchor)].position = {0, 0, 0};
    m.nodes[static_cast<size_t>(cam)].position = {0, 1, 6};
    m.nodes[static_cast<size_t>(cam)].rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    Json camComponents = Json::array({{{"type", "Camera"},
                                       {"fields", {{"fieldOfView", 40.0f}, {"clearFlags", "SolidColor"}, {"backgroundColor", {0.9, 0.95, 1.0, 1.0}}}}}});
    if (recorder) camComponents.push_back({{"type", "CameraRecorder"}});
    m.nodes[static_cast<size_t>(cam)].components = camComponents;
    m.animations.push_back(Slide("gif_body", "Armature", bodySeconds, 1.5f));
    Json slot = {{"parent", {{"ref", anchor + 1}}}, {"bodyClip", {{"asset", "gif_body"}}}, {"eyeAnimations", Json::array()}};
    Json fields = {{"animations", Json::array({slot})}};
    if (gifScenario) fields["recordCamera"] = {{"ref", cam + 1}};
    m.nodes[static_cast<size_t>(root)].components = Json::array({{{"type", gifScenario ? "GifScenario" : "Scenario"}, {"fields", fields}}});
    return m;
}

}  // namespace giftemplates

#pragma once
// Builders of the avatar's parts, eye models, templates and clips as neutral models (written out as GLB).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/Catalogue.h"
#include "platform/assets/Model.h"

namespace tavimo_content {

// Outline widths of the avatar's materials.
inline constexpr float kOutline = 0.66f;
inline constexpr float kGlassOutline = 0.2f;
inline constexpr float kEyebrowOutline = 0.0f;

// The shaders the avatar's content uses and the properties its materials carry on them.
const std::vector<std::pair<std::string, std::vector<std::string>>>& ShaderContract();

// A part template: root named `item.name`, the shared armature, one skinned mesh node.
platform::Model BuildPartModel(const Item& item);
// The leg mesh of the body, normal or for high heels.
std::shared_ptr<platform::Mesh> BuildLegMesh(bool highHeel);
std::shared_ptr<platform::Mesh> BuildBodyMesh(const std::string& sex);

// Texture items (eyeball, mouth, beard, eyelash) and make-up variants, as PNG bytes.
std::vector<uint8_t> PaintTextureItem(const Item& item);
std::vector<uint8_t> PaintMakeup(const Item& item, int eyeShapeIndex);
std::vector<uint8_t> PaintBodyTexture(glm::vec4 sock, bool withSocks);
std::vector<uint8_t> PaintIcon(const Item& item);

// The eye-shape model of an eye-shape item: animation player with its blink clip, lid mesh on the eye
// shader, eyelash mesh on the transparent shader. `index` is the eye-shape index (the look).
platform::Model BuildEyeModel(const std::string& name, int index, const std::string& sex);

// Body and eye clips for scenarios; each a model with the nodes the clip targets (so it can be a GLB).
platform::Model BuildBodyClip(const std::string& clipName, int motion, float seconds);
platform::Model BuildEyeClip(const std::string& clipName, int eyeShapeIndex, float seconds);

// Template families of the avatar.
enum class TemplateFamily {
    Spawner,   // own avatar: InitAssembleCharacter, updaters in the dispatcher's slot order
    Friend,    // second avatar: OtherInitAssembleCharacter, same slot order
    Manager,   // CharacterManager copies: AssembleCharacter, updaters in part-type order
};
platform::Model BuildAvatarTemplate(const std::string& name, const std::string& sex, TemplateFamily family,
                                    const std::vector<Item>& defaults);

// A scenario template: root carrying `Scenario` (idle) or `GifScenario` (GIF pack), the avatar's anchor,
// for GIFs a record camera with its recorder and a small stage. Clip references name assets by
// `clipPrefix` + "_body" and `clipPrefix` + "_eye<i>".
// The pair rig of two-avatar renders: an AssembleDoubleCharacter with its left and right mounts and the four
// avatar templates it copies (the user's on the left, a friend's on the right).
platform::Model BuildPairRigTemplate();
platform::Model BuildScenarioTemplate(const ScenarioItem& s, const std::string& clipRefPrefix);

// Eye-shape index of an eye-shape item (its style); the count of eye shapes the catalogue produces.
int EyeShapeCount();

}  // namespace tavimo_content

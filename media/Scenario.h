#pragma once
// The records of a staged scene (a scenario template): which clips the avatar slots play, where each avatar
// is mounted and, for renders, which camera takes the frames. They carry data only; every field comes from
// the template data, and readers check what they need (a record never checks itself).
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Animation.h"
#include "platform/assets/AnimationClip.h"
#include "platform/render/Camera.h"

namespace Tavimo::Resources {

// Tag of the slot a GIF template is made for. Nothing selects templates by it.
enum class CharaterType { Lfemale = 0, Lmale = 1, Rfemale = 2, Rmale = 3 };

class Scenario : public platform::Component {
public:
    // One avatar slot: entry i of `animations` serves the avatar whose index is i.
    struct CharacterAnimation {
        platform::Ref<platform::Transform> parent;  // mount point; the avatar keeps its local placement there
        std::shared_ptr<platform::AnimationClip> bodyClip;
        std::vector<std::shared_ptr<platform::AnimationClip>> eyeAnimations;  // by eye-shape index
    };
    // Declared for the content format; no scenario field holds it.
    struct EyeAnimation {
        std::string eyeShapeAssetID;
        std::shared_ptr<platform::AnimationClip> animationClip;
    };

    platform::Ref<platform::Animation> animationPlayer;  // the scene's own parts; may be empty
    std::vector<CharacterAnimation> animations;
};

// Root record of every template a generator or the image taker renders.
class GifScenario : public Scenario {
public:
    platform::Ref<platform::Camera> recordCamera;  // its object carries a Tavimo::GIF::CameraRecorder
    CharaterType charaterType = CharaterType::Lfemale;
};

class PhotoEmojiScenario : public platform::Component {
public:
    struct PhotoEmojiAnim {
        std::shared_ptr<platform::AnimationClip> headAnimClip;
        std::vector<std::shared_ptr<platform::AnimationClip>> eyeAnimClips;  // by eye-shape index
    };
    PhotoEmojiAnim photoEmojiAnim;
};

class PhotoPoseScenario : public platform::Component {
public:
    std::shared_ptr<platform::AnimationClip> bodyAnimClip;
};

// Registers the four record components and the CharaterType names. Safe to call again.
void RegisterScenarioTypes();

}  // namespace Tavimo::Resources

namespace platform {

// Nested records are JSON objects of their fields; unknown keys are ignored, missing ones stay empty.
template <>
struct FieldCodec<Tavimo::Resources::Scenario::CharacterAnimation> {
    using T = Tavimo::Resources::Scenario::CharacterAnimation;
    static void Read(T& v, const Json& j, LoadContext& ctx);
    static Json Write(const T& v);
    static void Copy(const T& src, T& dst, const CloneContext& ctx);
};

template <>
struct FieldCodec<Tavimo::Resources::PhotoEmojiScenario::PhotoEmojiAnim> {
    using T = Tavimo::Resources::PhotoEmojiScenario::PhotoEmojiAnim;
    static void Read(T& v, const Json& j, LoadContext& ctx);
    static Json Write(const T& v);
    static void Copy(const T& src, T& dst, const CloneContext& ctx);
};

}  // namespace platform

#pragma once
// Finding the GIF templates a render plays: one template from the host's GIF pack, or the two templates of a
// two-avatar render chosen by the pair's sexes.
//
// A two-avatar GIF is two template packs in the host's GIF folder (`_getCurrentGifBundlePath()`, whose last
// segment is the GIF's name N): "l_<user's sex>_N" for the left (the user) and "r_<friend's sex>_N" for the
// right (the friend), each pack holding the template of its own name. Only the left copy is shown: the pair
// rig stands in it and its record camera films both avatars; the right copy lends its clips.
#include <memory>
#include <string>

#include "media/Scenario.h"
#include "platform/Object.h"

namespace Tavimo::Characters {
class AssembleDoubleCharacter;
class Character;
class CharacterAnimationPlayer;
}

namespace Tavimo::GIF {

// The avatar on an object (null for none), and its animation player: its own field, else the first one below
// it, inactive ones included.
Characters::Character* AvatarOn(const platform::Ref<platform::GameObject>& obj);
Characters::CharacterAnimationPlayer* AnimationPlayerOf(Characters::Character* avatar);

// The object template `assetName` of the pack file `packPath` through the asset-pack cache; null (logged)
// when the pack or the template is missing.
std::shared_ptr<platform::GameObject> LoadGifTemplate(const std::string& packPath, const std::string& assetName);

struct PairTemplates {
    std::string currGifName, selfGifName, otherGifName;
    std::string folder;  // the host's output folder
    int frameRate = 15, width = 450, height = 450;
    platform::Ref<platform::GameObject> selfGo, otherGo;
    platform::Ref<Resources::GifScenario> self, other;
};

// "female" or "male": the sexes of the rig's left and right avatars (female when an avatar is missing).
std::string LeftSexName(const Characters::AssembleDoubleCharacter& rig);
std::string RightSexName(const Characters::AssembleDoubleCharacter& rig);

// Names both templates from the rig's sexes and reads the host's folder, frame rate and size (`square1024`
// forces 1024 x 1024); then loads and copies both templates, hides the right copy and mounts the rig under the
// left copy's root (local placement kept). Returns "" when both scenarios and the left record camera with its
// CameraRecorder are there, else the failure text (with the log lines of the two-avatar generator). Copies
// made before a failure stay in `out`.
std::string PreparePairTemplates(platform::GameObject& rig, bool square1024, PairTemplates& out);

}  // namespace Tavimo::GIF

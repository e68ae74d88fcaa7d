#pragma once
// Plays a lens (a two-avatar scenario) in the two-avatar AR scenes: the user's avatar on the left and a
// friend's on the right, built by the pair rig (AssembleDoubleCharacter) and standing on the AR root.
//
// Host message DoubleARPlay(<friend's profile file>): the rig is built (or reused), the lens the host names
// with `_getCurrentDoubleLensBundlePath()` is loaded and both avatars play it. For a lens path P whose last
// segment is N, the left template is the asset "l_<user's sex>_N" of the pack P/l_<user's sex>_N and the right
// one "r_<friend's sex>_N" of P/r_<friend's sex>_N; an empty N (P empty or ending in "/") takes the four
// built-in templates by sex. The left copy (`selfGo`) carries the rig, the props and the music; the right
// copy (`otherGo`) stays inactive, only its clips are used. A missing pack, a template without `Scenario`
// (its copy destroyed before the rig goes in) or an avatar that cannot play tells the host
// `_unityReloadData("")`; a friend whose packs cannot be fetched is reported by the pair's download.
//
// The rig is rebuilt when the user's avatar was edited (setting "characterIsChange" 1, then set to 0) and
// when the friend's path differs from the one it was built with; otherwise it is reused as it stands. The
// last DoubleARPlay wins: each stops the player's tasks and drops the pair first.
//
// Play(assetID) plays a scenario of the asset manager on the user's avatar, as the single scenario player
// does, mounted under the avatar controller. The developer key G plays the sample lens with an empty friend
// path. The player exists only in the AR scenes except the instant-tracking one; elsewhere it destroys its
// object. It hands the pair's scenario objects to the AR interface's music message (DoubleScenarioAudio).
#include <memory>
#include <string>

#include "avatar/FeatureUpdater.h"
#include "frame/Singletons.h"
#include "media/Scenario.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/audio/AudioSource.h"

namespace Tavimo::Characters {
class AssembleDoubleCharacter;
}

namespace Tavimo::AR {

class CharacterController;

class DoubleScenarioPlayer : public Utils::MonoSingleton<DoubleScenarioPlayer> {
public:
    static inline const std::string DEF_SCENARIO = "[default]";
    static inline const std::string SAMPLE_LENS = "st_double_propose_001";
    static constexpr float kOutlineWidth = 0.66f;

    // Scene data.
    std::shared_ptr<platform::GameObject> doubleCharacterPre;  // the pair rig template
    platform::Ref<platform::GameObject> arRootObj;             // carries the avatar controller
    std::shared_ptr<platform::GameObject> L_femaleArRs, L_maleArRs, R_femaleArRs, R_maleArRs;

    std::string mDefaultScenarioAssetID;
    std::shared_ptr<Characters::ManifestLoadTask> mCurrentTask;
    platform::Ref<Resources::Scenario> mCurrentScenario;
    float mCachedPlayingTime = 0;
    float mVolume = 1;
    std::string currGifName;
    std::string selfGifName, otherGifName;
    platform::Ref<platform::GameObject> doubleCharater;  // the current rig copy
    platform::Ref<platform::GameObject> selfGo, otherGo;
    platform::Ref<CharacterController> mCharacterCon;
    platform::Ref<Characters::AssembleDoubleCharacter> assembleDoubleCharacter;
    platform::Ref<Resources::Scenario> selfScenario, otherScenario;

    const std::string& playingScenarioAssetID() const { return playingScenarioAssetID_; }
    // The friend's profile path the current rig was built with.
    const std::string& rigFriendPath() const { return rigFriendPath_; }
    platform::AudioSource* audioSrc() const;
    float volume() const { return mVolume; }
    void SetVolume(float value);

    // Host message.
    void DoubleARPlay(const std::string& otherJsonPath);

    void Play(const std::string& assetID);
    void PlayDefault() { Play(mDefaultScenarioAssetID); }
    // Drops the pair and the rig.
    void Clear();
    void UpdateOutline(Resources::Scenario* scenario);

    // The pack (and asset) names of a lens: "l_<sex>_<lens>" for the left side, "r_<sex>_<lens>" for the right.
    static std::string LensAssetName(bool left, Resources::Sex sex, const std::string& lens);
    // The text after the last "/" (the whole text without one).
    static std::string LastSegment(const std::string& path);
    // `_getCurrentDoubleLensBundlePath()` + "/" + name.
    static std::string GetBundlePath(const std::string& name);

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Register();

private:
    platform::Task DoubleARPlayAction(std::string otherJsonPath);
    void BuildRig(const std::string& otherJsonPath);
    void DestroyRig();
    // Stops the player's tasks and drops the pair's copies.
    void ClearPair();
    // Drops the pair's copies only (safe inside the player's own task).
    void DropPairObjects();
    void HanderAssembleDoubleActionEnd();
    void PairFailed();
    void OnLoadComplete(const std::shared_ptr<Characters::ManifestLoadTask>& task, bool success);
    void Play(const std::shared_ptr<platform::GameObject>& scenarioTemplate, const std::string& assetID);

    std::string playingScenarioAssetID_;
    std::string rigFriendPath_;
    bool rigAssembled_ = false;
};

}  // namespace Tavimo::AR

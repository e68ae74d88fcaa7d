#pragma once
// Plays scenarios on the user's avatar in the one-avatar AR scenes and records what the AR view shows.
//
// Host messages: ARPlay(<scenario pack path>) plays the template named as the path's last segment from that
// pack (an empty path: the built-in scenario of the profile's sex); the last ARPlay of a burst within 0.1 s
// wins. StartRecord / StopRecord film the record cameras through the scene's ReplayCamComponent at the
// screen size; the finished file's path reaches the host through `_switchFlashLights`.
//
// A scenario copy hangs under the AR anchor (ArCharacterLoad) beside the avatar and replaces the previous
// one; a template without `Scenario` is refused and its copy destroyed. Both play paths apply the player's
// volume to the new music and fit the props' outline to the anchor's scale. The music restarts whenever the
// avatar's body clip wraps into a new loop.
//
// The player exists only in the AR scenes (Home's scene names); elsewhere it destroys its own object.
#include <memory>
#include <string>
#include <vector>

#include "avatar/FeatureUpdater.h"
#include "frame/Singletons.h"
#include "media/Scenario.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

class ReplayCamComponent;
namespace platform::ar {
class ArCameraRig;
}

namespace Tavimo::AR {

class ScenarioPlayer : public Utils::MonoSingleton<ScenarioPlayer> {
public:
    static inline const std::string DEF_SCENARIO = "[default]";
    static constexpr float kOutlineWidth = 0.66f;

    // Scene data.
    platform::Ref<platform::ar::ArCameraRig> arCameraRig;  // its "BackgroundCamera" and scene camera are recorded
    platform::Ref<platform::Camera> uiCamera;
    platform::Ref<ReplayCamComponent> replayCamComponent;
    platform::Ref<platform::GameObject> waterMaskGo;
    std::shared_ptr<platform::GameObject> femaleArRs;
    std::shared_ptr<platform::GameObject> maleArRs;

    std::string mDefaultScenarioAssetID;
    std::shared_ptr<Characters::ManifestLoadTask> mCurrentTask;
    platform::Ref<Resources::Scenario> mCurrentScenario;
    float mCachedPlayingTime = 0;
    float mVolume = 1;
    // Set at start when the rig is set: [0] camera image, [1] augmented scene, [2] user interface.
    std::vector<platform::Ref<platform::Camera>> recordCameraArr;

    const std::string& playingScenarioAssetID() const { return playingScenarioAssetID_; }
    platform::AudioSource* audioSrc() const;
    float volume() const { return mVolume; }
    void SetVolume(float value);

    // Host messages.
    void ARPlay(const std::string& assetbundlePath);
    void StartRecord();
    void StopRecord();

    void Play(const std::string& assetID);
    void PlayDefault() { Play(mDefaultScenarioAssetID); }
    void SetWaterMaskVisible(bool visible);
    void UpdateOutline();

    // The name the host is told for an asset ID: its file name without a time-stamp suffix.
    static std::string ScenarioNameOf(const std::string& assetID);
    // The asset name ARPlay loads from a pack path: the text after the last "/", else the whole path.
    static std::string AssetNameOf(const std::string& assetbundlePath);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register();

private:
    void OnLoadComplete(const std::shared_ptr<Characters::ManifestLoadTask>& task, bool success);
    void Play(const std::shared_ptr<platform::GameObject>& scenarioTemplate, const std::string& assetID);
    platform::Task ARPlayAction(std::string path);
    // Mounts a fresh copy under the anchor and makes it current; null (copy destroyed) when it has no Scenario.
    Resources::Scenario* Mount(const std::shared_ptr<platform::GameObject>& scenarioTemplate, const std::string& what);
    void HandleEndRecording(const std::string& videoPath);

    std::string playingScenarioAssetID_;
    int endRecordingToken_ = 0;
    platform::Ref<ReplayCamComponent> subscribedRecorder_;
};

}  // namespace Tavimo::AR

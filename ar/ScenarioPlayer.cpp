/*
 * Two routes lead to a playing scenario: an asset ID goes through the manifest loader, a pack path
 * through a delayed coroutine and the resource manager. Both meet in Mount, which swaps the
 * current copy, and then hand that copy to the user's animation player. Update reads the same
 * animation player to time the music of the current copy. Recording runs beside this: Start
 * gathers the cameras, StartRecord and StopRecord drive the recorder, and its end event comes back
 * while the component is enabled.
 */
#include "ar/ScenarioPlayer.h"

#include <cmath>

#include "ar/ArCharacterLoad.h"
#include "assets/ResourceManager.h"
#include "avatar/AssetType.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "media/ReplayCamComponent.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/assets/Renderers.h"

namespace Tavimo::AR {

using Characters::Character;
using Characters::ManifestLoads;
using Characters::ManifestLoadTask;
using platform::GameObject;
using platform::Log;

namespace {

bool IsArScene(const std::string& scene) {
    for (const char* name : {Home::SCENE_AR_SINGLE, Home::SCENE_AR_SINGLE_ARKIT, Home::SCENE_TEST_AR_SINGLE, Home::SCENE_AR_WIKITUBE,
                             Home::SCENE_AR_MULTI, Home::SCENE_AR_MULTI_ARKIT, Home::SCENE_TEST_AR_MULTI})
        if (scene == name) return true;
    return false;
}

platform::Transform* AnchorTransform() {
    ArCharacterLoad* anchor = ArCharacterLoad::instance();
    return anchor ? anchor->transform() : nullptr;
}

// Walks depth first, a parent before its children. An inactive object cuts off its whole subtree,
// while a disabled camera is left out alone and its children are still searched.
void CollectCameras(platform::GameObject& object, std::vector<platform::Camera*>& out) {
    if (!object.activeInHierarchy()) return;
    for (auto* c : object.GetComponents<platform::Camera>())
        if (c->enabled()) out.push_back(c);
    for (int i = 0; i < object.transform().childCount(); ++i) CollectCameras(*object.transform().GetChild(i)->gameObject(), out);
}

}  // namespace

std::string ScenarioPlayer::ScenarioNameOf(const std::string& assetID) {
    const size_t slash = assetID.find_last_of('/');
    return Utils::TimeStamp::RemoveTimeStampSuffix(slash == std::string::npos ? assetID : assetID.substr(slash + 1));
}

// "packs/a/wave" gives "wave"; a path ending in "/" gives an empty name.
std::string ScenarioPlayer::AssetNameOf(const std::string& assetbundlePath) {
    const size_t slash = assetbundlePath.find_last_of('/');
    return slash == std::string::npos ? assetbundlePath : assetbundlePath.substr(slash + 1);
}

// The music source sits on the scenario copy itself, so the result changes with each mount and is
// null without a scenario or a source on it. Callers must check it.
platform::AudioSource* ScenarioPlayer::audioSrc() const {
    Resources::Scenario* s = mCurrentScenario.get();
    return s ? s->GetComponent<platform::AudioSource>() : nullptr;
}

void ScenarioPlayer::SetVolume(float value) {
    // Kept even when nothing is mounted, because Mount applies it to the next copy.
    mVolume = value;
    if (auto* a = audioSrc()) a->volume = value;
}

// ---- lifecycle

void ScenarioPlayer::Awake() {
    MonoSingleton<ScenarioPlayer>::Awake();
    // An instance the base class did not remember stops here, before it can touch the water mask
    // or reach the scene check.
    if (!IsRememberedInstance()) return;
    Home* home = Home::instance();
    // A missing Home counts as a non-AR scene, so the object is destroyed in that case too.
    if (home && IsArScene(home->currentScene)) {
        SetWaterMaskVisible(false);
        return;
    }
    Log::Error("This is not an AR scene, " + typeName() + " will be destroyed");
    platform::Destroy(gameObject());
}

void ScenarioPlayer::Start() {
    // Replaces a volume set before Start.
    SetVolume(1);
    mDefaultScenarioAssetID = "assets/" + Resources::ToString(Resources::CharacterProfile::instance().sex) + "/" +
                              Resources::ToString(Resources::AssetType::scenario) + "/" + DEF_SCENARIO;
    if (!arCameraRig) return;
    // The slots have fixed meanings, so a camera that is not found leaves a null in its place
    // rather than shifting the others.
    recordCameraArr.assign(3, nullptr);
    // A rig object named "Rig" is expected to hold a scene camera named "RigCamera".
    const std::string sceneCameraName = arCameraRig->gameObject()->name() + "Camera";
    std::vector<platform::Camera*> cameras;
    CollectCameras(*arCameraRig->gameObject(), cameras);
    for (platform::Camera* c : cameras) {
        // The loop does not stop at a match, so with duplicate names the last camera in tree order
        // takes the slot.
        if (c->gameObject()->name() == "BackgroundCamera") recordCameraArr[0] = c;
        if (c->gameObject()->name() == sceneCameraName) recordCameraArr[1] = c;
    }
    recordCameraArr[2] = uiCamera;
}

void ScenarioPlayer::OnEnable() {
    if (!replayCamComponent) return;
    // Remembers which recorder holds the subscription, so that OnDisable unsubscribes from that
    // one even if the field has been changed meanwhile.
    subscribedRecorder_ = replayCamComponent;
    platform::Ref<ScenarioPlayer> self(this);
    endRecordingToken_ = replayCamComponent->handleEndRecording.Subscribe([self](const std::string& path) {
        if (self) self->HandleEndRecording(path);
    });
}

void ScenarioPlayer::OnDisable() {
    if (auto* recorder = subscribedRecorder_.get()) recorder->handleEndRecording.Unsubscribe(endRecordingToken_);
    subscribedRecorder_.reset();
    endRecordingToken_ = 0;
}

// ---- playing by asset ID

void ScenarioPlayer::Play(const std::string& assetID) {
    // Set before the checks, so this is the last requested ID, whether or not it loaded.
    playingScenarioAssetID_ = assetID;
    Log::Info("Start to play : " + assetID);
    Character* user = Character::user.get();
    if (!user || !user->ready()) {
        Log::Error("Character is not completely loaded!");
        return;
    }
    // The task must be released before the next line overwrites the only handle this class keeps
    // to it.
    if (mCurrentTask && ManifestLoads::unloadAsset) ManifestLoads::unloadAsset(mCurrentTask);
    mCurrentTask = ManifestLoads::loadAsset ? ManifestLoads::loadAsset(assetID) : nullptr;
    if (mCurrentTask && mCurrentTask->success) OnLoadComplete(mCurrentTask, true);
    else Log::Error("Load AR scenario failed, asset ID : " + assetID);
    // Reached after a failed load as well; only the return for an unready character skips it.
    HomeNative::_unityScenarioName(ScenarioNameOf(assetID));
}

void ScenarioPlayer::OnLoadComplete(const std::shared_ptr<ManifestLoadTask>& task, bool success) {
    if (!success) {
        Log::Error("Play single scenario failed since load scenario failed, ID : " + (task ? task->ID() : std::string()));
        return;
    }
    Play(Characters::LoadedObject(*task), task->ID());
}

void ScenarioPlayer::Play(const std::shared_ptr<GameObject>& scenarioTemplate, const std::string& assetID) {
    Resources::Scenario* scenario = Mount(scenarioTemplate, assetID);
    if (!scenario) return;
    if (Character* user = Character::user.get(); user && user->animationPlayer) user->animationPlayer->Play(scenario);
}

Resources::Scenario* ScenarioPlayer::Mount(const std::shared_ptr<GameObject>& scenarioTemplate, const std::string& what) {
    if (!scenarioTemplate) {
        Log::Error("Get scenario failed, asset ID : " + what);
        return nullptr;
    }
    GameObject* copy = platform::Instantiate(scenarioTemplate.get());
    auto* scenario = copy ? copy->GetComponent<Resources::Scenario>() : nullptr;
    if (!scenario) {
        Log::Error("Get scenario failed, asset ID : " + what);
        // Not current, so nothing would ever remove it: it goes now.
        if (copy) platform::Destroy(copy);
        return nullptr;
    }
    // Passing false keeps the copy's local placement, so it is laid out relative to the anchor and
    // follows its scale.
    copy->transform().SetParent(AnchorTransform(), false);
    // The old copy goes only once the new one has proved valid, so a refused template leaves the
    // current scenario in place.
    if (Resources::Scenario* previous = mCurrentScenario.get()) platform::Destroy(previous->gameObject());
    mCurrentScenario = scenario;
    // audioSrc and UpdateOutline both read mCurrentScenario, so they must come after the
    // assignment above.
    if (auto* a = audioSrc()) a->volume = mVolume;
    UpdateOutline();
    return scenario;
}

// The width is computed from the constant and not from the material's present value, so repeated
// calls do not add up. An anchor scale of 0.5 gives 0.5 * 0.66 = 0.33. Only x is read, which
// presumes a uniform scale.
void ScenarioPlayer::UpdateOutline() {
    Resources::Scenario* scenario = mCurrentScenario.get();
    platform::Transform* anchor = AnchorTransform();
    if (!scenario || !anchor) return;
    const float w = anchor->localScale().x;
    for (auto* r : scenario->gameObject()->GetComponentsInChildren<platform::Renderer>(true))
        for (const auto& m : r->sharedMaterials)
            if (m) m->SetFloat("_Outline", w * kOutlineWidth);
}

// ---- playing a pack path

void ScenarioPlayer::ARPlay(const std::string& assetbundlePath) {
    Log::Warning("ARPlay:" + assetbundlePath);
    // Drops a request still in its wait. It stops the component's other coroutines too, which
    // matters if one is ever added here.
    StopAllCoroutines();
    StartCoroutine(ARPlayAction(assetbundlePath));
}

// Takes the path by value, since the coroutine resumes after the caller's string may be gone.
platform::Task ScenarioPlayer::ARPlayAction(std::string path) {
    co_await platform::WaitSeconds(0.1);
    std::shared_ptr<GameObject> scenarioTemplate;
    if (path.empty()) {
        scenarioTemplate = Resources::CharacterProfile::instance().sex == Resources::Sex::male ? maleArRs : femaleArRs;
    } else {
        QFrame::ResourceManager* packs = QFrame::ResourceManager::instance();
        scenarioTemplate = packs ? packs->LoadAsset<GameObject>(path, AssetNameOf(path)) : nullptr;
        if (!scenarioTemplate) co_return;
    }
    Resources::Scenario* scenario = Mount(scenarioTemplate, path);
    if (!scenario) co_return;
    Character* user = Character::user.get();
    // Tested after Mount, so without an avatar the scenario still appears under the anchor and
    // only the animation is left out.
    if (!user || !user->animationPlayer) {
        Log::Warning("ARPlay: no user avatar to play the scenario on");
        co_return;
    }
    user->animationPlayer->Play(scenario);
}

// ---- music

void ScenarioPlayer::Update() {
    Character* user = Character::user.get();
    if (!user || !user->animationPlayer) return;
    platform::AnimationState* state = user->animationPlayer->GetPlayingState();
    if (!state) {
        // Without this reset, the next clip's start would compare as smaller than the old time and
        // count as a wrap.
        mCachedPlayingTime = 0;
        return;
    }
    const float length = state->length();
    // The state's time may run past the clip's length, so it is folded back. With a length of 4,
    // times 3.9 and 4.1 become 3.9 and 0.1, and the drop triggers the restart below. A zero length
    // skips fmod, which would give NaN.
    const float t = length > 0 ? std::fmod(state->time, length) : state->time;
    if (t < mCachedPlayingTime) {
        if (auto* a = audioSrc()) {
            a->Stop();
            a->Play();
        }
    }
    mCachedPlayingTime = t;
}

// ---- recording

void ScenarioPlayer::SetWaterMaskVisible(bool visible) {
    if (waterMaskGo) waterMaskGo->SetActive(visible);
}

void ScenarioPlayer::StartRecord() {
    const std::string status = HomeNative::_getWaterMaskStatus();
    Log::Info("水印开关 => " + status);
    const bool hidden = status == "1";
    Log::Info(std::string("水印是否隐藏 => ") + (hidden ? "True" : "False"));
    // Only ever switches the mask on; hiding it again is left to StopRecord and
    // HandleEndRecording.
    if (!hidden) SetWaterMaskVisible(true);
    if (!replayCamComponent) {
        Log::Error("replayCamComponent is missing!");
        return;
    }
    replayCamComponent->StartRecording(recordCameraArr, 0, 0);
}

void ScenarioPlayer::StopRecord() {
    SetWaterMaskVisible(false);
    if (!replayCamComponent) {
        Log::Error("replayCamComponent is missing!");
        return;
    }
    replayCamComponent->StopRecording();
}

void ScenarioPlayer::HandleEndRecording(const std::string& videoPath) {
    // Repeated here so that a recording that ends without StopRecord also leaves the mask hidden.
    SetWaterMaskVisible(false);
    HomeNative::_switchFlashLights(videoPath);
}

void ScenarioPlayer::Register() {
    platform::TypeRegistry::Register<ScenarioPlayer>("ScenarioPlayer")
        .Field("arCameraRig", &ScenarioPlayer::arCameraRig)
        .Field("uiCamera", &ScenarioPlayer::uiCamera)
        .Field("replayCamComponent", &ScenarioPlayer::replayCamComponent)
        .Field("waterMaskGo", &ScenarioPlayer::waterMaskGo)
        .Field("femaleArRs", &ScenarioPlayer::femaleArRs)
        .Field("maleArRs", &ScenarioPlayer::maleArRs)
        .Method("ARPlay", &ScenarioPlayer::ARPlay)
        .Method("StartRecord", &ScenarioPlayer::StartRecord)
        .Method("StopRecord", &ScenarioPlayer::StopRecord);
}

}  // namespace Tavimo::AR

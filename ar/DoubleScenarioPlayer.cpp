/*
 * Two separate ways of playing live here. The pair goes from DoubleARPlay through a delayed task
 * to BuildRig, whose callback ends in HanderAssembleDoubleActionEnd; that step copies both
 * scenario templates, mounts the rig and starts both avatars. The rig outlives a single play, so
 * it must be taken out of the left copy before the copies are destroyed. Playing by asset ID loads
 * one template, swaps it in as `mCurrentScenario` and starts the user's avatar on it, while Update
 * keeps its music in step with the body clip.
 */
#include "ar/DoubleScenarioPlayer.h"

#include <cmath>

#include "ar/ArUi.h"
#include "ar/CharacterController.h"
#include "assets/ResourceManager.h"
#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/AssetType.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/CharacterProfile.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Renderers.h"

namespace Tavimo::AR {

using Characters::AssembleDoubleCharacter;
using Characters::Character;
using Characters::InitAssembleCharacter;
using Characters::ManifestLoads;
using Characters::ManifestLoadTask;
using Characters::OtherInitAssembleCharacter;
using platform::GameObject;
using platform::Log;
using platform::Vector3;

namespace {

// Whole names are compared, so a scene whose name merely contains one of these does not count.
bool PlaysHere(const std::string& scene) {
    for (const char* name : {Home::SCENE_AR_SINGLE, Home::SCENE_AR_SINGLE_ARKIT, Home::SCENE_TEST_AR_SINGLE, Home::SCENE_AR_MULTI,
                             Home::SCENE_AR_MULTI_ARKIT, Home::SCENE_TEST_AR_MULTI})
        if (scene == name) return true;
    return false;
}

// Meant for use right after a change of parent: the object then sits exactly on its new parent,
// with no scale or turn of its own.
void ResetLocal(platform::Transform& t) {
    t.SetLocalScale(Vector3::one());
    t.SetLocalPosition(Vector3::zero());
    t.SetLocalEulerAngles(Vector3::zero());
}

// The component `T` on the first child of a rig mount.
template <class T>
T* OnFirstChild(platform::Transform* mount) {
    // A missing mount, an empty mount and a first child without the component all give null, so
    // the caller needs one test. Children after the first are not looked at.
    if (!mount || mount->childCount() == 0) return nullptr;
    return mount->GetChild(0)->gameObject()->GetComponent<T>();
}

// A null template gives a null copy, which lets callers test the result only.
GameObject* Copy(const std::shared_ptr<GameObject>& scenarioTemplate) {
    return scenarioTemplate ? platform::Instantiate(scenarioTemplate.get()) : nullptr;
}

}  // namespace

// "packs/lens1" gives "lens1", "lens1" gives itself, and "packs/" gives an empty text, which the
// pair step takes as the sign to use the built-in templates.
std::string DoubleScenarioPlayer::LastSegment(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DoubleScenarioPlayer::LensAssetName(bool left, Resources::Sex sex, const std::string& lens) {
    return std::string(left ? "l_" : "r_") + Resources::ToString(sex) + "_" + lens;
}

std::string DoubleScenarioPlayer::GetBundlePath(const std::string& name) {
    const std::string path = HomeNative::_getCurrentDoubleLensBundlePath() + "/" + name;
    Help::DebugLog("DoubleScenarioPlayer::GetBundlePath " + path);
    return path;
}

// Looked up afresh at each call, because the current scenario is replaced by every successful play
// by asset ID. Null when there is no scenario or it carries no audio source.
platform::AudioSource* DoubleScenarioPlayer::audioSrc() const {
    Resources::Scenario* s = mCurrentScenario.get();
    return s ? s->GetComponent<platform::AudioSource>() : nullptr;
}

// The value is kept even when nothing is playing; the next scenario played by asset ID takes it
// from `mVolume`.
void DoubleScenarioPlayer::SetVolume(float value) {
    mVolume = value;
    if (auto* a = audioSrc()) a->volume = value;
}

// ---- lifecycle

void DoubleScenarioPlayer::Awake() {
    // No single-instance check here: the interface finds this player by its object's name.
    Home* home = Home::instance();
    // A missing Home counts as the wrong scene too, and the object is destroyed.
    if (home && PlaysHere(home->currentScene)) return;
    Log::Error("This is not an AR scene, " + typeName() + " will be destroyed");
    platform::Destroy(gameObject());
}

void DoubleScenarioPlayer::Start() {
    mCharacterCon = arRootObj ? arRootObj->GetComponent<CharacterController>() : nullptr;
    SetVolume(1);
    // Built once from the profile's sex at start; a later change of the profile does not reach
    // this ID.
    mDefaultScenarioAssetID = "assets/" + Resources::ToString(Resources::CharacterProfile::instance().sex) + "/" +
                              Resources::ToString(Resources::AssetType::scenario) + "/" + DEF_SCENARIO;
}

void DoubleScenarioPlayer::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::G)) {
        currGifName = SAMPLE_LENS;
        DoubleARPlay("");
    }
    // The music of a scenario played by asset ID follows the user's body clip, as in the single player.
    Character* user = Character::user.get();
    if (!user || !user->animationPlayer) return;
    platform::AnimationState* state = user->animationPlayer->GetPlayingState();
    // With no clip playing the remembered time goes back to 0, so the next clip is not mistaken
    // for a loop of the last one.
    if (!state) {
        mCachedPlayingTime = 0;
        return;
    }
    const float length = state->length();
    // The time is folded into one pass of the clip. For a clip of 2 seconds, 1.9 stays 1.9 and 2.1
    // becomes about 0.1; the drop from 1.9 to 0.1 shows that the clip has looped, and the music
    // starts over. A length of 0 is kept away from fmod, which would return NaN.
    const float t = length > 0 ? std::fmod(state->time, length) : state->time;
    if (t < mCachedPlayingTime)
        if (auto* a = audioSrc()) {
            a->Stop();
            a->Play();
        }
    mCachedPlayingTime = t;
}

// ---- the pair

void DoubleScenarioPlayer::DoubleARPlay(const std::string& otherJsonPath) {
    Log::Info("DoubleARPlay:" + otherJsonPath);
    // Out of the left copy first, so that dropping the pair leaves the rig alive.
    if (GameObject* rig = doubleCharater.get()) rig->transform().SetParent(nullptr);
    ClearPair();
    StartCoroutine(DoubleARPlayAction(otherJsonPath));
}

void DoubleScenarioPlayer::ClearPair() {
    // Stopping the tasks ends an earlier play that is still in its wait, so it cannot build or
    // show anything after the newer one.
    StopAllCoroutines();
    DropPairObjects();
}

// Whoever calls this must first have taken the rig out of the left copy, or the rig goes with it.
// The four handles are emptied together, so that no scenario handle outlasts its copy.
void DoubleScenarioPlayer::DropPairObjects() {
    if (selfGo) platform::Destroy(selfGo.get());
    if (otherGo) platform::Destroy(otherGo.get());
    selfGo = nullptr;
    otherGo = nullptr;
    selfScenario = nullptr;
    otherScenario = nullptr;
}

// The handle, the assembled flag and the friend's path describe one rig and are reset together. An
// empty handle makes the next play build a new rig, and it also makes a late callback of the old
// rig return without effect.
void DoubleScenarioPlayer::DestroyRig() {
    if (GameObject* rig = doubleCharater.get()) {
        rig->SetActive(false);
        platform::Destroy(rig);
    }
    doubleCharater = nullptr;
    assembleDoubleCharacter = nullptr;
    rigAssembled_ = false;
    rigFriendPath_.clear();
}

void DoubleScenarioPlayer::Clear() {
    // The same order as in DoubleARPlay: detach the rig, drop the copies, and only then destroy
    // the rig through its own handle.
    if (GameObject* rig = doubleCharater.get()) rig->transform().SetParent(nullptr);
    ClearPair();
    DestroyRig();
}

// The path is taken by value because the task goes on after its caller has returned and needs its
// own copy across the wait.
platform::Task DoubleScenarioPlayer::DoubleARPlayAction(std::string otherJsonPath) {
    // The flag is cleared only after the wait. If a newer play stops this task in between, the
    // flag is still 1 and that play takes this branch again, where an already dropped rig does no
    // harm.
    if (platform::Settings::GetInt(Help::CHARATER_IS_CHANGE) == 1) {
        DestroyRig();
        co_await platform::WaitSeconds(0.1);
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    } else {
        co_await platform::WaitSeconds(0.1);
    }
    // The pair rig builds its friend once: another friend needs a new rig.
    if (doubleCharater && otherJsonPath != rigFriendPath_) {
        Help::DebugLog("DoubleScenarioPlayer another friend, the pair is built again: " + otherJsonPath);
        DestroyRig();
    }
    // After a build the task ends here; the pair-ready step comes from the assembler's callback.
    if (!doubleCharater) {
        BuildRig(otherJsonPath);
        co_return;
    }
    Log::Error("激活我");
    doubleCharater->SetActive(true);
    // A rig still assembling calls the pair-ready step itself when it is done.
    if (rigAssembled_) HanderAssembleDoubleActionEnd();
}

void DoubleScenarioPlayer::BuildRig(const std::string& otherJsonPath) {
    GameObject* rig = Copy(doubleCharacterPre);
    auto* assembler = rig ? rig->GetComponent<AssembleDoubleCharacter>() : nullptr;
    // One test covers a missing template and a template without the assembler. The log tells them
    // apart, and a useless copy is destroyed before the host is told.
    if (!assembler) {
        Log::Error(rig ? "DoubleScenarioPlayer the pair rig has no AssembleDoubleCharacter" : "doubleCharacterPre is missing!");
        if (rig) platform::Destroy(rig);
        HomeNative::_unityReloadData("");
        return;
    }
    // These members are set before the assembler starts, because its callback compares its rig
    // with `doubleCharater`. Set afterwards, a callback arriving during the call would be taken
    // for one of a dropped rig.
    doubleCharater = rig;
    assembleDoubleCharacter = assembler;
    rigFriendPath_ = otherJsonPath;
    rigAssembled_ = false;
    // The callback can come long after this call, so it holds Refs that turn null instead of raw
    // pointers.
    platform::Ref<DoubleScenarioPlayer> self(this);
    platform::Ref<GameObject> built(rig);
    assembler->initOtherCharacter(otherJsonPath, [self, built] {
        DoubleScenarioPlayer* p = self.get();
        // A rig dropped meanwhile has nothing to show.
        if (!p || !built || p->doubleCharater.get() != built.get()) return;
        p->rigAssembled_ = true;
        p->HanderAssembleDoubleActionEnd();
    });
}

void DoubleScenarioPlayer::PairFailed() {
    Log::Error("----------Get scenario failed, asset ID : ");
    Log::Error("----------gifaAssetBundle = null");
    HomeNative::_unityReloadData("");
}

void DoubleScenarioPlayer::HanderAssembleDoubleActionEnd() {
    GameObject* rig = doubleCharater.get();
    AssembleDoubleCharacter* assembler = assembleDoubleCharacter.get();
    // Each side has its own component type: the user's assembler is looked for on the left mount,
    // the friend's on the right.
    InitAssembleCharacter* left = assembler ? OnFirstChild<InitAssembleCharacter>(assembler->L_Character.get()) : nullptr;
    OtherInitAssembleCharacter* right = assembler ? OnFirstChild<OtherInitAssembleCharacter>(assembler->R_Character.get()) : nullptr;
    if (!rig || !left || !right) {
        PairFailed();
        return;
    }
    // A pair still standing (a second callback of the same rig) goes before the new one is made.
    if (selfGo || otherGo) {
        if (rig->transform().parent()) rig->transform().SetParent(nullptr);
        DropPairObjects();
    }
    // The sexes are read from the two assembled avatars, not from the user's profile, as the
    // friend's may differ.
    const Resources::Sex leftSex = left->MysSex, rightSex = right->MysSex;

    // The host is asked now, when the pair is ready, so the lens played is the one it names at
    // this moment and not the one it named when DoubleARPlay arrived.
    const std::string lensPath = HomeNative::_getCurrentDoubleLensBundlePath();
    currGifName = LastSegment(lensPath);
    std::shared_ptr<GameObject> leftTemplate, rightTemplate;
    if (currGifName.empty()) {
        // A sex that is neither male nor female would take the male template on the left and the
        // female one on the right.
        leftTemplate = leftSex == Resources::Sex::female ? L_femaleArRs : L_maleArRs;
        rightTemplate = rightSex == Resources::Sex::male ? R_maleArRs : R_femaleArRs;
    } else {
        selfGifName = LensAssetName(true, leftSex, currGifName);
        otherGifName = LensAssetName(false, rightSex, currGifName);
        QFrame::ResourceManager* packs = QFrame::ResourceManager::instance();
        if (packs) {
            leftTemplate = packs->LoadAsset<GameObject>(GetBundlePath(selfGifName), selfGifName);
            rightTemplate = packs->LoadAsset<GameObject>(GetBundlePath(otherGifName), otherGifName);
        }
        // Both packs are requested before the test, so the log can name both. No copy has been
        // made yet, so there is nothing to take down, and the rig stays for the next play.
        if (!leftTemplate || !rightTemplate) {
            Log::Error("DoubleScenarioPlayer lens packs missing: " + selfGifName + ", " + otherGifName);
            HomeNative::_unityReloadData("");
            return;
        }
    }

    GameObject* leftCopy = Copy(leftTemplate);
    GameObject* rightCopy = Copy(rightTemplate);
    if (rightCopy) rightCopy->SetActive(false);  // only its clips are used: its props and music stay out
    // The handles are filled before the scenarios are checked, so that DropPairObjects can destroy
    // whichever copy was made when the other is missing.
    selfGo = leftCopy;
    otherGo = rightCopy;
    selfScenario = leftCopy ? leftCopy->GetComponent<Resources::Scenario>() : nullptr;
    otherScenario = rightCopy ? rightCopy->GetComponent<Resources::Scenario>() : nullptr;
    // Checked before the rig goes in: a copy that cannot play would otherwise stay until the next play.
    if (!selfScenario || !otherScenario) {
        DropPairObjects();
        PairFailed();
        return;
    }

    // The rig goes into the left copy and the left copy into the AR root, each reset to its
    // parent. The pair therefore stands at the root's origin and follows its turn and scale.
    // Without a root the left copy keeps the place it was made in.
    rig->transform().SetParent(&leftCopy->transform(), false);
    ResetLocal(rig->transform());
    if (arRootObj) {
        leftCopy->transform().SetParent(&arRootObj->transform(), false);
        ResetLocal(leftCopy->transform());
    }

    Character* leftAvatar = left->gameObject()->GetComponent<Character>();
    Character* rightAvatar = right->gameObject()->GetComponent<Character>();
    // Both avatars are checked before either is started, so one never plays without the other.
    if (!leftAvatar || !rightAvatar || !leftAvatar->animationPlayer || !rightAvatar->animationPlayer) {
        Log::Error("----------gifaAssetBundle = null");
        HomeNative::_unityReloadData("");
        return;
    }
    leftAvatar->animationPlayer->Play(selfScenario.get());
    rightAvatar->animationPlayer->Play(otherScenario.get());
}

// ---- playing by asset ID

void DoubleScenarioPlayer::Play(const std::string& assetID) {
    // Recorded before any check, so `playingScenarioAssetID()` returns the last ID asked for, even
    // if its load failed.
    playingScenarioAssetID_ = assetID;
    Log::Info("Start to play : " + assetID);
    Character* user = Character::user.get();
    if (!user || !user->ready()) {
        Log::Error("Character is not completely loaded!");
        return;
    }
    // The previous load is handed back before the new one is requested. Both hooks may be unset;
    // without `loadAsset` the task is null and the play ends as a failed load.
    if (mCurrentTask && ManifestLoads::unloadAsset) ManifestLoads::unloadAsset(mCurrentTask);
    mCurrentTask = ManifestLoads::loadAsset ? ManifestLoads::loadAsset(assetID) : nullptr;
    if (mCurrentTask && mCurrentTask->success) OnLoadComplete(mCurrentTask, true);
    else Log::Error("Load AR scenario failed, asset ID : " + assetID);
    // The name reported to the host is the last part of the ID without its time stamp suffix. It
    // is sent after a failed load as well, but not when the avatar was not ready.
    const std::string name = LastSegment(assetID);
    HomeNative::_unityScenarioName(Utils::TimeStamp::RemoveTimeStampSuffix(name));
}

void DoubleScenarioPlayer::OnLoadComplete(const std::shared_ptr<ManifestLoadTask>& task, bool success) {
    if (!success) {
        Log::Error("Play double scenario failed since load scenario failed, ID : " + (task ? task->ID() : std::string()));
        return;
    }
    // The task is dereferenced here, so a call with `success` true needs a non-null task; Play
    // checks that before calling.
    Play(Characters::LoadedObject(*task), task->ID());
}

void DoubleScenarioPlayer::Play(const std::shared_ptr<GameObject>& scenarioTemplate, const std::string& assetID) {
    GameObject* copy = Copy(scenarioTemplate);
    auto* scenario = copy ? copy->GetComponent<Resources::Scenario>() : nullptr;
    // The new copy is checked before the old scenario is touched, so a bad asset leaves the
    // current one in place.
    if (!scenario) {
        Log::Error("Get scenario failed, asset ID : " + assetID);
        // Not current, so nothing would ever remove it: it goes now.
        if (copy) platform::Destroy(copy);
        return;
    }
    CharacterController* controller = CharacterController::instance();
    platform::Transform* parent = controller ? controller->transform() : nullptr;
    // A replacement takes over the parent of the scenario it replaces. The controller's transform
    // serves only when nothing is current, and with no controller either the copy gets no parent.
    if (Resources::Scenario* previous = mCurrentScenario.get()) {
        parent = previous->transform()->parent();
        platform::Destroy(previous->gameObject());
    }
    copy->transform().SetParent(parent, false);
    // Must come before the volume is set, because audioSrc() reads `mCurrentScenario`.
    mCurrentScenario = scenario;
    if (auto* a = audioSrc()) a->volume = mVolume;
    UpdateOutline(scenario);
    Character* user = Character::user.get();
    // Without an avatar the scenario still stands with its volume and outline set; only mounting
    // and playing the body clip are left out.
    if (!user) return;
    if (!scenario->animations.empty() && scenario->animations[0].parent)
        user->transform()->SetParent(scenario->animations[0].parent.get(), false);
    if (user->animationPlayer) user->animationPlayer->Play(scenario);
}

void DoubleScenarioPlayer::UpdateOutline(Resources::Scenario* scenario) {
    CharacterController* controller = CharacterController::instance();
    if (!scenario || !controller) return;
    // The outline width follows the size of the avatar root: at scale 0.5 it is 0.5 * 0.66 = 0.33,
    // at scale 2 it is 1.32. Only x is read, as the pinch keeps the three axes even when it
    // clamps.
    const float w = controller->transform()->localScale().x;
    Help::DebugLog("DoubleScenarioPlayer::UpdateOutline scale " + std::to_string(w));
    for (auto* r : scenario->gameObject()->GetComponentsInChildren<platform::Renderer>(true))
        for (const auto& m : r->sharedMaterials)
            if (m) m->SetFloat("_Outline", w * kOutlineWidth);
}

void DoubleScenarioPlayer::Register() {
    using P = DoubleScenarioPlayer;
    platform::TypeRegistry::Register<P>("DoubleScenarioPlayer")
        .Field("doubleCharacterPre", &P::doubleCharacterPre)
        .Field("arRootObj", &P::arRootObj)
        .Field("L_femaleArRs", &P::L_femaleArRs)
        .Field("L_maleArRs", &P::L_maleArRs)
        .Field("R_femaleArRs", &P::R_femaleArRs)
        .Field("R_maleArRs", &P::R_maleArRs)
        .Method("DoubleARPlay", &P::DoubleARPlay)
        .Method("Play", &P::Play)
        .Method("PlayDefault", &P::PlayDefault)
        .Method("Clear", &P::Clear);
    // The interface's music message switches the pair's scenario objects of the player on that object.
    UI::AR::DoubleScenarioAudio::scenarioObjects = [](GameObject& playerObject) {
        // The handles are read when the message comes, so the interface gets the pair standing at
        // that time. Either pointer is null when no pair is up, and both are when the object has
        // no player.
        auto* p = playerObject.GetComponent<P>();
        if (!p) return std::pair<GameObject*, GameObject*>{nullptr, nullptr};
        return std::pair<GameObject*, GameObject*>{p->selfGo.get(), p->otherGo.get()};
    };
}

}  // namespace Tavimo::AR

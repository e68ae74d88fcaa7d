/*
 * Connects the AR scenes' controls and the host's text messages to the grid, the avatar's input
 * and the scenario sound. Events reach UIRoot, which shows or hides groups of objects, changes the
 * sound and folds the scenario grid away. Opening the grid blocks the avatar's input through
 * CharacterController and closing it frees the input again. A chosen cell first waits in a
 * coroutine and then hands its asset to ScenarioPlayer; the selected cell and the time of the last
 * play are shared between cells, so a later choice replaces one that is still waiting.
 */
#include "ar/ArUi.h"

#include "ar/ARAdapter.h"
#include "ar/CharacterController.h"
#include "ar/ScenarioPlayer.h"
#include "avatar/Character.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioSource.h"

namespace Tavimo::UI::AR {

using platform::Log;

namespace {

const char* Flag(bool v) { return v ? "True" : "False"; }

// Gives an empty string when no scene is active, so a caller can compare the result without a null
// check of its own.
std::string ActiveSceneName() {
    platform::Scene* scene = platform::SceneManager::GetActiveScene();
    return scene ? scene->name() : std::string();
}

// References that Awake and Start merely log as missing arrive here as null and are skipped, so an
// incomplete scene keeps running.
void SetShown(platform::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- root

void UIRoot::Awake() {
    if (!flashLight) Log::Error("Flash light is missing!");
    if (!grid) Log::Error("ScenarioGrid is missing!");
    // The light cannot be switched on that platform's camera.
    if (flashLight && platform::App::platform() == platform::RuntimePlatform::Android) flashLight->gameObject()->SetActive(false);
}

void UIRoot::Start() {
    if (!tip) Log::Error("Tip is missing!");
    if (!recordHideUIRoot) Log::Error("Record hide ui root is missing!");
    if (!musicToggleBackground) Log::Error("Sound toggle background is missing!");
}

// Sums up frame time while tracking is lost. A single tracked frame clears the sum and hides the
// tip, so only an unbroken loss counts: two losses of 0.6 s with a tracked frame between them
// never show it.
void UIRoot::Update() {
    Home* home = Home::instance();
    // That back end shows its own tracking hints.
    if (home && home->currentScene == Home::SCENE_AR_SINGLE_ARKIT) return;
    // Without a tracking back end nothing is known of tracking; the avatar controller keeps the avatar shown too.
    ARAdapter* adapter = ARAdapter::instance();
    if (!adapter) return;
    if (adapter->IsTracking()) {
        mLostTrackingTime = 0;
        SetShown(tip.get(), false);
        return;
    }
    mLostTrackingTime += platform::Time::deltaTime();
    // The sum starts again once the tip is shown, so during a long loss the tip is set active
    // about once a second and not in every frame.
    if (mLostTrackingTime >= LOST_TRACKING_TIMEOUT) {
        SetShown(tip.get(), true);
        mLostTrackingTime = 0;
    }
}

void UIRoot::OnApplicationFocus(bool focus) {
    if (focus) TurnOffFlashlight();
}

void UIRoot::OnDestroy() { TurnOffFlashlight(); }

void UIRoot::TurnOffFlashlight() {
    // The toggle's on state stands for the light being off.
    if (flashLight && !flashLight->isOn) flashLight->SetIsOn(true);
}

void UIRoot::SetVisible(const std::string& strVisible) {
    Log::Info("SetVisible() invoked, visible : " + strVisible);
    bool visible = false;
    // The flag arrives as text; text that cannot be parsed leaves the controls and the grid as
    // they were.
    if (!platform::ui::TryParseFlag(strVisible, visible)) {
        Log::Error("visible is not bool");
        return;
    }
    SetShown(recordHideUIRoot.get(), visible);
    // Bringing the controls back also folds the grid, which frees the avatar's input and shows the
    // grid's open button, since HideImmediate goes through Close.
    if (visible && grid) grid->HideImmediate();
}

void UIRoot::OnStartPlaying() {
    Log::Info("OnStartPlaying invoked");
    SetShown(recordHideUIRoot.get(), false);
    TurnOffFlashlight();
}

void UIRoot::OnStopPlaying() {
    Log::Info("OnStopPlaying invoked");
    SetShown(recordHideUIRoot.get(), true);
    if (grid) grid->HideImmediate();
}

void UIRoot::Mute(const std::string&) {}

// In this message "0" silences the music and any other text, even an empty one, turns it on.
// OnMusicValueChange reads its flag the other way round, because there on means muted.
void UIRoot::OnMusicValueSet(const std::string& isOn) {
    Log::Info("OnMusicValueSet " + isOn);
    const bool on = isOn != "0";
    mMute = on;
    const std::string scene = ActiveSceneName();
    // In the two-avatar scenes the audio sources of the pair are switched instead, and
    // ScenarioPlayer's volume is left alone.
    if (scene == Home::SCENE_AR_MULTI || scene == Home::SCENE_AR_MULTI_ARKIT) {
        SetDoubleScenarioAudio(on);
        return;
    }
    if (auto* player = Tavimo::AR::ScenarioPlayer::instance()) player->SetVolume(on ? 1.0f : 0.0f);
}

void UIRoot::SetDoubleScenarioAudio(bool on) {
    platform::GameObject* playerObject = platform::GameObject::Find(DOUBLE_SCENARIO_PLAYER_OBJECT);
    if (!playerObject) {
        Log::Error(DOUBLE_SCENARIO_PLAYER_OBJECT + " is missing!");
        return;
    }
    Help::DebugLog("Double scenario player : " + playerObject->name());
    // Calling an empty std::function throws, so a hook that has not been installed must be caught
    // before the call below.
    if (!DoubleScenarioAudio::scenarioObjects) {
        Log::Error("Double scenario player is missing!");
        return;
    }
    auto [selfGo, otherGo] = DoubleScenarioAudio::scenarioObjects(*playerObject);
    for (platform::GameObject* g : {selfGo, otherGo}) {
        // A missing half of the pair, or one without an audio source, does not keep the other half
        // from being switched.
        if (!g) continue;
        if (auto* audio = g->GetComponent<platform::AudioSource>()) {
            Help::DebugLog("Scenario audio source : " + g->name());
            audio->SetEnabled(on);
        }
    }
}

void UIRoot::OnBack() {
    StartCoroutine(Help::ClearSelfCharater2());
    HomeNative::_hideRecordBtn();
    HomeNative::_wantToBack();
}

// True hides the toggle's background image and sets the volume to 0; false shows the image and
// sets the volume to 1.
void UIRoot::OnMusicValueChange(bool isOn) {
    if (musicToggleBackground) musicToggleBackground->SetEnabled(!isOn);
    mMute = isOn;
    if (auto* player = Tavimo::AR::ScenarioPlayer::instance()) player->SetVolume(isOn ? 0.0f : 1.0f);
}

void UIRoot::OnFlashlightValueChanged(bool) {}

void UIRoot::Register() {
    // Registered methods take a string, so each bool handler is wrapped: the lambda keeps the
    // member pointer and converts the argument when the call comes in.
    auto boolMethod = [](void (UIRoot::*fn)(bool)) {
        return std::function<void(UIRoot&, const std::string&)>(
            [fn](UIRoot& r, const std::string& a) { (r.*fn)(platform::ui::ArgumentToBool(a)); });
    };
    platform::TypeRegistry::Register<UIRoot>("Tavimo.UI.AR.UIRoot")
        .Field("tip", &UIRoot::tip)
        .Field("recordHideUIRoot", &UIRoot::recordHideUIRoot)
        .Field("musicToggleBackground", &UIRoot::musicToggleBackground)
        .Field("flashLight", &UIRoot::flashLight)
        .Field("grid", &UIRoot::grid)
        .Method("SetVisible", &UIRoot::SetVisible)
        .Method("OnStartPlaying", &UIRoot::OnStartPlaying)
        .Method("OnStopPlaying", &UIRoot::OnStopPlaying)
        .Method("Mute", &UIRoot::Mute)
        .Method("OnMusicValueSet", &UIRoot::OnMusicValueSet)
        .Method("OnBack", &UIRoot::OnBack)
        .Method("OnMusicValueChange", boolMethod(&UIRoot::OnMusicValueChange))
        .Method("OnFlashlightValueChanged", boolMethod(&UIRoot::OnFlashlightValueChanged));
}

// ---------------------------------------------------------------- grid

void ScenarioGrid::Start() {
    IconContainer<ScenarioToggle>::Start();
    // A player set in the scene wins; the search runs only when that field is empty.
    if (!mAnimation) mAnimation = GetComponentInParent<platform::Animation>();
    if (!mAnimation) Log::Error("Animation is missing!");
    if (!mShowClip) Log::Error("Show clip is missing!");
    if (!mHideClip) Log::Error("Hide clip is missing!");
    if (!mHideImmediateClip) Log::Error("Hide immediate clip is missing!");
    // The clips are played by name: the player must hold them.
    if (mAnimation)
        for (const auto& clip : {mShowClip, mHideClip, mHideImmediateClip})
            if (clip && !mAnimation->GetState(clip->name)) mAnimation->AddClip(clip, clip->name);
}

// Without a player or a clip nothing moves, but Show and Close still change the input block and
// the buttons, so the grid's state does not depend on its animation.
void ScenarioGrid::PlayClip(const std::shared_ptr<platform::AnimationClip>& clip) {
    if (mAnimation && clip) mAnimation->Play(clip->name);
}

// Sets what Close later undoes: the input block and the hidden open button. Each way of closing
// must go through Close, or the avatar would go on ignoring gestures.
void ScenarioGrid::Show() {
    if (auto* controller = Tavimo::AR::CharacterController::instance()) controller->blockInput = true;
    PlayClip(mShowClip);
    if (showPanel) showPanel->gameObject()->SetActive(false);
    HomeNative::_hideRecordBtn();
}

// Does not ask whether the grid is open. OnStopPlaying calls it in either case, and on a closed
// grid it sets the same input and button state again.
void ScenarioGrid::Close(const std::shared_ptr<platform::AnimationClip>& clip) {
    if (auto* controller = Tavimo::AR::CharacterController::instance()) controller->blockInput = false;
    PlayClip(clip);
    if (showPanel) showPanel->gameObject()->SetActive(true);
}

// This way of closing also brings back the host's record button; HideImmediate leaves that button
// as it is.
void ScenarioGrid::Hide() {
    Close(mHideClip);
    HomeNative::_showRecordBtn();
}

void ScenarioGrid::HideImmediate() { Close(mHideImmediateClip); }

// ---------------------------------------------------------------- cell

void ScenarioToggle::OnValueChanged(bool isOn) {
    Log::Info("OnValueChanged invoked, asset ID : " + iconAssetID() + ", isOn : " + Flag(isOn));
    // One cell going off may only mean that another went on, so the whole group is asked. Without
    // a group the cell's own state decides.
    platform::ui::ToggleGroup* group = toggle ? toggle->group.get() : nullptr;
    const bool anyOn = group ? group->AnyTogglesOn() : isOn;
    if (!anyOn) {
        // Clearing the selection also cancels a waiting DelayToPlay, which compares this field
        // with its own cell after the wait.
        selectedToggle = nullptr;
        if (auto* player = Tavimo::AR::ScenarioPlayer::instance()) player->PlayDefault();
        return;
    }
    Characters::Character* user = Characters::Character::user.get();
    // These cases return before the selection is recorded, so a cell chosen while the user's
    // avatar is not ready can be chosen again later.
    if (!isOn || selectedToggle.get() == this || !user || !user->ready()) return;
    selectedToggle = this;
    // Stops only this cell's earlier wait. Waits of other cells run on and drop out at the
    // selection check in DelayToPlay.
    if (delay_) StopCoroutine(delay_);
    delay_ = StartCoroutine(DelayToPlay());
}

platform::Task ScenarioToggle::DelayToPlay() {
    const double elapsed = platform::Time::time() - lastPlayTime;
    // With the last play at 10.0 s, a choice at 10.2 s waits the remaining 0.3 s, while a choice
    // at 11.0 s waits a single frame.
    if (elapsed <= MIN_PLAY_INTERVAL) co_await platform::WaitSeconds(MIN_PLAY_INTERVAL - elapsed);
    else co_await platform::WaitFrame();
    // Cleared before either exit below, so OnValueChanged does not later try to stop a coroutine
    // that has already ended.
    delay_ = {};
    if (selectedToggle.get() != this) co_return;
    // Dropped choices have returned by now and leave the time untouched, so they do not push the
    // next play back.
    lastPlayTime = platform::Time::time();
    if (auto* player = Tavimo::AR::ScenarioPlayer::instance()) player->Play(assetID);
}

}  // namespace Tavimo::UI::AR

namespace ArUi {

void Register() {
    using namespace Tavimo::UI;
    using platform::TypeRegistry;
    if (!TypeRegistry::Of<ThumbnailToggle>()) EditorCells::Register();
    AR::UIRoot::Register();
    TypeRegistry::Register<AR::ScenarioGrid, IconContainerBase>("Tavimo.UI.AR.ScenarioGrid")
        .Field("showPanel", &AR::ScenarioGrid::showPanel)
        .Field("mAnimation", &AR::ScenarioGrid::mAnimation)
        .Field("mShowClip", &AR::ScenarioGrid::mShowClip)
        .Field("mHideClip", &AR::ScenarioGrid::mHideClip)
        .Field("mHideImmediateClip", &AR::ScenarioGrid::mHideImmediateClip)
        .Method("Show", &AR::ScenarioGrid::Show)
        .Method("Hide", &AR::ScenarioGrid::Hide)
        .Method("HideImmediate", &AR::ScenarioGrid::HideImmediate);
    TypeRegistry::Register<AR::MultiScenarioGrid, AR::ScenarioGrid>("Tavimo.UI.AR.MultiScenarioGrid");
    TypeRegistry::Register<AR::ScenarioToggle, ThumbnailToggle>("Tavimo.UI.AR.ScenarioToggle");
}

}  // namespace ArUi

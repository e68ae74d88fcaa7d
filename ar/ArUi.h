#pragma once
// The AR scenes' own user interface over the camera view.
//
// UIRoot: the tip shown after LOST_TRACKING_TIMEOUT seconds without tracking (never in "AR ARKit Single",
// whose back end shows its own, nor in a scene without an adapter), the group of controls hidden while the host records the screen, the music
// toggle (on = muted), the flashlight toggle (hidden on Android; its on state means the light is off), the
// back button, and the host's messages SetVisible, OnStartPlaying, OnStopPlaying, Mute and OnMusicValueSet.
//
// ScenarioGrid: the slide-in grid of scenario thumbnails; while it is open the avatar takes no gestures and
// the host's record button is hidden. Its cells (ScenarioToggle) play their scenario through the single
// scenario player, at most one play per MIN_PLAY_INTERVAL over every grid: a burst of choices plays only the
// cell selected when the wait ends. MultiScenarioGrid lists the two-avatar scenarios. The scenes' cell
// template is "Prefabs/AR/ScenarioCell"; the grid's clips are "ARUI/ScenarioGridShow", "ARUI/ScenarioGridHide"
// and "ARUI/ScenarioGridHideImmediate".
//
// In the two-avatar scenes the music follows the pair's scenario objects, which the double scenario player
// hands out through DoubleScenarioAudio (nothing installed: the music message changes nothing there).
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "editor/ThumbnailToggle.h"
#include "frame/IconContainer.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Selectable.h"

namespace Tavimo::UI::AR {

// The scene object the double scenario player lives on.
inline const std::string DOUBLE_SCENARIO_PLAYER_OBJECT = "DoubleScenario Player";

// What the music message needs of the double scenario player: its left and right scenario objects
// (`selfGo`, `otherGo`; either may be null). Installed by that player; `player` is the object named above.
struct DoubleScenarioAudio {
    static inline std::function<std::pair<platform::GameObject*, platform::GameObject*>(platform::GameObject& player)> scenarioObjects;
};

class ScenarioGrid;

class UIRoot : public platform::Component {
public:
    static constexpr float LOST_TRACKING_TIMEOUT = 1.0f;

    float mLostTrackingTime = 0;
    platform::Ref<platform::GameObject> tip;
    platform::Ref<platform::GameObject> recordHideUIRoot;
    platform::Ref<platform::ui::Image> musicToggleBackground;
    platform::Ref<platform::ui::Toggle> flashLight;
    platform::Ref<ScenarioGrid> grid;
    bool mMute = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;

    // Host messages.
    void SetVisible(const std::string& strVisible);
    void OnStartPlaying();
    void OnStopPlaying();
    void Mute(const std::string& command);
    void OnMusicValueSet(const std::string& isOn);

    // Bound to the controls.
    void OnBack();
    void OnMusicValueChange(bool isOn);
    void OnFlashlightValueChanged(bool isOn);

    static void Register();

private:
    void TurnOffFlashlight();
    void SetDoubleScenarioAudio(bool on);
};

class ScenarioToggle;

class ScenarioGrid : public IconContainer<ScenarioToggle> {
public:
    static inline const std::string THUMBNAIL_TYPE = "scenario";

    platform::Ref<platform::ui::Button> showPanel;
    platform::Ref<platform::Animation> mAnimation;
    std::shared_ptr<platform::AnimationClip> mShowClip;
    std::shared_ptr<platform::AnimationClip> mHideClip;
    std::shared_ptr<platform::AnimationClip> mHideImmediateClip;

    std::string thumbnailType() const override { return THUMBNAIL_TYPE; }
    void Start() override;

    void Show();
    void Hide();
    void HideImmediate();

private:
    void Close(const std::shared_ptr<platform::AnimationClip>& clip);
    void PlayClip(const std::shared_ptr<platform::AnimationClip>& clip);
};

class MultiScenarioGrid : public ScenarioGrid {
public:
    static inline const std::string MULTI_THUMBNAIL_TYPE = "multiscenario";
    std::string thumbnailType() const override { return MULTI_THUMBNAIL_TYPE; }
};

class ScenarioToggle : public ThumbnailToggle {
public:
    static constexpr float MIN_PLAY_INTERVAL = 0.5f;
    // Engine time of the last play started from any cell.
    static inline double lastPlayTime = 0;

    bool IsSelected() override { return false; }
    void OnValueChanged(bool isOn) override;

private:
    platform::Task DelayToPlay();
    platform::TaskHandle delay_;
};

}  // namespace Tavimo::UI::AR

namespace ArUi {
// Registers the interface's types (after the thumbnail cell bases, which it registers when they are not yet).
void Register();
}

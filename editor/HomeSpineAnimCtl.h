#pragma once
// The My Home screen: the user's avatar in front of an animated backdrop that follows the host's theme.
//
// HomeSpineAnimCtl builds the avatar from the saved profile through CharacterManager (fetching missing
// packs), then plays the theme: "0" is day, anything else night. With the host's animation switch at
// anything but "0" the backdrop plays its entrance track once and queues its loop while the avatar stays
// hidden for the theme's wait (day 1.7 s; night 0.77 s female, 1.0 s male), then shows and plays its entrance
// scenario, and falls back to its idle at the end of the entrance's body clip. With the switch at "0" the
// backdrop loops at once and the avatar idles. The host may ask at any time whether the avatar idles facing
// forward ("0") or not ("1").
//
// A second CreatCurrentUser while the first still waits cancels it, so one avatar stands at a time; an
// assembly that ends for an avatar that was replaced meanwhile is ignored.
//
// ThemeController is the editor's background switcher; Tavimo::UI::Setup::MyHomeCom a small scene helper.
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"
#include "platform/anim2d/SkeletonAnimation2D.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::Characters {
class Character;
}
class PlayMyHomeAction;
class PlayMyHomeGreetinig;
class MyHomeCharacterRotater;

class HomeSpineAnimCtl : public platform::Component {
public:
    // Entrance templates in the built-in resources and the waits before the avatar shows.
    static constexpr const char* FemaleDayTemplate = "MyHomeAnimation/FemaleDayAnimation";
    static constexpr const char* MaleDayTemplate = "MyHomeAnimation/MaleDayAnimation";
    static constexpr const char* FemaleNightTemplate = "MyHomeAnimation/FemaleNightAnimation";
    static constexpr const char* MaleNightTemplate = "MyHomeAnimation/MaleNightAnimation";
    static constexpr float DayWait = 1.7f;
    static constexpr float FemaleNightWait = 0.77f;
    static constexpr float MaleNightWait = 1.0f;

    platform::Ref<platform::anim2d::SkeletonAnimation2D> baitiansa;  // day backdrop
    platform::Ref<platform::anim2d::SkeletonAnimation2D> yejiansa;   // night backdrop
    platform::Ref<platform::anim2d::SkeletonAnimation2D> lightsa;    // light overlay, day only
    platform::Ref<platform::Transform> characterAnchor;
    platform::Ref<Tavimo::Characters::Character> user;
    platform::Ref<PlayMyHomeAction> _PlayMyHomeAction;
    platform::Ref<MyHomeCharacterRotater> characterRotate;
    // Entrance copies, made on first use and reused.
    platform::Ref<platform::GameObject> femaleDayObj, maleDayObj, femaleNightObj, maleNightObj;
    std::string modelStatus;
    std::string shouldPlayAnimation;
    std::string isPlayDefaultAnimation;

    void Start() override;
    void Update() override;

    void CreatCurrentUser();
    void PlayBgAndCharAnim(const std::string& modelStatus);
    void QueryUserAnimationStatus();
    void HanderAssembleSelfAction(Tavimo::Characters::Character* character);
    void OnCharacterAnimationEnd1(const std::string& clipName);

    // Whether a theme text means day on this screen.
    static bool IsDay(const std::string& theme) { return theme == "0"; }

    static void Register();

private:
    platform::Task CreateUserAfterWait();
    platform::Task PlayCharacterEntrance(platform::Ref<platform::GameObject> copy, int type);
    platform::GameObject* EntranceCopy(bool female, bool day, int& type);
    void ShowBackdrop(bool day);

    platform::TaskHandle pendingCreate_;
    platform::TaskHandle entrance_;
    platform::Ref<platform::Component> endListenerOwner_;  // the QAnimation the entrance listens to
    int endToken_ = 0;
};

// The editor's two backgrounds in the host's theme: a theme ending in "1" is light, anything else night.
class ThemeController : public platform::Component {
public:
    std::string themeStatus = "1";
    platform::Ref<platform::ui::Image> CharacterBg, SuitBg;
    std::shared_ptr<platform::ui::Sprite> CharacterLightBg, CharacterNightBg, SuitLightBg, SuitNightBg;

    void Start() override;
    static bool IsLight(const std::string& theme) { return !theme.empty() && theme.back() == '1'; }
    static void Register();
};

namespace Tavimo::UI::Setup {

class MyHomeCom : public platform::Component {
public:
    struct Feature {
        std::string key;
        std::string value;
    };
    struct CharacterStatistics {
        std::string sex;
        std::vector<Feature> features;
    };

    platform::Ref<platform::Transform> characterAnchor;
    float waitTime = 0;
    platform::Ref<PlayMyHomeGreetinig> _playMyHomeGreetinig;
    platform::Ref<Tavimo::Characters::Character> user;

    // Moves the user's own avatar (Character::user) out of view.
    void ClearUser();
    static void Register();
};

}  // namespace Tavimo::UI::Setup

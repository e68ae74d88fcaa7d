/*
 * Drives the My Home avatar as a chain of delayed steps: creation waits briefly, assembly calls
 * back, the callback plays the theme, and the entrance's last clip returns the avatar to idle.
 * `user` is the state the steps share, and each delayed step checks it again because the avatar
 * may have been replaced meanwhile. `pendingCreate_` and `entrance_` hold only coroutines still in
 * their wait, so a new request can cancel them. ThemeController and MyHomeCom stand apart from
 * this chain.
 */
#include "editor/HomeSpineAnimCtl.h"

#include "avatar/Character.h"
#include "avatar/CharacterManager.h"
#include "editor/AvatarRotaters.h"
#include "editor/PlayMyHomeAction.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/QAnimation.h"
#include "media/Scenario.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"

using platform::Log;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterManager;

namespace {

void SetShown(const platform::Ref<platform::anim2d::SkeletonAnimation2D>& backdrop, bool shown) {
    if (auto* b = backdrop.get()) b->gameObject()->SetActive(shown);
}

// Only the key's presence counts, not its value; a profile without it, even an empty one, is male.
bool ProfileIsFemale(const Help::Dictionary& profile) { return profile.contains("femalehaircut"); }

}  // namespace

// Both backdrops stay hidden until the avatar is assembled and PlayBgAndCharAnim shows one.
// Missing references are logged, and SetShown skips them.
void HomeSpineAnimCtl::Start() {
    if (!yejiansa) Log::Error("yejiansa is null");
    if (!baitiansa) Log::Error("baitiansa is null");
    if (!lightsa) Log::Error("lightsa is null");
    SetShown(baitiansa, false);
    SetShown(yejiansa, false);
    CreatCurrentUser();
}

// Keyboard shortcuts for the calls: H plays night, since "1" is not day, B plays day, C rebuilds
// the avatar and Q reports its status.
void HomeSpineAnimCtl::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::H)) PlayBgAndCharAnim("1");
    if (Input::GetKeyDown(KeyCode::B)) PlayBgAndCharAnim("0");
    if (Input::GetKeyDown(KeyCode::C)) CreatCurrentUser();
    if (Input::GetKeyDown(KeyCode::Q)) QueryUserAnimationStatus();
}

void HomeSpineAnimCtl::CreatCurrentUser() {
    // A creation still waiting would make a second avatar after this one: this call replaces it.
    if (pendingCreate_) StopCoroutine(pendingCreate_);
    pendingCreate_ = {};
    // A waiting entrance belongs to the old avatar; left running, it would wake later and act on
    // whichever avatar `user` then holds.
    if (entrance_) StopCoroutine(entrance_);
    entrance_ = {};
    if (Character* old = user.get()) {
        old->SetActive(false);
        platform::Destroy(old->gameObject());
    }
    user.reset();
    pendingCreate_ = StartCoroutine(CreateUserAfterWait());
}

platform::Task HomeSpineAnimCtl::CreateUserAfterWait() {
    co_await platform::WaitSeconds(0.1);
    // Past the wait nothing suspends again, so the handle is dropped. From here a replacement is
    // caught by the `user` check in the assembly callback instead.
    pendingCreate_ = {};
    const Help::Dictionary profile = Help::JsonSelfCheck();
    const auto sex = ProfileIsFemale(profile) ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male;
    CharacterManager* manager = CharacterManager::instance();
    if (!manager) {
        Log::Error("HomeSpineAnimCtl::CreatCurrentUser CharacterManager is missing!");
        co_return;
    }
    Character* made = manager->CreateCharacter(sex);
    if (!made) co_return;
    // Must be set before AssembleCharacter: the callback compares `user` with the avatar it was
    // made for, and would ignore its own avatar if it ran during that call.
    user = made;
    Help::DebugLog("user name:" + made->gameObject()->name());
    const platform::Ref<Character> built = made;
    manager->AssembleCharacter(made, &profile, true, [self = platform::Ref<HomeSpineAnimCtl>(this), built](Character* c) {
        // An avatar replaced while it was assembled has nothing more to do on this screen.
        HomeSpineAnimCtl* s = self.get();
        if (s && built && s->user.get() == built.get()) s->HanderAssembleSelfAction(c);
    });
    // Goes through the reference rather than `made`, so an avatar destroyed during the assembly
    // call is not touched.
    if (Character* c = built.get()) {
        c->transform()->SetParent(characterAnchor.get(), false);
        c->transform()->SetLocalScale({1, 1, 1});
    }
}

// Runs once the current avatar is assembled: hands it to the home action and the rotater, then
// starts the theme reported by the host. `user` takes precedence over the argument, which serves
// only when `user` is empty.
void HomeSpineAnimCtl::HanderAssembleSelfAction(Character* character) {
    Help::DebugLog("my home user creat complete");
    if (auto* action = _PlayMyHomeAction.get()) action->SetCharacter(user.get() ? user.get() : character);
    if (auto* rotater = characterRotate.get()) rotater->SetCharacter(user.get() ? user.get() : character);
    modelStatus = "0";
    shouldPlayAnimation = "1";
    modelStatus = HomeNative::_getThemeStatus();
    PlayBgAndCharAnim(modelStatus);
}

void HomeSpineAnimCtl::ShowBackdrop(bool day) {
    SetShown(day ? baitiansa : yejiansa, true);
    SetShown(day ? yejiansa : baitiansa, false);
    SetShown(lightsa, day);
}

// Sets `type` even when it returns null: 1 female day, 2 male day, 3 female night, 4 male night.
// PlayCharacterEntrance picks its wait from that number, so both must change together.
platform::GameObject* HomeSpineAnimCtl::EntranceCopy(bool female, bool day, int& type) {
    type = day ? (female ? 1 : 2) : (female ? 3 : 4);
    // A reference to the member, so the copy made below is stored for the next play. A failed load
    // leaves the slot empty and is tried again next time.
    platform::Ref<platform::GameObject>& slot = day ? (female ? femaleDayObj : maleDayObj) : (female ? femaleNightObj : maleNightObj);
    if (!slot) {
        const char* path = day ? (female ? FemaleDayTemplate : MaleDayTemplate) : (female ? FemaleNightTemplate : MaleNightTemplate);
        if (auto tpl = platform::Resources::Load<platform::GameObject>(path)) slot = platform::Instantiate(tpl.get());
    }
    return slot.get();
}

// Refreshes the animation switch even without an avatar, but then leaves modelStatus and the
// backdrops alone. With status "1" and the switch on, yejiansa plays "chuchang" and then loops
// "xuhuan"; status "0" uses baitiansa and the names ending in 2.
void HomeSpineAnimCtl::PlayBgAndCharAnim(const std::string& status) {
    shouldPlayAnimation = HomeNative::_getAnimationPlayStatus();
    Character* c = user.get();
    if (!c) return;
    // HanderAssembleSelfAction passes modelStatus itself, so `status` may be this very field;
    // changing the field earlier would change the argument too.
    modelStatus = status;
    const bool day = IsDay(status);
    const char* once = day ? "chuchang2" : "chuchang";
    const char* loop = day ? "xuhuan2" : "xuhuan";
    auto* backdrop = (day ? baitiansa : yejiansa).get();
    // A replay starts again from the backdrop's entrance: the avatar's entrance of the last play is dropped.
    if (entrance_) StopCoroutine(entrance_);
    entrance_ = {};
    if (shouldPlayAnimation == "0") {
        ShowBackdrop(day);
        if (backdrop) backdrop->SetAnimation(0, loop, true);
        if (c->animationPlayer) c->animationPlayer->PlayDefaultAnimation();
        return;
    }
    // The avatar stays hidden until PlayCharacterEntrance shows it after its wait.
    c->SetActive(false);
    ShowBackdrop(day);
    if (backdrop) {
        // Both calls use track 0, so the loop queues behind the entrance; setting the loop instead
        // of adding it would cut the entrance off.
        backdrop->SetAnimation(0, once, false);
        backdrop->AddAnimation(0, loop, true, 0);
    }
    int type = 0;
    platform::GameObject* copy = EntranceCopy(ProfileIsFemale(Help::JsonSelfCheck()), day, type);
    entrance_ = StartCoroutine(PlayCharacterEntrance(copy, type));
}

platform::Task HomeSpineAnimCtl::PlayCharacterEntrance(platform::Ref<platform::GameObject> copy, int type) {
    // Types 1 and 2 wait 1.7 s, type 3 waits 0.77 s and type 4 waits 1.0 s.
    const double wait = type <= 2 ? DayWait : (type == 3 ? FemaleNightWait : MaleNightWait);
    co_await platform::WaitSeconds(wait);
    entrance_ = {};
    Character* c = user.get();
    if (!c) co_return;
    // Shown before the scenario is looked up, so a missing template costs the entrance but not the
    // avatar.
    c->SetActive(true);
    c->transform()->SetLocalScale({1, 1, 1});
    c->transform()->SetParent(characterAnchor.get(), false);
    platform::GameObject* go = copy.get();
    auto* scenario = go ? go->GetComponent<Tavimo::Resources::Scenario>() : nullptr;
    if (!scenario) {
        Log::Error("Get scenario failed, go NAME : " + (go ? go->name() : std::string()));
        co_return;
    }
    go->transform().SetParent(c->transform(), false);
    Tavimo::Characters::CharacterAnimationPlayer* player = c->animationPlayer.get();
    if (!player) co_return;
    player->Play(scenario);
    std::shared_ptr<platform::AnimationClip> bodyClip = scenario->animations.empty() ? nullptr : scenario->animations[0].bodyClip;
    // The end event comes from a QAnimation on the object that carries the body animation, or on
    // the player's own object when there is none. It is added once and found again on later plays.
    platform::GameObject* animObject = player->mBodyAnimation ? player->mBodyAnimation->gameObject() : player->gameObject();
    auto* q = animObject->GetComponent<QAnimation>();
    if (!q) q = animObject->AddComponent<QAnimation>();
    Help::DebugLog("bodyclip:" + (bodyClip ? bodyClip->name : std::string()));
    // An entrance replayed before its clip ended still has its listener. Without this, listeners
    // would pile up on a reused QAnimation and one end would be handled several times.
    if (auto* owner = dynamic_cast<QAnimation*>(endListenerOwner_.get())) owner->OnAnimationEnd.Unsubscribe(endToken_);
    endListenerOwner_ = q;
    endToken_ = q->OnAnimationEnd.Subscribe([self = platform::Ref<HomeSpineAnimCtl>(this)](std::string clipName) {
        if (auto* s = self.get()) s->OnCharacterAnimationEnd1(clipName);
    });
    q->SetAnimEvent(bodyClip.get());
}

// Serves one end only: it returns the avatar to idle, then unsubscribes, so later clips don't
// trigger it. The clip name is logged but not compared.
void HomeSpineAnimCtl::OnCharacterAnimationEnd1(const std::string& clipName) {
    Help::DebugLog("OnAnimationEnd -------------+clipname:" + clipName);
    if (Character* c = user.get())
        if (c->animationPlayer) c->animationPlayer->PlayDefaultAnimation();
    if (auto* owner = dynamic_cast<QAnimation*>(endListenerOwner_.get())) owner->OnAnimationEnd.Unsubscribe(endToken_);
    endListenerOwner_.reset();
}

// Reports "0" only when the avatar is active, its body clip's name contains "breathing" and its
// local rotation has y exactly 0; a slight turn already gives "1". Without an avatar the host gets
// no callback.
void HomeSpineAnimCtl::QueryUserAnimationStatus() {
    Character* c = user.get();
    if (!c) return;
    const Tavimo::Characters::CharacterAnimationPlayer* player = c->animationPlayer.get();
    const platform::Animation* body = player ? player->mBodyAnimation.get() : nullptr;
    const bool breathing = body && body->clip && body->clip->name.find("breathing") != std::string::npos;
    const bool facingFront = c->transform()->localRotation().y == 0;
    isPlayDefaultAnimation = c->gameObject()->activeInHierarchy() && breathing && facingFront ? "0" : "1";
    HomeNative::_unityCharacterAnimationStatusCallback(isPlayDefaultAnimation);
}

void HomeSpineAnimCtl::Register() {
    platform::TypeRegistry::Register<HomeSpineAnimCtl>("HomeSpineAnimCtl")
        .Field("baitiansa", &HomeSpineAnimCtl::baitiansa)
        .Field("yejiansa", &HomeSpineAnimCtl::yejiansa)
        .Field("lightsa", &HomeSpineAnimCtl::lightsa)
        .Field("characterAnchor", &HomeSpineAnimCtl::characterAnchor)
        .Field("user", &HomeSpineAnimCtl::user)
        .Field("_PlayMyHomeAction", &HomeSpineAnimCtl::_PlayMyHomeAction)
        .Field("characterRotate", &HomeSpineAnimCtl::characterRotate)
        .Field("femaleDayObj", &HomeSpineAnimCtl::femaleDayObj)
        .Field("maleDayObj", &HomeSpineAnimCtl::maleDayObj)
        .Field("femaleNightObj", &HomeSpineAnimCtl::femaleNightObj)
        .Field("maleNightObj", &HomeSpineAnimCtl::maleNightObj)
        .Field("modelStatus", &HomeSpineAnimCtl::modelStatus)
        .Field("shouldPlayAnimation", &HomeSpineAnimCtl::shouldPlayAnimation)
        .Field("isPlayDefaultAnimation", &HomeSpineAnimCtl::isPlayDefaultAnimation)
        .Method("PlayBgAndCharAnim", &HomeSpineAnimCtl::PlayBgAndCharAnim)
        .Method("CreatCurrentUser", &HomeSpineAnimCtl::CreatCurrentUser)
        .Method("QueryUserAnimationStatus", &HomeSpineAnimCtl::QueryUserAnimationStatus);
}

// Reads the theme once, so a later change doesn't reach these images. IsLight is not
// interchangeable with HomeSpineAnimCtl::IsDay: for "1" the first is true and the second false.
void ThemeController::Start() {
    themeStatus = HomeNative::_getThemeStatus();
    const bool light = IsLight(themeStatus);
    if (auto* bg = CharacterBg.get()) bg->sprite = light ? CharacterLightBg : CharacterNightBg;
    if (auto* bg = SuitBg.get()) bg->sprite = light ? SuitLightBg : SuitNightBg;
}

void ThemeController::Register() {
    platform::TypeRegistry::Register<ThemeController>("ThemeController")
        .Field("themeStatus", &ThemeController::themeStatus)
        .Field("CharacterBg", &ThemeController::CharacterBg)
        .Field("SuitBg", &ThemeController::SuitBg)
        .Field("CharacterLightBg", &ThemeController::CharacterLightBg)
        .Field("CharacterNightBg", &ThemeController::CharacterNightBg)
        .Field("SuitLightBg", &ThemeController::SuitLightBg)
        .Field("SuitNightBg", &ThemeController::SuitNightBg);
}

namespace Tavimo::UI::Setup {

// Acts on the class-wide Character::user, not on this component's `user` field. The avatar is only
// moved, not destroyed or switched off, so showing it again means setting its position back.
void MyHomeCom::ClearUser() {
    if (Characters::Character* c = Characters::Character::user.get()) c->SetLocalPosition({1000, 1000, 1000});
}

void MyHomeCom::Register() {
    platform::TypeRegistry::Register<MyHomeCom>("Tavimo.UI.Setup.MyHomeCom")
        .Field("characterAnchor", &MyHomeCom::characterAnchor)
        .Field("waitTime", &MyHomeCom::waitTime)
        .Field("_playMyHomeGreetinig", &MyHomeCom::_playMyHomeGreetinig)
        .Field("user", &MyHomeCom::user)
        .Method("ClearUser", &MyHomeCom::ClearUser);
}

}  // namespace Tavimo::UI::Setup

/*
 * Drives two avatar players that share one tap test, one way of stopping an avatar and one way of
 * playing a loaded pack. In the action player an accepted tap refreshes the file list, stops the
 * avatar, loads a random pack and hooks the clip's end, which returns the avatar to its default
 * animation. The greeting player parses a JSON list into items, steps through it by index and
 * stops the friend's avatar when a greeting ends. Loads finish later through callbacks, so each
 * callback holds a Ref to its component and looks up the character again instead of keeping a
 * pointer from before the load.
 */
#include "editor/PlayMyHomeAction.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterManager.h"
#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Json.h"
#include "frame/Path.h"
#include "frame/QAnimation.h"
#include "media/Scenario.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/gestures/Gestures.h"

using platform::Log;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterManager;

namespace {

// The press and release of the primary pointer that both players test every frame: true on a release within
// the tap slop over a character, after the two warnings of the rule.
bool TapOnCharacter(platform::Vector3& orgPos) {
    using platform::Input;
    // The press is only remembered here; the decision falls on the release. orgPos belongs to the
    // caller because press and release normally arrive in different frames.
    if (Input::GetPrimaryPointerDown()) {
        const platform::Vector2 p = Input::primaryPointerPosition();
        orgPos = {p.x, p.y, 0};
    }
    if (!Input::GetPrimaryPointerUp()) return false;
    const platform::Vector2 p = Input::primaryPointerPosition();
    // A press at (100, 200) released at (103, 204) gives dx 3, dy 4 and distance 5, which still
    // counts because the test below is "greater than". A release at (104, 204) gives about 5.66
    // and is dropped.
    const double dx = double(p.x) - orgPos.x, dy = double(p.y) - orgPos.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    Log::Warning("点到人物了.......::::" + QFrame::ToText(distance));
    if (distance > PlayMyHomeAction::kTapSlopPixels) return false;
    // The ray pick comes after the distance test, so a drag never costs a pick.
    if (!PlayMyHomeAction::HitsCharacter(p)) return false;
    Log::Warning("点到人物了.......");
    return true;
}

// Goes through the manager when there is one and falls back to the avatar's own player otherwise.
// A null character is accepted, so callers can pass an unset Ref's pointer straight in.
void StopAvatar(Character* c) {
    if (!c) return;
    if (auto* m = CharacterManager::instance()) m->StopCharacterAnim(c);
    else if (c->animationPlayer) c->animationPlayer->Stop();
}

// The QAnimation on the object that plays the avatar's body clips (where clip events land).
QAnimation* AnimationEvents(Character& c, bool logWhenAdded) {
    // Without a body animation the component goes on the character's own object, so the result is
    // never taken from a null player.
    auto* player = c.animationPlayer.get();
    platform::GameObject* obj = player && player->mBodyAnimation ? player->mBodyAnimation->gameObject() : c.gameObject();
    auto* q = obj->GetComponent<QAnimation>();
    if (!q) {
        if (logWhenAdded) Help::DebugLog("qAnimation is null:");
        q = obj->AddComponent<QAnimation>();
    }
    // An existing component is reused, so repeated actions keep one receiver whose callback and
    // clip are replaced, rather than adding one per tap.
    return q;
}

}  // namespace

// ---- PlayMyHomeAction

void PlayMyHomeAction::Start() { InitData(); }

// The tap test runs before the lock test so that presses made during the lock still update
// _orgPos; a press inside the lock and a release after it are then measured from the right point.
void PlayMyHomeAction::Update() {
    if (!TapOnCharacter(_orgPos)) return;
    if (isPlaying) return;
    isPlaying = true;
    InitData();
    PlayNextAction();
    // The unlock has to start after PlayNextAction, because that method calls StopAllCoroutines.
    // Started earlier, it would be cancelled, isPlaying would stay true and further taps would be
    // ignored.
    StartCoroutine(UnlockAfter(kTapLockSeconds));
}

// The lock runs on time alone: it ends after the given seconds whether the pack is still loading,
// playing or has failed.
platform::Task PlayMyHomeAction::UnlockAfter(float seconds) {
    co_await platform::WaitSeconds(seconds);
    isPlaying = false;
}

// The name test is a case-sensitive substring match: "MyCharacter01" passes, "character" does not.
// A ray that meets nothing gives null and counts as a miss.
bool PlayMyHomeAction::HitsCharacter(platform::Vector2 screen) {
    platform::GameObject* hit = platform::Gestures::PickObject(screen);
    return hit && hit->name().find("Character") != std::string::npos;
}

std::vector<std::string> PlayMyHomeAction::ListFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    // The error_code overloads keep the file system from throwing. A missing folder sets ec at
    // construction, so the loop never runs and the result is empty; an error part-way ends the
    // loop and keeps the files found so far.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) out.push_back(QFrame::Path::GetCombinePath(folder, it->path().filename().string()));
    }
    // directory_iterator gives entries in no specified order, so sorting is what makes an index
    // mean the same file from one listing to the next while the folder is unchanged.
    std::sort(out.begin(), out.end());
    return out;
}

// Rebuilds the list from the folder the host names. Each early return, and an empty folder too,
// leaves the previous list and count in place, so a later failure still lets earlier packs be
// chosen.
void PlayMyHomeAction::InitData() {
    const std::string folder = HomeNative::_getHomeActionPath();
    if (folder.empty()) {
        Help::DebugLog("home action path is null");
        return;
    }
    // A relative path would be resolved against the process's working directory, so it is refused
    // before any listing.
    if (folder.front() != '/') {
        Log::Error("host call _getHomeActionPath answered a relative path ('" + folder + "'); folder refused");
        return;
    }
    std::vector<std::string> files = ListFiles(folder);
    if (!files.empty()) {
        _actionPathList = std::move(files);
        // The count must change together with the list: PlayNextAction draws its index from the
        // count and uses it on the list without a further bounds check.
        _actionCounts = static_cast<int>(_actionPathList.size());
    }
    if (_actionCounts == 0) Log::Error("PlayMyHomeAction::InitData path is null");
}

// The first character bound stays: while the Ref is set, later calls are ignored.
void PlayMyHomeAction::SetCharacter(Character* character) {
    if (_currentCharacter) return;
    _currentCharacter = character;
}

void PlayMyHomeAction::PlayNextAction() {
    // This test guards the random pick below, since an empty list has no valid index.
    if (_actionCounts == 0) {
        Help::DebugLog("_actionCounts == 0");
        return;
    }
    StopAllCoroutines();
    // The avatar stops before the load begins, so from here on a failed load has to call PlayIdle
    // to get it moving again.
    StopAvatar(_currentCharacter.get());
    const int index = platform::Random::Range(0, _actionCounts);
    Help::DebugLog("play action index:" + std::to_string(index));
    LoadAndPlayAction(_actionPathList[static_cast<size_t>(index)]);
}

void PlayMyHomeAction::LoadAndPlayAction(const std::string& path) {
    LoadActionAnim(path, [](bool) { Help::DebugLog("load animation done"); });
}

void PlayMyHomeAction::PlayIdle() {
    Character* c = _currentCharacter.get();
    if (c && c->animationPlayer) c->animationPlayer->PlayDefaultAnimation();
}

// Loads the pack at path and plays its first record on the current character. The callback runs
// when the load completes; finish receives true once the clips have been started and false when
// the pack or its scenario is unusable. An empty path returns without calling finish.
void PlayMyHomeAction::LoadActionAnim(const std::string& path, std::function<void(bool)> finish) {
    if (path.empty()) {
        Log::Error("PlayMyHomeAction::LoadActionAnim param is error");
        return;
    }
    // path and finish are captured by value because the load can outlast this call. The component
    // is held as a Ref, so one that has gone by then makes the callback return without touching
    // it.
    auto loaded = [self = platform::Ref<PlayMyHomeAction>(this), path, finish](std::shared_ptr<platform::GameObject> tpl) {
        PlayMyHomeAction* s = self.get();
        if (!s) return;
        // The avatar was stopped before the load: a pack that fails leaves it idling, not frozen.
        if (!tpl) {
            if (finish) finish(false);
            Log::Error(QFrame::Format("PlayAction load bundle is error  => {0}", path));
            s->PlayIdle();
            return;
        }
        auto* scenario = tpl->GetComponent<Tavimo::Resources::Scenario>();
        // The empty test is needed as well as the null test, because the first record is read by
        // index just below.
        if (!scenario || scenario->animations.empty()) {
            Log::Error("bundle  the script Scenario is null  => {0}" + path);
            if (finish) finish(false);
            s->PlayIdle();
            return;
        }
        const auto& record = scenario->animations[0];
        Character* c = s->_currentCharacter.get();
        if (!c) {
            Log::Error(QFrame::Format("9999999999_currentCharacter is null  => {0}", path));
            return;
        }
        QAnimation* q = AnimationEvents(*c, true);
        // The end callback and the clip are set before playback starts, so the receiver is ready
        // for the clip's first event.
        q->SetAnimationEndCallback([self](const std::string& clipName) {
            if (auto* again = self.get()) again->OnCharacterAnimationEnd(clipName);
        });
        q->SetAnimEvent(record.bodyClip.get());
        if (auto* player = c->animationPlayer.get()) {
            player->PlayBodyAnimation(record.bodyClip);
            player->PlayEyeAnimation(&record.eyeAnimations);
        }
        if (finish) finish(true);
    };
    QFrame::ResourceManager* manager = QFrame::ResourceManager::isInit() ? QFrame::ResourceManager::instance() : nullptr;
    if (!manager) {
        // With no resource manager the callback is run directly with null, so this case shares the
        // failure path: finish(false), an error and the idle.
        loaded(nullptr);
        return;
    }
    manager->LoadAssetAsync<platform::GameObject>(path, QFrame::Path::GetFileName(path, true), loaded);
}

// Frame-by-frame playback is stopped before the default animation starts. The character is looked
// up again because it may have gone while the clip ran.
void PlayMyHomeAction::OnCharacterAnimationEnd(const std::string&) {
    Help::DebugLog("OnAnimationEnd -------------");
    Character* c = _currentCharacter.get();
    if (!c || !c->animationPlayer) return;
    c->animationPlayer->StopPlayingFrameByFrame();
    c->animationPlayer->PlayDefaultAnimation();
}

// The strings are separate from the C++ names, so renaming a member here does not rename its
// registered entry.
void PlayMyHomeAction::Register() {
    platform::TypeRegistry::Register<PlayMyHomeAction>("PlayMyHomeAction")
        .Field("_currentCharacter", &PlayMyHomeAction::_currentCharacter)
        .Field("_actionPathList", &PlayMyHomeAction::_actionPathList)
        .Field("_actionCounts", &PlayMyHomeAction::_actionCounts)
        .Field("isPlaying", &PlayMyHomeAction::isPlaying)
        .Field("_orgPos", &PlayMyHomeAction::_orgPos)
        .Method("InitData", &PlayMyHomeAction::InitData)
        .Method("PlayNextAction", &PlayMyHomeAction::PlayNextAction);
}

// ---- greetings

namespace FriendGreet {

// The item is reset first, so nothing from an earlier use survives. A key that is missing or not a
// string leaves its field empty: {"id": 7} gives an empty id, not "7".
template <class J>
void from_json(const J& j, FriendGreetItem& v) {
    v = {};
    if (!j.is_object()) return;
    for (auto [key, field] : {std::pair{"id", &v.id}, std::pair{"animPath", &v.animPath}, std::pair{"audioPath", &v.audioPath}})
        if (auto it = j.find(key); it != j.end() && it->is_string()) *field = it->template get<std::string>();
}

// hasList tells a missing list from an empty one: {"friendGreetItemLst": []} gives true with no
// items, while {} or a value that is not an array gives false. An element that is not an object
// still adds an item with empty fields.
template <class J>
void from_json(const J& j, FriendGreetConfig& v) {
    v = {};
    if (!j.is_object()) return;
    auto it = j.find("friendGreetItemLst");
    if (it == j.end() || !it->is_array()) return;
    v.hasList = true;
    for (const auto& e : *it) v.friendGreetItemLst.push_back(e.template get<FriendGreetItem>());
}

}  // namespace FriendGreet

void PlayMyHomeGreetinig::Start() {
    _curGreetIndex = 0;
    InitData();
}

void PlayMyHomeGreetinig::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::X)) StopGreetingAudio();
    (void)TapOnCharacter(_orgPos);
}

// Empty text replaces the list with an empty one, while text that fails to parse, is not an object
// or has no list leaves the current items as they are.
void PlayMyHomeGreetinig::InitData() {
    Help::DebugLog(QFrame::Format("PlayMyHomeGreetinig::InitData friendGreetJsonStr => {0}", friendGreetJsonStr));
    if (friendGreetJsonStr.empty() || !_friendGreetItemLst) {
        Log::Error("PlayMyHomeGreetinig::InitData greetJsonStr is null");
        _friendGreetItemLst = std::make_unique<std::vector<FriendGreet::FriendGreetItem>>();
        return;
    }
    QFrame::OrderedJson parsed;
    try {
        parsed = QFrame::Json::Parse(friendGreetJsonStr);
    } catch (const std::exception& e) {
        Log::Error(QFrame::Format("PlayMyHomeGreetinig::InitData parse json error => {0}", e.what()));
        return;
    }
    if (!parsed.is_object()) {
        Log::Error("PlayMyHomeGreetinig::InitData friendGreetConfig is null");
        return;
    }
    const auto config = parsed.get<FriendGreet::FriendGreetConfig>();
    if (!config.hasList) {
        Log::Error("PlayMyHomeGreetinig::InitData json prase error");
        return;
    }
    // This has to be worked out before _greetCount is assigned below; afterwards a filled list
    // would make it false and the check map would never get its entries. A repeated id shares one
    // map entry.
    const bool first = _checkGreetDic.empty() && _greetCount == 0;
    *_friendGreetItemLst = config.friendGreetItemLst;
    _greetCount = static_cast<int>(_friendGreetItemLst->size());
    if (first)
        for (const auto& item : *_friendGreetItemLst) _checkGreetDic[item.id] = false;
}

void PlayMyHomeGreetinig::UnityGreetPlayFinish(const std::string& id) {
    Help::DebugLog(QFrame::Format("PlayMyHomeGreetinig::UnityGreetPlayFinish greet 播放完成 {0}", id));
}

// As with the action player, a character that is already bound is kept.
void PlayMyHomeGreetinig::SetFriendCharacter(Character* character) {
    if (_friendCharacter) return;
    _friendCharacter = character;
}

void PlayMyHomeGreetinig::StopFriendPlayer() {
    Character* c = _friendCharacter.get();
    if (c && c->animationPlayer) c->animationPlayer->Stop();
}

// Compares the index with the size of the freshly read list. With 3 items, 0 to 2 select that
// item's path, 3 wraps to 0 and tries again shortly, and 4 or more resets to 0 and returns.
void PlayMyHomeGreetinig::PlayNextGreet() {
    InitData();
    const int count = _friendGreetItemLst ? static_cast<int>(_friendGreetItemLst->size()) : 0;
    if (_curGreetIndex > count) {
        _curGreetIndex = 0;
        return;
    }
    if (_curGreetIndex < count) {
        StopAllCoroutines();
        StopAvatar(_friendCharacter.get());
        StopFriendPlayer();
        _curCharacterAnimPath = (*_friendGreetItemLst)[static_cast<size_t>(_curGreetIndex)].animPath;
        return;
    }
    // This case must come before the wrap below: with no items, index 0 equals the count, and the
    // delayed retry would start itself again without end.
    if (count == 0) {
        Character* c = _friendCharacter.get();
        if (c && c->animationPlayer) c->animationPlayer->StopAllCoroutines();
        return;
    }
    _curGreetIndex = 0;
    StartCoroutine(PlayNextGreetLater());
}

platform::Task PlayMyHomeGreetinig::PlayNextGreetLater() {
    co_await platform::WaitSeconds(0.1);
    PlayNextGreet();
}

void PlayMyHomeGreetinig::LoadAndPlayGreet(const FriendGreet::FriendGreetItem* item) {
    if (!item) {
        Log::Error("PlayMyHomeGreetinig::LoadGreetRes param is error");
        return;
    }
    Help::DebugLog(QFrame::Format("PlayMyHomeGreetinig::LoadGreetRes audioPath => {0} | animPath => {1}", item->audioPath, item->animPath));
    // The path is copied out of the item because the callback may run after the caller's item is
    // gone.
    const std::string path = item->animPath;
    if (path.empty()) {
        Log::Error("PlayMyHomeGreetinig::LoadGreetAnim param is error");
        return;
    }
    QFrame::ResourceManager* manager = QFrame::ResourceManager::isInit() ? QFrame::ResourceManager::instance() : nullptr;
    auto loaded = [self = platform::Ref<PlayMyHomeGreetinig>(this), path](std::shared_ptr<platform::GameObject> tpl) {
        PlayMyHomeGreetinig* s = self.get();
        if (!s) return;
        if (!tpl) {
            Log::Error(QFrame::Format("PlayGreeting load bundle is error  => {0}", path));
            return;
        }
        auto* scenario = tpl->GetComponent<Tavimo::Resources::Scenario>();
        Character* c = s->_friendCharacter.get();
        if (!scenario) {
            Log::Error(QFrame::Format("bundle  the script PlayGreeting is null  => {0}", path));
            return;
        }
        // The character's index selects its record, so index 1 plays the second one. The negative
        // test comes before the cast, since a negative int turned into size_t becomes a huge
        // number. An index outside the records plays nothing.
        if (!c || c->index < 0 || static_cast<size_t>(c->index) >= scenario->animations.size()) return;
        const auto& record = scenario->animations[static_cast<size_t>(c->index)];
        auto* player = c->animationPlayer.get();
        platform::GameObject* obj = player && player->mBodyAnimation ? player->mBodyAnimation->gameObject() : c->gameObject();
        auto* q = obj->AddComponent<QAnimation>();
        q->SetAnimationEndCallback([self](const std::string& clipName) {
            if (auto* again = self.get()) again->OnCharacterAnimationEnd(clipName);
        });
        q->SetAnimEvent(record.bodyClip.get());
        if (player) {
            player->PlayBodyAnimation(record.bodyClip);
            player->PlayEyeAnimation(&record.eyeAnimations);
        }
    };
    if (!manager) {
        loaded(nullptr);
        return;
    }
    manager->LoadAssetAsync<platform::GameObject>(path, QFrame::Path::GetFileName(path, true), loaded);
}

// Stops first and then replays, each through the manager if there is one and the character's own
// player if not.
void PlayMyHomeGreetinig::RePlayAnimAndGreeting() {
    Character* c = _friendCharacter.get();
    if (!c) return;
    StopAvatar(c);
    if (auto* m = CharacterManager::instance()) m->RePlayCharacterAnim(c);
    else if (c->animationPlayer) c->animationPlayer->RePlay();
}

void PlayMyHomeGreetinig::PlayGreetFinish() { StopFriendPlayer(); }
void PlayMyHomeGreetinig::OnCharacterAnimationEnd(const std::string&) { StopFriendPlayer(); }
void PlayMyHomeGreetinig::StopGreetingAudio() { StopFriendPlayer(); }

void PlayMyHomeGreetinig::Register() {
    platform::TypeRegistry::Register<PlayMyHomeGreetinig>("PlayMyHomeGreetinig")
        .Field("_friendCharacter", &PlayMyHomeGreetinig::_friendCharacter)
        .Field("_curGreetIndex", &PlayMyHomeGreetinig::_curGreetIndex)
        .Field("_greetCount", &PlayMyHomeGreetinig::_greetCount)
        .Field("_curCharacterAnimPath", &PlayMyHomeGreetinig::_curCharacterAnimPath)
        .Field("_lastCharacterAnimPath", &PlayMyHomeGreetinig::_lastCharacterAnimPath)
        .Field("_orgPos", &PlayMyHomeGreetinig::_orgPos)
        .Method("UnityGreetPlayFinish", &PlayMyHomeGreetinig::UnityGreetPlayFinish)
        .Method("RePlayAnimAndGreeting", &PlayMyHomeGreetinig::RePlayAnimAndGreeting)
        .Method("PlayGreetFinish", &PlayMyHomeGreetinig::PlayGreetFinish)
        .Method("StopGreetingAudio", &PlayMyHomeGreetinig::StopGreetingAudio);
}

#pragma once
// Tap actions and greetings of the My Home screen.
//
// PlayMyHomeAction: a tap on the avatar (the primary pointer pressed and released at most 5 screen pixels
// apart, with a ray from the main camera through the release hitting a collider whose object's name holds
// "Character") plays one action picked at random from the packs directly inside the host's action folder
// (listed by name, read again on every accepted tap), then the avatar's idle at the end of the action's body
// clip. An accepted tap blocks further taps for 1 s. An action pack holds an object template named like the
// pack file (extension included) carrying a Scenario; its first record's body and eye clips are played. A
// pack that cannot be read, or holds no scenario, leaves the avatar in its idle rather than frozen.
//
// PlayMyHomeGreetinig: the friends' greeting player. Its greeting list has no source in this system, so it
// stays empty: only its stops and the host's "greeting finished" notice do anything.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::Characters {
class Character;
}

class PlayMyHomeAction : public platform::Component {
public:
    static constexpr float kTapSlopPixels = 5;
    static constexpr float kTapLockSeconds = 1;

    platform::Ref<Tavimo::Characters::Character> _currentCharacter;
    std::vector<std::string> _actionPathList;
    int _actionCounts = 0;
    bool isPlaying = false;
    platform::Vector3 _orgPos;

    void Start() override;
    void Update() override;

    void InitData();
    void SetCharacter(Tavimo::Characters::Character* character);
    void PlayNextAction();
    void LoadAndPlayAction(const std::string& path);
    void LoadActionAnim(const std::string& path, std::function<void(bool)> finish);
    void OnCharacterAnimationEnd(const std::string& clipName);

    // The files directly inside `folder`, sorted by name; empty when it is no folder.
    static std::vector<std::string> ListFiles(const std::string& folder);
    // The tap rule's hit: the object a ray from the main camera through `screen` meets first has "Character"
    // in its name.
    static bool HitsCharacter(platform::Vector2 screen);

    static void Register();

private:
    platform::Task UnlockAfter(float seconds);
    void PlayIdle();
};

namespace FriendGreet {

struct FriendGreetItem {
    std::string id;
    std::string animPath;
    std::string audioPath;
};

struct FriendGreetConfig {
    std::vector<FriendGreetItem> friendGreetItemLst;
    bool hasList = false;  // the text held "friendGreetItemLst"
};

}  // namespace FriendGreet

class PlayMyHomeGreetinig : public platform::Component {
public:
    platform::Ref<Tavimo::Characters::Character> _friendCharacter;
    std::unique_ptr<std::vector<FriendGreet::FriendGreetItem>> _friendGreetItemLst;
    int _curGreetIndex = 0;
    int _greetCount = 0;
    std::map<std::string, bool> _checkGreetDic;
    std::string _curCharacterAnimPath;
    std::string _lastCharacterAnimPath;
    platform::Vector3 _orgPos;

    // The greeting text; nothing in this system supplies one.
    std::string friendGreetJsonStr;

    void Start() override;
    void Update() override;

    void InitData();
    void UnityGreetPlayFinish(const std::string& id);
    void SetFriendCharacter(Tavimo::Characters::Character* character);
    void LoadAndPlayGreet(const FriendGreet::FriendGreetItem* item);
    void PlayNextGreet();
    void RePlayAnimAndGreeting();
    void PlayGreetFinish();
    void OnCharacterAnimationEnd(const std::string& clipName);
    void StopGreetingAudio();

    static void Register();

private:
    platform::Task PlayNextGreetLater();
    void StopFriendPlayer();
};

#pragma once
// The AR anchor: the object under which the user's avatar and the scenarios of the single scenario player
// hang, so that a scenario's props stand, move and scale with the avatar. One per scene (a second anchor
// destroys its own object).
//
// createCharacter() makes the user's avatar (CharacterSpawner::CreateUser), puts it under the anchor keeping
// its local values, and assembles it from the saved settings; once assembled the avatar stands at the
// anchor's origin at scale 1 and `call` runs, when set. The instant-tracking controller calls it on the
// first recognition of the scene and sets `call` through add(). Without a spawner, or without an avatar,
// the failure is logged and nothing else happens; an avatar without an assembler is attached but `call`
// never runs.
#include <functional>

#include "frame/Singletons.h"
#include "platform/Object.h"

class ArCharacterLoad : public Utils::MonoSingleton<ArCharacterLoad> {
public:
    // Run when the user's avatar has been assembled.
    std::function<void()> call;

    void createCharacter();
    void add(std::function<void()> action);
    // Shows the user's avatar (nothing in the system calls it; scene data may).
    void setEnable();

    static void Register();

private:
    void Assembled(platform::Ref<platform::GameObject> avatar);
};

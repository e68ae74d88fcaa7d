/*
 * Creates the user's avatar, starts its assembly and finishes the placement in a callback.
 * createCharacter returns without waiting for the assembly, whose end is reported to Assembled,
 * and that in turn runs the action stored by add.
 */
#include "ar/ArCharacterLoad.h"

#include "avatar/Character.h"
#include "avatar/InitAssembleCharacter.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterSpawner;
using Tavimo::Characters::InitAssembleCharacter;

void ArCharacterLoad::createCharacter() {
    platform::Log::Warning("Character 组装开始");
    CharacterSpawner* spawner = CharacterSpawner::instance();
    if (!spawner) {
        platform::Log::Error("ArCharacterLoad: CharacterSpawner is missing!");
        return;
    }
    Character* user = spawner->CreateUser();
    platform::Log::Warning("Character 组装开始 111");
    if (!user) {
        platform::Log::Error("ArCharacterLoad: the user's avatar could not be made");
        return;
    }
    platform::Ref<platform::GameObject> avatar = user->gameObject();
    if (auto* assembler = user->GetComponent<InitAssembleCharacter>()) {
        // Both the anchor and the avatar are captured as handles and looked up again when the
        // callback runs, since either may have been destroyed by then.
        platform::Ref<ArCharacterLoad> self(this);
        assembler->StartAssembleSelfCharacter([self, avatar] {
            if (ArCharacterLoad* anchor = self.get()) anchor->Assembled(avatar);
        });
    } else {
        platform::Log::Error("ArCharacterLoad: the user's avatar has no InitAssembleCharacter");
    }
    platform::Log::Warning("Character 组装开始 222222");
    // Assembled writes local values and this call keeps them, so the avatar ends at the anchor's
    // origin whichever of the two runs first.
    user->transform()->SetParent(transform(), false);
    platform::Log::Warning("Character 组装开始 33333");
}

void ArCharacterLoad::Assembled(platform::Ref<platform::GameObject> avatar) {
    if (platform::GameObject* g = avatar.get()) {
        g->transform().SetLocalScale({1, 1, 1});
        g->transform().SetLocalPosition({0, 0, 0});
    }
    platform::Log::Warning("组装完了");
    // `call` is read when assembly ends, so an action added while it is still going on is run too.
    if (call) {
        auto action = call;  // the action may replace `call`
        action();
    }
}

// There is a single slot: a second action replaces the first rather than joining it, and an empty
// one clears it.
void ArCharacterLoad::add(std::function<void()> action) { call = std::move(action); }

void ArCharacterLoad::setEnable() {
    if (Character* user = Character::user.get()) user->SetActive(true);
}

void ArCharacterLoad::Register() {
    platform::TypeRegistry::Register<ArCharacterLoad>("ArCharacterLoad")
        .Field("permanent", &ArCharacterLoad::permanent)
        .Method("createCharacter", &ArCharacterLoad::createCharacter)
        .Method("setEnable", &ArCharacterLoad::setEnable);
}

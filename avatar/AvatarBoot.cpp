/*
 * Prepares the avatar model for the app frame in one call: it fills the enum name tables,
 * registers the component types, and installs the two callbacks through which the frame destroys
 * or finds the user's avatar.
 */
#include "avatar/AvatarBoot.h"

#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/CharacterManager.h"
#include "avatar/EyeUpdaters.h"
#include "avatar/FeatureUpdater.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/InitCharacer.h"
#include "avatar/OldJsonToNewJson.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/FrameServices.h"
#include "platform/TypeRegistry.h"

namespace AvatarBoot {

namespace {

void NameEnums() {
    auto& types = platform::EnumNames<Tavimo::Resources::AssetType>::Table();
    // The names are appended only to an empty table, so calling Register again adds no duplicates.
    if (types.empty())
        for (auto t : Tavimo::Resources::kAllAssetTypes) types.emplace_back(Tavimo::Resources::ToString(t), t);
    auto& sexes = platform::EnumNames<Tavimo::Resources::Sex>::Table();
    if (sexes.empty())
        for (auto s : {Tavimo::Resources::Sex::female, Tavimo::Resources::Sex::male})
            sexes.emplace_back(Tavimo::Resources::ToString(s), s);
}

}  // namespace

void Register() {
    using namespace Tavimo::Characters;
    NameEnums();
    Character::Register();
    CharacterSpawner::Register();
    InitAssembleCharacter::Register();
    InitCharacer::Register();
    OtherInitAssembleCharacter::Register();
    AssembleDoubleCharacter::Register();
    AssembleCharacter::Register();
    CharacterManager::Register();
    OldJsonToNewJson::Register();
    RegisterFeatureUpdaterTypes();
    RegisterEyeUpdaterTypes();
    FrameServices::destroyUser = [] { CharacterSpawner::DestroyUser(); };
    FrameServices::userAvatar = []() -> platform::GameObject* {
        // The reference is read on every call and nothing is captured, so the frame gets the
        // current avatar after a respawn and null once it is destroyed.
        Character* user = Character::user.get();
        return user ? user->gameObject() : nullptr;
    };
}

}  // namespace AvatarBoot

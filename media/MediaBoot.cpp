#include "media/MediaBoot.h"

#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "frame/InitPhotoBooCamereRect.h"
#include "media/ARReplayCam.h"
#include "media/CameraRecorder.h"
#include "media/FilmComponent.h"
#include "media/FilmRePlayCam.h"
#include "media/GifGenerator.h"
#include "media/ImageTaker.h"
#include "media/FilterPresets.h"
#include "media/NewPhoto.h"
#include "media/NewPhotoControls.h"
#include "media/PhotoBoothComponent.h"
#include "media/RecordComponent.h"
#include "media/RenderNeedTexture.h"
#include "media/ReplayCamComponent.h"
#include "media/Scenario.h"
#include "media/StickerOpreation.h"

namespace MediaBoot {

namespace {

using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterAnimationPlayer;
using Tavimo::Characters::CharacterSpawner;

// The image taker reaches the user's avatar through the avatar model: rebuilt from the saved profile by its
// InitAssembleCharacter, and posed by live play of the scenario.
void FillImageTakerSeam() {
    auto& seam = Tavimo::GIF::ImageTaker::avatarSeam();
    seam.recreateUserAvatar = []() -> platform::GameObject* {
        CharacterSpawner::DestroyUser();
        CharacterSpawner* spawner = CharacterSpawner::instance();
        Character* user = spawner ? spawner->CreateUser() : nullptr;
        if (!user) return nullptr;
        if (auto* assembler = user->gameObject()->GetComponent<Tavimo::Characters::InitAssembleCharacter>())
            assembler->StartAssembleSelfCharacter();
        return user->gameObject();
    };
    seam.userAvatar = []() -> platform::GameObject* {
        Character* user = Character::user.get();
        return user ? user->gameObject() : nullptr;
    };
    seam.playLive = [](platform::GameObject& avatar, Tavimo::Resources::Scenario& scenario) {
        Character* c = avatar.GetComponent<Character>();
        CharacterAnimationPlayer* player = c && c->animationPlayer ? c->animationPlayer.get()
                                                                   : avatar.GetComponentInChildren<CharacterAnimationPlayer>(true);
        if (player) player->Play(&scenario);
    };
}

}  // namespace

void Register() {
    Tavimo::Resources::RegisterScenarioTypes();
    Tavimo::GIF::CameraRecorder::Register();
    Tavimo::GIF::ImageTaker::Register();
    Tavimo::GIF::GifGenerator::Register();
    ReplayCamComponent::Register();
    RecordComponent::Register();
    ARReplayCam::Register();
    FilmRePlayCam::Register();
    NewPhotoBgControl::Register();
    NewPhotoCharacterControl::Register();
    NewPhotoComponent::Register();
    NewPhoto::Register();
    EffectController::Register();
    InitPhotoBooCamereRect::Register();
    PhotoBooth::StickerOpreation::Register();
    PhotoBooth::PhotoBoothComponent::Register();
    PhotoBooth::CharacterControl::Register();
    PhotoBooth::StartPhotoBooth::Register();
    PhotoBooth::RenderPhotoBoothTexture::Register();
    PhotoBooth::RenderNeedTexture::Register();
    TavimoFilm::FilmComponent::Register();
    FillImageTakerSeam();
}

}  // namespace MediaBoot

/*
 * Registers the media component types, then fills two sets of function slots: one lets the image
 * taker reach the user's avatar, the other lets the GIF generator reach the movie maker. The
 * lambdas capture nothing and look up the spawner, the user or the maker's MovieGenerator at each
 * call, so they can be stored before any of these exist. A lookup that finds nothing ends in null,
 * false or no action, and the caller has to allow for it.
 */
#include "media/MediaBoot.h"

#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "frame/InitPhotoBooCamereRect.h"
#include "media/ARReplayCam.h"
#include "media/CameraRecorder.h"
#include "media/DoubleGifGenerator.h"
#include "media/DoubleMovieGenerator.h"
#include "media/FilmComponent.h"
#include "media/FilmRePlayCam.h"
#include "media/FilterPresets.h"
#include "media/GifGenerator.h"
#include "media/ImageTaker.h"
#include "media/MeidaTaker.h"
#include "media/MovieGenerator.h"
#include "media/NatCoderControl.h"
#include "media/NewPhoto.h"
#include "media/NewPhotoControls.h"
#include "media/PhotoBoothComponent.h"
#include "media/PhotoTaker.h"
#include "media/RecordComponent.h"
#include "media/RenderNeedTexture.h"
#include "media/ReplayCamComponent.h"
#include "media/Scenario.h"
#include "media/StickerOpreation.h"
#include "media/UTNewPhoto.h"

namespace MediaBoot {

namespace {

using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterAnimationPlayer;
using Tavimo::Characters::CharacterSpawner;

// The image taker reaches the user's avatar through the avatar model: rebuilt from the saved profile by its
// InitAssembleCharacter, and posed by live play of the scenario.
void FillImageTakerSeam() {
    auto& seam = Tavimo::GIF::ImageTaker::avatarSeam();
    // The old avatar goes first, so the new one is built afresh. Null means there is no spawner or
    // it made no user; the old avatar has been given up by then all the same.
    seam.recreateUserAvatar = []() -> platform::GameObject* {
        CharacterSpawner::DestroyUser();
        CharacterSpawner* spawner = CharacterSpawner::instance();
        Character* user = spawner ? spawner->CreateUser() : nullptr;
        if (!user) return nullptr;
        // Assembly is started without a completion callback, so the object goes back to the caller
        // whether or not assembly has finished; MovieGenerator passes a callback because it has to
        // wait. An avatar without an assembler is returned as created.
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
        // The character's own player comes first; the search below the avatar covers both an
        // object without a Character and a Character whose player is not set.
        CharacterAnimationPlayer* player = c && c->animationPlayer ? c->animationPlayer.get()
                                                                   : avatar.GetComponentInChildren<CharacterAnimationPlayer>(true);
        if (player) player->Play(&scenario);
    };
}

// The GIF generator's movie requests go to the MovieGenerator among the maker copy's children.
void FillMovieSeam() {
    using Tavimo::GIF::GifGenerator;
    using Tavimo::GIF::MovieGenerator;
    auto& seam = GifGenerator::movieSeam();
    // The result says only that a MovieGenerator took the request: a busy one also gives true and
    // then answers the given completion with an empty string. False means no maker or no
    // MovieGenerator under it, and the completion is then not called.
    seam.start = [](platform::GameObject* maker, GifGenerator::MovieRequest request, const std::string& path,
                    std::function<void(const std::string&)> done) {
        auto* movie = maker ? maker->GetComponentInChildren<MovieGenerator>(true) : nullptr;
        if (!movie) return false;
        // There is no default, so a new request kind needs its own case here; without one it would
        // return true with nothing started.
        switch (request) {
            case GifGenerator::MovieRequest::Square1_1MP4: movie->Marge1_1MP4FromNative(path, std::move(done)); break;
            case GifGenerator::MovieRequest::Wide16_9MP4: movie->Marge16_9MP4FromNative(path, std::move(done)); break;
            case GifGenerator::MovieRequest::Square1_1GIF: movie->Marge1_1GIFFromNative(path, std::move(done)); break;
        }
        return true;
    };
    // Stopping throws the recording away and calls no completion, so whoever stops must not wait
    // for one.
    seam.stop = [](platform::GameObject* maker) {
        if (auto* movie = maker ? maker->GetComponentInChildren<MovieGenerator>(true) : nullptr) movie->StopMP4Recording();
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
    UTNewPhoto::Register();
    EffectController::Register();
    InitPhotoBooCamereRect::Register();
    PhotoBooth::StickerOpreation::Register();
    PhotoBooth::PhotoBoothComponent::Register();
    PhotoBooth::CharacterControl::Register();
    PhotoBooth::StartPhotoBooth::Register();
    PhotoBooth::RenderPhotoBoothTexture::Register();
    PhotoBooth::RenderNeedTexture::Register();
    TavimoFilm::FilmComponent::Register();
    Tavimo::GIF::NatCoderControl::Register();
    Tavimo::GIF::MovieGenerator::Register();
    Tavimo::GIF::DoubleMovieGenerator::Register();
    Tavimo::GIF::DoubleGifGenerator::Register();
    Tavimo::UI::AR::MeidaTaker::Register();
    Tavimo::UI::AR::PhotoTaker::Register();
    FillImageTakerSeam();
    FillMovieSeam();
}

}  // namespace MediaBoot

/*
 * Makes one movie at a time of the user's avatar playing in a GIF template. A request chooses
 * layout and sizes, a coroutine gets the avatar ready, and HanderAssembleSelfAction loads the
 * template, mounts the avatar in it and starts frame-by-frame play; the player's callbacks then
 * drive RecordMP4End in MovieMaker, which records and finally calls FinishMovie. token_ numbers
 * the requests: a callback carrying an older number belongs to a stopped movie and is ignored.
 * mBMakeMP4Now marks the maker busy from the accepted request until EndRender, which may come
 * before the file is saved.
 */
#include "media/MovieGenerator.h"

#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "media/CameraRecorder.h"
#include "media/GifHost.h"
#include "media/GifTemplates.h"
#include "media/NatCoderControl.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::GIF {

using Characters::Character;
using Characters::CharacterAnimationPlayer;
using Characters::CharacterSpawner;
using platform::GameObject;

GameObject* MovieGenerator::MountedObject() const {
    Character* user = Character::user.get();
    return user ? user->gameObject() : nullptr;
}

void MovieGenerator::Complete(const std::string& result) {
    // The request's own completion wins; a request without one answers the latest completion given
    // to a maker. It is copied before the call, so it may start a new request that replaces
    // result_ while it still runs.
    Result done = result_ ? result_ : mRenderMP4Result;
    if (done) done(result);
}

void MovieGenerator::Marge16_9MP4FromNative(const std::string& path, Result result) { Request(Layout::Wide, path, std::move(result)); }
void MovieGenerator::Marge1_1MP4FromNative(const std::string& path, Result result) { Request(Layout::Square, path, std::move(result)); }
void MovieGenerator::Marge1_1MP4FromNativeNoMask(const std::string& path, Result result) {
    Request(Layout::SquareNoMask, path, std::move(result));
}

void MovieGenerator::Marge1_1GIFFromNative(const std::string& path, Result result) {
    // Set before the request, which reads it to record at 360 x 360; later steps read it for
    // one-time play and a .gif target.
    mBUseForGIF = true;
    if (mWaterMark) mWaterMark->SetActive(false);
    Marge1_1MP4FromNativeNoMask(path, std::move(result));
}

void MovieGenerator::Request(Layout layout, const std::string& path, Result result) {
    const bool wide = layout == Layout::Wide;
    if (result) mRenderMP4Result = result;
    Help::DebugLog(std::string(wide ? "--hello--- Marge16_9MP4FromNative : " : "--hello--- Marge1_1MP4FromNative : ") + path);
    if (mBMakeMP4Now) {
        HomeNative::_margeGifFromNativeError(wide ? "Marge16_9MP4FromNative MP4 Rending now .." : "Marge1_1MP4FromNative MP4 Rending now ..");
        if (result) result("");
        else if (mRenderMP4Result) mRenderMP4Result("");
        return;
    }
    // The old movie is cleared before the new one's state is set: stopping raises token_, drops
    // the busy flag and stops all coroutines, so doing it later would undo this request.
    StopMP4Recording();
    result_ = std::move(result);
    mBMakeMP4Now = true;
    ChooseLayout(wide);
    const bool showMark = !WaterMaskHidden();
    if (wide) {
        if (m16WaterMark) m16WaterMark->SetActive(showMark);
    } else if (mWaterMark) {
        mWaterMark->SetActive(layout == Layout::Square && showMark);
    }
    // Render size is what the movie camera draws, record size what goes to the recording kit: a
    // GIF is drawn at 720 x 720 and recorded at 360 x 360, a wide MP4 is 720 x 1280 in both.
    mRenderWidth = wide ? TEXTURE_WIDTH : 720;
    mRenderHeight = wide ? TEXTURE_HEIGHT : 720;
    mRecordWidth = wide ? 720 : (mBUseForGIF ? 360 : 720);
    mRecordHeight = wide ? 1280 : (mBUseForGIF ? 360 : 720);
    StartCoroutine(myRecordGIF(path, token_));
}

platform::Task MovieGenerator::myRecordGIF(std::string path, int token) {
    unityTestGIFName = path;
    // A setting of 1 asks for a fresh avatar; it goes back to 0 at once, so later movies reuse the
    // avatar made now.
    if (platform::Settings::HasKey(Help::CHARATER_IS_CHANGE) && platform::Settings::GetInt(Help::CHARATER_IS_CHANGE) == 1) {
        if (CharacterSpawner::instance()) CharacterSpawner::DestroyUser();
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    }
    if (Character::user) {
        co_await platform::WaitSeconds(0.1);
        HanderAssembleSelfAction(token);
        co_return;
    }
    CharacterSpawner* spawner = CharacterSpawner::instance();
    Character* user = spawner ? spawner->CreateUser() : nullptr;
    auto* assembler = user ? user->gameObject()->GetComponent<Characters::InitAssembleCharacter>() : nullptr;
    // With no avatar or no assembler there is nothing to wait for; the next step runs its own
    // checks, and a missing avatar ends there in Fail.
    if (!assembler) {
        HanderAssembleSelfAction(token);
        co_return;
    }
    platform::Ref<MovieGenerator> self(this);
    assembler->StartAssembleSelfCharacter([self, token] {
        if (self && self->token_ == token) self->HanderAssembleSelfAction(token);
    });
}

// The take-down comes first, so that the maker is no longer busy when the completion runs and may
// ask for the next movie.
void MovieGenerator::Fail(const std::string& text) {
    EndRender();
    HomeNative::_margeGifFromNativeError(text);
    Complete("");
}

// The first check returns silently because a stop has already cleaned up. The later ones must
// leave through Fail, which frees the maker and answers the requester; a plain return would leave
// it busy, refusing new requests until StopMP4Recording.
void MovieGenerator::HanderAssembleSelfAction(int token) {
    if (token != token_ || !mBMakeMP4Now) return;
    const std::string packPath = HomeNative::_getCurrentGifBundlePath();
    currGifName = LastPathSegment(packPath);
    currSaveGifFolder = HomeNative::_getCurrentRenderGifSaveFolder();
    // Read as the GIF road does; a movie has its own sizes and rate.
    HomeNative::_getCurrentGifFrameRate();
    HomeNative::_getCurrentGifFrameWidth();
    HomeNative::_getCurrentGifFrameHeight();
    if (!PrepareOutputFolder()) {
        Fail("MargeGifFromNative save folder is not valid: " + currSaveGifFolder);
        return;
    }
    auto tpl = LoadGifTemplate(packPath, currGifName);
    if (!tpl) {
        Help::DebugLog("GifGenerator:-------object==null");
        Fail("MargeGifFromNative obj==null");
        return;
    }
    if (mGo) platform::Destroy(mGo.get());
    mGo = platform::Instantiate(tpl.get());
    mRecordingScenario = mGo->GetComponent<Resources::GifScenario>();
    if (!mRecordingScenario) {
        Help::DebugLog("GifGenerator:----------Get scenario failed, asset ID : " + currGifName);
        Fail("MargeGifFromNative mRecordingScenario == null");
        return;
    }
    if (!mRecordingScenario->recordCamera) {
        Help::DebugLog("GifGenerator:----------Get scenario failed, asset ID : " + currGifName);
        Fail("MargeGifFromNative mRecordingScenario.recordCamera == null");
        return;
    }
    if (!mRecordingScenario->recordCamera->gameObject()->GetComponent<CameraRecorder>()) {
        Help::DebugLog("GifGenerator:---------Camera recorder is missing! Scenario : " + currGifName);
        Fail("MargeGifFromNative cameraRecorder == null");
        return;
    }
    Character* user = Character::user.get();
    if (!user) {
        Fail("MargeGifFromNative Character.user==null || !Character.user.gameObject");
        return;
    }
    if (mRecordingScenario->animations.empty() || !mRecordingScenario->animations[0].parent) {
        Fail("MargeGifFromNative mRecordingScenario.animations[0].parent == null");
        return;
    }
    CharacterAnimationPlayer* player = AnimationPlayerOf(user);
    if (!player) {
        Fail("MargeGifFromNative Character.user.animationPlayer == null");
        return;
    }
    mRecordingScenario->recordCamera->usePhysicalProperties = false;
    mGo->transform().SetPosition({0, 0, Z_OSSFET});
    user->gameObject()->SetActive(true);
    user->transform()->SetParent(mRecordingScenario->animations[0].parent.get(), false);
    ShowTemplate(*mGo);
    // Both flags are reset before play starts: the first frame callback begins the recording, and
    // if the clip ends with the second still false, RecordMP4End reports a render error.
    firstFrameSeen_ = false;
    mBStartRecordingVideoNow = false;
    platform::Ref<MovieGenerator> self(this);
    Resources::OnUpdateFrame onFrame = [self, token](bool hasNextFrame) {
        if (self && self->token_ == token) self->RecordMP4End(hasNextFrame);
    };
    if (mBUseForGIF) player->PlayFrameByFrameFor15FPSOneTime(mRecordingScenario.get(), std::move(onFrame), FRAME_RATE);
    else player->PlayFrameByFrameFor15FPS(mRecordingScenario.get(), std::move(onFrame), FRAME_RATE);
}

// Leaves token_ alone, because after a normal end the file may be saved later and its callback
// must still match. Fail can call this before a template or an avatar exists, hence the null
// tests.
void MovieGenerator::EndRender() {
    Help::DebugLog("Stop MP4 recording...");
    mBStartRecordingVideoNow = false;
    mBMakeMP4Now = false;
    Singleton::GetInstance()->mBGIFRenderNow = false;
    if (Character* user = Character::user.get()) {
        // The avatar outlives the movie: out of the template copy before the copy goes.
        if (mGo && user->transform()->IsChildOf(&mGo->transform())) {
            user->transform()->SetParent(nullptr, false);
            user->gameObject()->SetActive(false);
        }
        if (CharacterAnimationPlayer* p = AnimationPlayerOf(user)) p->StopPlayingFrameByFrame();
    }
    // Unhooks the texture while the template's camera still exists.
    ReleaseTemplate();
    if (mGo) {
        mGo->SetActive(false);
        platform::Destroy(mGo.get());
        mGo.reset();
    }
    StopAllCoroutines();
}

void MovieGenerator::FinishMovie() {
    StopController(true);
    EndRender();
}

void MovieGenerator::StopMP4Recording() {
    // Raised first, so a file the kit still delivers for this movie is deleted by the save
    // callback and no completion is called.
    ++token_;
    StopController(false);
    EndRender();
}

void MovieGenerator::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        currGifName = "context_fatherday_002";
        Marge16_9MP4FromNative("context_fatherday_002");
    } else if (Input::GetKeyDown(KeyCode::D)) {
        currGifName = "context_thatsucks_001";
        Marge16_9MP4FromNative("context_thatsucks_001");
    } else if (Input::GetKeyDown(KeyCode::M)) {
        currGifName = "context_lit_001";
        Marge1_1MP4FromNative("context_lit_001");
    }
}

void MovieGenerator::Register() {
    auto b = platform::TypeRegistry::Register<MovieGenerator>("MovieGenerator");
    RegisterFields(b);
    b.Field("m16WaterMark", &MovieGenerator::m16WaterMark).Field("movieAnimation", &MovieGenerator::movieAnimation);
}

}  // namespace Tavimo::GIF

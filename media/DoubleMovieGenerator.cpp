/*
 * Prepares and ends two-avatar movies, while the base class MovieMaker handles the filmed frames
 * between. Request sets the sizes and starts myRecordGIF, which builds the rig;
 * handerAssembleDoubleActionEnd mounts it and starts both players, whose steps go to RecordMP4End.
 * Endings pass through EndRender, and the outcome reaches the requester through Complete. A
 * callback is current if its token equals token_, and mBMakeMP4Now tells whether a movie is in
 * progress.
 */
#include "media/DoubleMovieGenerator.h"

#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "media/GifHost.h"
#include "media/GifTemplates.h"
#include "media/NatCoderControl.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::GIF {

using Characters::AssembleDoubleCharacter;
using Characters::Character;
using Characters::CharacterAnimationPlayer;
using platform::GameObject;

// The request's own callback has priority over the static one. It is called through a local copy
// because DoubleGifGenerator's callback destroys this maker, and a std::function must not be
// destroyed during its own call.
void DoubleMovieGenerator::Complete(const std::string& result) {
    Result done = result_ ? result_ : mRenderMP4Result;
    if (done) done(result);
}

void DoubleMovieGenerator::MargeDouble16_9FromNative(const std::string& otherJson, Result result) {
    Request(true, otherJson, std::move(result));
}
void DoubleMovieGenerator::MargeDouble1_1FromNative(const std::string& otherJson, Result result) {
    Request(false, otherJson, std::move(result));
}
void DoubleMovieGenerator::MargeDouble1_1GIFFromNative(const std::string& otherJson, Result result) {
    // Set before the request is made, because Request reads it to choose the recording size.
    mBUseForGIF = true;
    if (mWaterMark) mWaterMark->SetActive(false);
    MargeDouble1_1FromNative(otherJson, std::move(result));
}

void DoubleMovieGenerator::Request(bool wide, const std::string& otherJson, Result result) {
    // Remembered statically for requests that bring no callback, such as those from the keys in
    // Update.
    if (result) mRenderMP4Result = result;
    HomeNative::_margeDoubleGifFromNativeReceived(HomeNative::_getCurrentGifBundlePath());
    if (mBMakeMP4Now) {
        HomeNative::_margeGifFromNativeError(wide ? "MargeDouble16_9FromNative gif rending now.." : "MargeDouble1_1FromNative gif rending now..");
        // The refusal goes to the new caller's callback and not through Complete, which would end
        // the running movie's request instead.
        if (result) result("");
        else if (mRenderMP4Result) mRenderMP4Result("");
        return;
    }
    // The take-down clears mBMakeMP4Now and raises token_, so the flag is set and the token passed
    // on after it.
    StopMP4Recording();
    result_ = std::move(result);
    mBMakeMP4Now = true;
    ChooseLayout(wide);
    // Rendering size and recording size differ for the GIF: it is rendered at 720 x 720 and
    // recorded at 360 x 360, a quarter of the pixels. For both MP4 kinds the two sizes are equal.
    mRenderWidth = 720;
    mRenderHeight = wide ? 1280 : 720;
    mRecordWidth = wide ? 720 : (mBUseForGIF ? 360 : 720);
    mRecordHeight = wide ? 1280 : (mBUseForGIF ? 360 : 720);
    Help::DebugLog(std::string(wide ? "--hello--- MargeDouble16_9FromNative : " : "--hello--- MargeDouble1_1FromNative : ") + otherJson);
    StartCoroutine(myRecordGIF(otherJson, token_));
}

platform::Task DoubleMovieGenerator::myRecordGIF(std::string otherJson, int token) {
    // Reads the same setting as DoubleGifGenerator and clears it. EndRender sets it again when it
    // destroys the rig, so a rig kept by the other generator is rebuilt after a movie too.
    if (platform::Settings::HasKey(Help::CHARATER_IS_CHANGE) && platform::Settings::GetInt(Help::CHARATER_IS_CHANGE) == 1) {
        if (doubleCharater) platform::Destroy(doubleCharater.get());
        doubleCharater.reset();
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    }
    platform::Ref<DoubleMovieGenerator> self(this);
    auto ready = [self, token] {
        if (self && self->token_ == token) self->handerAssembleDoubleActionEnd(token);
    };
    if (!doubleCharater) {
        if (!doubleCharacterPre) {
            Fail("MargeDoubleGifFromNative doubleCharacterPre == null");
            co_return;
        }
        doubleCharater = platform::Instantiate(doubleCharacterPre.get());
        doubleCharater->SetActive(true);
        assembleDoubleCharacter = doubleCharater->GetComponent<AssembleDoubleCharacter>();
        // Published so that DoubleGifGenerator::StopMP4Recording can destroy the rig without going
        // through this maker.
        Singleton::GetInstance()->mDoubleCharator = doubleCharater;
        if (!assembleDoubleCharacter) {
            Fail("MargeDoubleGifFromNative assembleDoubleCharacter == null");
            co_return;
        }
        assembleDoubleCharacter->initOtherCharacter(otherJson, ready);
    } else {
        doubleCharater->SetActive(true);
        Singleton::GetInstance()->mDoubleCharator = doubleCharater;
        ready();
    }
    co_await platform::WaitFrame();
}

// The order matters: the render is taken down first, and Complete comes last because its callback
// may destroy this maker.
void DoubleMovieGenerator::Fail(const std::string& text) {
    EndRender();
    HomeNative::_margeGifFromNativeError(text);
    Complete("");
}

void DoubleMovieGenerator::handerAssembleDoubleActionEnd(int token) {
    // The token alone is not enough here, since Fail ends a render without raising it; the busy
    // flag catches an assembly that finishes after that.
    if (token != token_ || !mBMakeMP4Now || !doubleCharater) return;
    PairTemplates pair;
    const std::string failure = PreparePairTemplates(*doubleCharater, false, pair);
    // Copied before the failure test so that EndRender, called by Fail, finds the template copies
    // and destroys them.
    currGifName = pair.currGifName;
    selfGifName = pair.selfGifName;
    otherGifName = pair.otherGifName;
    currSaveGifFolder = pair.folder;
    frame_rate = pair.frameRate > 0 ? pair.frameRate : FRAME_RATE;
    texture_width = pair.width;
    texture_height = pair.height;
    selfGo = pair.selfGo;
    otherGo = pair.otherGo;
    // The same object as selfGo under a second name. EndRender destroys it once and resets both
    // references.
    mGo = pair.selfGo;
    mRecordingScenario = pair.self;
    otherRecordinGifScenario = pair.other;
    if (!failure.empty()) {
        Fail(failure);
        return;
    }
    if (!PrepareOutputFolder()) {
        Fail("MargeDoubleGifFromNative save folder is not valid: " + currSaveGifFolder);
        return;
    }
    if (mRecordingScenario->animations.empty() || !mRecordingScenario->animations[0].parent) {
        Fail("MargeDoubleGifFromNative mRecordingScenario.animations[0].parent == null");
        return;
    }
    mSelfCharacter = assembleDoubleCharacter ? AvatarOn(assembleDoubleCharacter->selfObj) : nullptr;
    mOtherCharacter = assembleDoubleCharacter ? AvatarOn(assembleDoubleCharacter->otherObj) : nullptr;
    CharacterAnimationPlayer* selfPlayer = AnimationPlayerOf(mSelfCharacter.get());
    CharacterAnimationPlayer* otherPlayer = AnimationPlayerOf(mOtherCharacter.get());
    if (!selfPlayer || !otherPlayer) {
        Fail("MargeDoubleGifFromNative the pair's avatars are not ready");
        return;
    }
    mRecordingScenario->recordCamera->usePhysicalProperties = false;
    selfGo->transform().SetPosition({0, 0, Z_OSSFET});
    doubleCharater->SetActive(true);
    doubleCharater->transform().SetParent(mRecordingScenario->animations[0].parent.get(), false);
    ShowTemplate(*selfGo);
    // Reset before the players start, so the first step of this movie is not judged by the state
    // of an earlier one.
    firstFrameSeen_ = false;
    mBStartRecordingVideoNow = false;
    platform::Ref<DoubleMovieGenerator> self(this);
    Resources::OnUpdateFrame onFrame = [self, token](bool hasNextFrame) {
        if (self && self->token_ == token) self->RecordMP4End(hasNextFrame);
    };
    // Both avatars must go through the same player variant at the same rate to stay in step. As
    // with the PNG sequence, just the user's player reports steps.
    if (mBUseForGIF) {
        selfPlayer->PlayFrameByFrameFor15FPSOneTime(mRecordingScenario.get(), std::move(onFrame), frame_rate);
        otherPlayer->PlayFrameByFrameFor15FPSOneTime(otherRecordinGifScenario.get(), {}, frame_rate);
    } else {
        selfPlayer->PlayFrameByFrameFor15FPS(mRecordingScenario.get(), std::move(onFrame), frame_rate);
        otherPlayer->PlayFrameByFrameFor15FPS(otherRecordinGifScenario.get(), {}, frame_rate);
    }
}

void DoubleMovieGenerator::ClearDoubleCharater() {
    if (doubleCharater) {
        platform::Destroy(doubleCharater.get());
        doubleCharater.reset();
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
    }
    // Cleared even without a rig, so the singleton never keeps naming one that this maker has
    // given up.
    Singleton::GetInstance()->mDoubleCharator.reset();
}

// Common end of success, failure and cancel. Players stop before their avatars are destroyed, and
// the rig goes before the template copies it may be mounted in. Each reference is tested and then
// reset, so a second call finds nothing to do.
void DoubleMovieGenerator::EndRender() {
    mBStartRecordingVideoNow = false;
    mBMakeMP4Now = false;
    Singleton::GetInstance()->mBGIFRenderNow = false;
    for (Character* c : {mSelfCharacter.get(), mOtherCharacter.get()}) {
        if (CharacterAnimationPlayer* p = AnimationPlayerOf(c)) p->StopPlayingFrameByFrame();
        if (c) platform::Destroy(c->gameObject());
    }
    mSelfCharacter.reset();
    mOtherCharacter.reset();
    ClearDoubleCharater();
    ReleaseTemplate();
    for (auto* copy : {otherGo.get(), selfGo.get()})
        if (copy) platform::Destroy(copy);
    otherGo.reset();
    selfGo.reset();
    mGo.reset();
    StopAllCoroutines();
}

void DoubleMovieGenerator::FinishMovie() {
    Help::DebugLog("Stop MP4 recording...");
    // The argument is the difference from StopMP4Recording: true keeps the recorded movie, false
    // throws it away. The recorder is closed before EndRender removes the objects being filmed.
    StopController(true);
    EndRender();
}

// Makes no Complete call of its own; a caller that interrupts a pending request has to do so, as
// OnApplicationFocus does.
void DoubleMovieGenerator::StopMP4Recording() {
    Help::DebugLog("Stop MP4 recording...");
    ++token_;
    StopController(false);
    EndRender();
}

void DoubleMovieGenerator::StopRecording() {
    ++token_;
    EndRender();
}

void DoubleMovieGenerator::OnApplicationFocus(bool focus) {
    if (focus) return;
    // Read before the stop, which clears the flag; afterwards an idle maker and an interrupted one
    // would look the same.
    const bool busy = mBMakeMP4Now;
    StopMP4Recording();
    // The request is over: its generator must hear so (an empty result), or it would wait for ever.
    if (busy) Complete("");
}

void DoubleMovieGenerator::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyUp(KeyCode::A)) {
        currGifName = "scene_double_blabla_001";
        MargeDouble16_9FromNative("");
    } else if (Input::GetKeyUp(KeyCode::C)) {
        currGifName = "scene_double_blabla_001";
        MargeDouble1_1FromNative("");
    }
}

void DoubleMovieGenerator::Register() {
    auto b = platform::TypeRegistry::Register<DoubleMovieGenerator>("DoubleMovieGenerator");
    // The base class adds its shared fields first; just the rig prefab is added here.
    RegisterFields(b);
    b.Field("doubleCharacterPre", &DoubleMovieGenerator::doubleCharacterPre);
}

}  // namespace Tavimo::GIF

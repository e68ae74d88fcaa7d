/*
 * Films two avatars in a pair of templates into numbered PNG files, and passes movie requests to a
 * maker object created for each movie. A sequence request runs through myRecordGIF, which finds or
 * builds the rig, then handerAssembleDoubleActionEnd, which checks the templates and starts both
 * players, then MySaveCurrentFrame for each step until the last file is written and the host is
 * told the folder. Late callbacks are recognised by comparing their number with token_ or
 * movieToken_, so code that ends a render has to raise the matching counter. StopRecording is the
 * common take-down and must run before a new render sets its busy flag.
 */
#include "media/DoubleGifGenerator.h"

#include <filesystem>

#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "media/CameraRecorder.h"
#include "media/DoubleMovieGenerator.h"
#include "media/GifTemplates.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::GIF {

namespace fs = std::filesystem;
using Characters::AssembleDoubleCharacter;
using Characters::Character;
using Characters::CharacterAnimationPlayer;
using platform::GameObject;
using platform::Log;

// ---- frame sequence

void DoubleGifGenerator::MargeDoubleGifFromNative(const std::string& otherJson) {
    // The receipt goes out before the busy check, so a refused request is acknowledged as well.
    HomeNative::_margeDoubleGifFromNativeReceived(HomeNative::_getCurrentGifBundlePath());
    if (mGifIsGeneratoring) {
        HomeNative::_margeGifFromNativeError("MargeDoubleGifFromNative gif rending now..");
        return;
    }
    // StopRecording clears the busy flag and raises token_. The flag is therefore set, and the
    // token read, after it; in the opposite order the new render would count as idle and its own
    // callbacks would be dropped as stale.
    StopRecording();
    mGifIsGeneratoring = true;
    Help::DebugLog("DoubleGifGenerator:---------Start to record gifs..." + otherJson);
    StartCoroutine(myRecordGIF(otherJson, token_));
}

// The arguments are taken by value because the coroutine can outlive the call that started it. A
// new rig calls ready when its assembly ends and a kept one calls it at once, so both paths meet
// in handerAssembleDoubleActionEnd.
platform::Task DoubleGifGenerator::myRecordGIF(std::string otherJson, int token) {
    // The setting is used up here: a 1 drops the kept rig and is written back as 0, so the rig
    // built next can serve the requests after it.
    if (platform::Settings::HasKey(Help::CHARATER_IS_CHANGE) && platform::Settings::GetInt(Help::CHARATER_IS_CHANGE) == 1) {
        ReleaseRig();
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    }
    // A kept rig shows the friend it was built for: another friend's file builds it anew.
    if (doubleCharater && friendPath_ != otherJson) ReleaseRig();
    platform::Ref<DoubleGifGenerator> self(this);
    // Assembly may end after a cancel or after this component is gone. The token is compared
    // before anything is touched: a render started with token 4 is ignored once StopRecording has
    // made it 5.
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
        friendPath_ = otherJson;
        assembleDoubleCharacter = doubleCharater->GetComponent<AssembleDoubleCharacter>();
        if (!assembleDoubleCharacter) {
            Fail("MargeDoubleGifFromNative assembleDoubleCharacter == null");
            co_return;
        }
        assembleDoubleCharacter->initOtherCharacter(otherJson, ready);
    } else {
        doubleCharater->SetActive(true);
        ready();
    }
    co_await platform::WaitFrame();
}

// Destroys the rig and drops each reference into it, avatars included, so that a null
// doubleCharater is the one sign that a rig has to be built. Without a rig it just clears the
// references.
void DoubleGifGenerator::ReleaseRig() {
    if (doubleCharater) platform::Destroy(doubleCharater.get());
    doubleCharater.reset();
    assembleDoubleCharacter.reset();
    mSelfCharacter.reset();
    mOtherCharacter.reset();
    friendPath_.clear();
}

// Ends a failed render: the flags go down before the host hears the error text, and an empty
// _unityReloadData follows in place of a folder. Template copies are left in selfGo and otherGo
// for the next StopRecording to destroy, which is why failures during filming call StopRecording
// first.
void DoubleGifGenerator::Fail(const std::string& text, bool clearsRecording) {
    mGifIsGeneratoring = false;
    if (clearsRecording) mIsRecording = false;
    // The render is over: later callbacks of it must not touch the next one.
    ++token_;
    HomeNative::_margeGifFromNativeError(text);
    HomeNative::_unityReloadData("");
}

// Runs when the rig is complete. It checks everything that can stop the render before the rig is
// moved into the template, so a failure up to that point leaves the rig unmounted and reusable.
void DoubleGifGenerator::handerAssembleDoubleActionEnd(int token) {
    if (token != token_ || !doubleCharater) return;
    PairTemplates pair;
    const std::string failure = PreparePairTemplates(*doubleCharater, mBRenderMP4Now, pair);
    // The results are copied into the members before the failure text is looked at, so that
    // template copies made before a failure are still known to StopRecording.
    currGifName = pair.currGifName;
    selfGifName = pair.selfGifName;
    otherGifName = pair.otherGifName;
    currSaveGifFolder = pair.folder;
    // A template without a usable rate gets the default: 0 or -1 becomes 15, while 24 stays 24.
    frame_rate = pair.frameRate > 0 ? pair.frameRate : FRAME_RATE;
    texture_width = pair.width;
    texture_height = pair.height;
    selfGo = pair.selfGo;
    otherGo = pair.otherGo;
    mRecordingScenario = pair.self;
    otherRecordinGifScenario = pair.other;
    if (!failure.empty()) {
        // The text is compared whole: for this one failure mIsRecording keeps its value, for
        // others it is cleared. Rewording the message where it is produced would change the
        // outcome here.
        Fail(failure, failure != "MargeDoubleGifFromNative selfBundle==null||otherBundle==null");
        return;
    }
    // Both sides must lie in 1 to 4096: 4096 x 450 passes, 4097 x 450 and 0 x 450 do not. The
    // recorder is initialised with these numbers further down.
    if (texture_width <= 0 || texture_height <= 0 || texture_width > kMaxFrameSide || texture_height > kMaxFrameSide) {
        Fail("MargeDoubleGifFromNative frame size is not valid");
        return;
    }
    std::error_code ec;
    if (currSaveGifFolder.empty() || !fs::is_directory(currSaveGifFolder, ec)) {
        Help::DebugLog("DoubleGifGenerator:--------创建Gif文件目录");
        if (!currSaveGifFolder.empty()) fs::create_directories(currSaveGifFolder, ec);
        // The folder is looked up again instead of trusting the return value, because
        // create_directories also returns false when the directory already exists. The error_code
        // forms keep a file system error from throwing.
        if (currSaveGifFolder.empty() || !fs::is_directory(currSaveGifFolder, ec)) {
            Fail("MargeDoubleGifFromNative save folder could not be made: " + currSaveGifFolder);
            return;
        }
    }
    std::string why;
    // Files are numbered from 0, so leftovers would mix with the new set: after 40 old frames, a
    // render of 30 would leave 30.png to 39.png behind as if they belonged to it.
    if (!FrameSetWriter::ClearFrames(currSaveGifFolder, why)) {
        Fail("MargeDoubleGifFromNative old frames could not be removed: " + why);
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

    // The counter names the files, so it goes back to 0 before the first step can arrive.
    mFrameCount = 0;
    frameTimes = {};
    selfGo->transform().SetPosition({0, 0, Z_OSSFET});
    auto* recorder = mRecordingScenario->recordCamera->gameObject()->GetComponent<CameraRecorder>();
    recorder->Init(texture_width, texture_height);
    doubleCharater->SetActive(true);
    doubleCharater->transform().SetParent(mRecordingScenario->animations[0].parent.get(), false);

    platform::Ref<DoubleGifGenerator> self(this);
    // One of the two players reports steps and the other gets an empty callback; with both
    // reporting, each step would be saved twice. The same rate goes to both, which keeps the
    // avatars together.
    selfPlayer->PlayFrameByFrame(mRecordingScenario.get(),
                                 [self, token](bool hasNextFrame) {
                                     if (self) self->MySaveCurrentFrame(token, hasNextFrame);
                                 },
                                 frame_rate);
    otherPlayer->PlayFrameByFrame(otherRecordinGifScenario.get(), {}, frame_rate);
}

// Saves one step. The picture is queued first and counted afterwards, so mFrameCount is both the
// number of frames queued and the name of the next file: 0.png, then 1.png.
void DoubleGifGenerator::MySaveCurrentFrame(int token, bool hasNextFrame) {
    if (token != token_) return;
    // The references can turn null while frames are still arriving, for instance when a scene
    // change destroys the objects, so they are tested on each step.
    if (!mRecordingScenario || !selfGo || !doubleCharater) {
        StopRecording();
        Fail("MargeDoubleGifFromNative the render lost its scenario or avatars");
        return;
    }
    auto* mount = mRecordingScenario->animations[0].parent.get();
    if (!doubleCharater->activeSelf()) {
        doubleCharater->SetActive(true);
        doubleCharater->transform().SetParent(mount, false);
    }
    const std::string file = currSaveGifFolder + "/" + std::to_string(mFrameCount) + ".png";
    auto* recorder = mRecordingScenario->recordCamera ? mRecordingScenario->recordCamera->gameObject()->GetComponent<CameraRecorder>() : nullptr;
    if (!recorder || !frames_.QueueFrame(*recorder, file, frameTimes)) {
        Log::Error("DoubleGifGenerator: frame not captured: " + file);
        StopRecording();
        Fail("MargeDoubleGifFromNative frame could not be saved: " + file);
        return;
    }
    ++mFrameCount;
    // A failed write can show up while later frames are being filmed. Ending here saves filming
    // the rest, and FinishFrames fetches the name of the file and the reason.
    if (frames_.failed()) {
        FinishFrames();
        return;
    }
    // Below this point the last frame has been queued.
    if (hasNextFrame) return;
    // The host reads the folder as soon as it is told: every file must be whole by then.
    if (!FinishFrames()) return;
    // The rig outlives the render: out of the template copy before the copy goes.
    doubleCharater->transform().SetParent(nullptr, false);
    doubleCharater->SetActive(false);
    const std::string folder = currSaveGifFolder;
    StopRecording();
    Help::DebugLog("DoubleGifGenerator-----回传native GIF保存路径");
    HomeNative::_unityReloadData(folder);
    mGifIsGeneratoring = false;
}

// Completes the queued writes. On false the render has already been taken down and the host told,
// so a caller has nothing left to do but return.
bool DoubleGifGenerator::FinishFrames() {
    std::string file, reason;
    if (frames_.Finish(frameTimes, file, reason)) return true;
    Log::Error("DoubleGifGenerator: frame not saved: " + file + ": " + reason);
    StopRecording();
    Fail("MargeDoubleGifFromNative frame could not be saved: " + file);
    return false;
}

// ---- stop

void DoubleGifGenerator::StopRecording() {
    StopMP4Recording();
    Help::DebugLog("Stop recording...");
    ++token_;
    // No file of this render may appear after the stop.
    frames_.Cancel();
    mIsRecording = false;
    mGifIsGeneratoring = false;
    // The players are stopped while the avatars still exist, since the next step may destroy the
    // rig they belong to.
    for (Character* c : {mSelfCharacter.get(), mOtherCharacter.get()})
        if (CharacterAnimationPlayer* p = AnimationPlayerOf(c)) p->StopPlayingFrameByFrame();
    // A rig still mounted in the left copy goes with it; the next render builds it anew.
    if (doubleCharater && selfGo && doubleCharater->transform().IsChildOf(&selfGo->transform())) ReleaseRig();
    for (auto* copy : {otherGo.get(), selfGo.get()})
        if (copy) {
            copy->SetActive(false);
            platform::Destroy(copy);
        }
    otherGo.reset();
    selfGo.reset();
    StopAllCoroutines();
}

// Stops the maker before destroying it, so that its recorder is closed and the unfinished movie
// thrown away. Raising movieToken_ makes a result that still arrives from that maker count for
// nothing.
void DoubleGifGenerator::StopMP4Recording() {
    Help::DebugLog("StopMP4Recording -- 1");
    if (mBRenderMP4Now) {
        Help::DebugLog("StopMP4Recording -- 2");
        if (mMp4Maker) {
            if (auto* maker = mMp4Maker->GetComponentInChildren<DoubleMovieGenerator>(true)) maker->StopMP4Recording();
            platform::Destroy(mMp4Maker.get());
            mMp4Maker.reset();
            Help::DebugLog("StopMP4Recording -- 3");
        }
        ++movieToken_;
    }
    mBRenderMP4Now = false;
    // The movie maker publishes its rig in the singleton. One still there is destroyed even if no
    // movie is marked as running.
    auto& shared = Singleton::GetInstance()->mDoubleCharator;
    if (shared) {
        platform::Destroy(shared.get());
        shared.reset();
    }
}

// Sets the change flag just when a rig was there to drop; with none, the next request builds one
// anyway.
void DoubleGifGenerator::ClearDoubleCharater() {
    if (!doubleCharater) return;
    ReleaseRig();
    platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
}

void DoubleGifGenerator::OnPreLoadScene(const std::string&) {
    mLoadSceneReady = true;
    StopRecording();
}

// Marks the rig as outdated on gaining and on losing focus alike. A running sequence goes on with
// its present rig; the next request picks the flag up.
void DoubleGifGenerator::OnApplicationFocus(bool focus) {
    Help::DebugLog("DoubleGifGenerator::OnApplicationFocus invoked, focus : " + std::string(focus ? "True" : "False"));
    platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
}

void DoubleGifGenerator::OnDestroy() {
    StopRecording();
    Help::DebugLog("DoubleGifGenerator::OnDestroy");
}

// ---- movies

void DoubleGifGenerator::StartMovie(Movie movie, const std::string& otherJson) {
    const bool wide = movie == Movie::Wide16_9MP4;
    Help::DebugLog(std::string(wide ? "--hello--- MargeDouble16_9MP4FromNative : " : "--hello--- MargeDouble1_1MP4FromNative : ") + otherJson);
    // Tested before StopRecording, which would otherwise cancel the running movie and clear the
    // very flag being tested.
    if (mBRenderMP4Now) {
        HomeNative::_margeGifFromNativeError(wide ? "MargeDouble16_9MP4FromNative MP4 Rending now .." : "MargeDouble1_1MP4FromNative MP4 Rending now ..");
        return;
    }
    StopRecording();
    mBRenderMP4Now = true;
    const int token = ++movieToken_;
    if (mp4MakerPrefab) mMp4Maker = platform::Instantiate(mp4MakerPrefab.get());
    auto* maker = mMp4Maker ? mMp4Maker->GetComponentInChildren<DoubleMovieGenerator>(true) : nullptr;
    if (!maker) {
        HomeNative::_margeGifFromNativeError(wide ? "MargeDouble16_9MP4FromNative MovieGenerator is null .."
                                                  : "MargeDouble1_1MP4FromNative MovieGenerator is null ..");
        mBRenderMP4Now = false;
        if (mMp4Maker) platform::Destroy(mMp4Maker.get());
        mMp4Maker.reset();
        return;
    }
    platform::Ref<DoubleGifGenerator> self(this);
    // A result counts while the same movie is still current. With token 1 for a movie and a cancel
    // raising movieToken_ to 2, a late call holding 1 does nothing.
    auto done = [self, token](const std::string& result) {
        if (self && self->mBRenderMP4Now && self->movieToken_ == token) self->MP4RenderEnd(result);
    };
    switch (movie) {
        case Movie::Square1_1MP4: maker->MargeDouble1_1FromNative(otherJson, done); break;
        case Movie::Wide16_9MP4: maker->MargeDouble16_9FromNative(otherJson, done); break;
        case Movie::Square1_1GIF: maker->MargeDouble1_1GIFFromNative(otherJson, done); break;
    }
}

void DoubleGifGenerator::MargeDouble1_1MP4FromNative(const std::string& otherJson) { StartMovie(Movie::Square1_1MP4, otherJson); }
void DoubleGifGenerator::MargeDouble16_9MP4FromNative(const std::string& otherJson) { StartMovie(Movie::Wide16_9MP4, otherJson); }
void DoubleGifGenerator::MargeDouble1_1GIFFromNative(const std::string& otherJson) { StartMovie(Movie::Square1_1GIF, otherJson); }

// Passes the maker's result on, empty for a failed movie, and destroys the maker, so each movie
// starts with a fresh one. The raised token turns a second result from it into a no-op.
void DoubleGifGenerator::MP4RenderEnd(const std::string& result) {
    mBRenderMP4Now = false;
    ++movieToken_;
    HomeNative::_unityReloadData(result);
    if (mMp4Maker) platform::Destroy(mMp4Maker.get());
    mMp4Maker.reset();
}

// ---- developer keys

void DoubleGifGenerator::Update() {
    using platform::Input;
    using platform::KeyCode;
    // The chain sends at most one request per update, and a key pressed during a sequence gets the
    // busy answer like a host message.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        currGifName = "scene_double_kiss_001_prop";
        MargeDoubleGifFromNative("scene_double_kiss_001_prop");
    } else if (Input::GetKeyUp(KeyCode::F)) {
        currGifName = "blabla_001";
        MargeDoubleGifFromNative("");
    } else if (Input::GetKeyUp(KeyCode::A)) {
        currGifName = "scene_double_gunshot_001";
        MargeDoubleGifFromNative("scene_double_gunshot_001");
    }
}

void DoubleGifGenerator::Register() {
    // Members are found through these strings, so renaming one in C++ must leave its string as it
    // is spelled here.
    platform::TypeRegistry::Register<DoubleGifGenerator>("DoubleGifGenerator")
        .Field("doubleCharacterPre", &DoubleGifGenerator::doubleCharacterPre)
        .Field("mp4MakerPrefab", &DoubleGifGenerator::mp4MakerPrefab)
        .Field("profileShowTopBar", &DoubleGifGenerator::profileShowTopBar)
        .Method("MargeDoubleGifFromNative", &DoubleGifGenerator::MargeDoubleGifFromNative)
        .Method("MargeDouble1_1MP4FromNative", &DoubleGifGenerator::MargeDouble1_1MP4FromNative)
        .Method("MargeDouble16_9MP4FromNative", &DoubleGifGenerator::MargeDouble16_9MP4FromNative)
        .Method("MargeDouble1_1GIFFromNative", &DoubleGifGenerator::MargeDouble1_1GIFFromNative)
        .Method("StopRecording", &DoubleGifGenerator::StopRecording)
        .Method("StopMP4Recording", &DoubleGifGenerator::StopMP4Recording)
        .Method("ClearDoubleCharater", &DoubleGifGenerator::ClearDoubleCharater);
}

}  // namespace Tavimo::GIF

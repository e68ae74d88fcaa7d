/*
 * Renders a template together with the user's avatar into numbered PNG frames for the host, and
 * passes movie requests to the hooks in movieSeam(). An accepted request stops what is running,
 * gets an avatar in WithUserAvatar, checks everything and starts playback in
 * HanderAssembleSelfAction, and saves frames in SaveCurrentFrame. The end of a render raises
 * token_, so callbacks carrying an older number do nothing; movies use movieToken_ and
 * mBRenderMP4Now in the same way. While a render plays, the avatar hangs under the template copy
 * mGo, so ReleaseAvatar must run before that copy is destroyed.
 */
#include "media/GifGenerator.h"

#include <algorithm>
#include <filesystem>

#include "assets/ResourceManager.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "media/CameraRecorder.h"
#include "media/GifHost.h"
#include "media/GifTemplates.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Pack.h"
#include "platform/render/PostProcessing.h"

namespace Tavimo::GIF {

namespace fs = std::filesystem;
using Characters::Character;
using Characters::CharacterAnimationPlayer;
using Characters::CharacterSpawner;
using platform::GameObject;
using platform::Log;

namespace {

const std::string kGifBusy = "MargeGifFromNative Gif Rending now ..";
const std::string kMp4Busy = "MargeMP4FromNative Gif Rending now ..";


}  // namespace

GifGenerator::GifGenerator() = default;
GifGenerator::~GifGenerator() = default;

// One set of hooks shared by all generators. Until `start` is set, StartMovie reports an error to
// the host for each request.
GifGenerator::MovieSeam& GifGenerator::movieSeam() {
    static MovieSeam seam;
    return seam;
}

// Setting the flag makes the first render drop an avatar that already exists and build a new one.
void GifGenerator::Start() {
    mGifIsGeneratoring = false;
    platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
}

// ---- requests

bool GifGenerator::RequestRefused() {
    // The movie is tested first, so its text is the one sent if both flags are set. A refusal
    // leaves the running render untouched.
    if (mBRenderMP4Now) {
        HomeNative::_margeGifFromNativeError(kMp4Busy);
        return true;
    }
    if (mGifIsGeneratoring) {
        HomeNative::_margeGifFromNativeError(kGifBusy);
        return true;
    }
    return false;
}

void GifGenerator::MargeGifFromNative(const std::string& path) {
    Help::DebugLog("--hello--- MargeGifFromNative : " + path);
    // Sent before the busy check, so the host gets this receipt for a refused request too.
    HomeNative::_margeGifFromNativeReceived(HomeNative::_getCurrentGifBundlePath());
    if (RequestRefused()) return;
    // Must come before the next two lines: StopRecording clears mGifIsGeneratoring and raises
    // token_, and the coroutine has to carry the new number.
    StopRecording();
    mGifIsGeneratoring = true;
    StartCoroutine(myRecordGIF(path, token_));
}

void GifGenerator::MargePngFromNative(const std::string& path) {
    Help::DebugLog("--hello--- MargePngFromNative : " + path);
    HomeNative::_margeGifFromNativeReceived(HomeNative::_getCurrentGifBundlePath());
    if (RequestRefused()) return;
    StopRecording();
    // A path containing "head_pose" gets a fresh avatar. The reference is reset at once, so
    // myRecordPng sees no avatar and takes the branch that creates one.
    if (path.find("head_pose") != std::string::npos && Character::user) {
        platform::Destroy(Character::user->gameObject());
        Character::user.reset();
    }
    mGifIsGeneratoring = true;
    StartCoroutine(myRecordPng(path, token_));
}

void GifGenerator::ApplyCharacterIsChange() {
    // A one-time request: the avatar is destroyed and the flag set back to 0, so the following
    // renders reuse the new avatar until the flag is set again.
    if (platform::Settings::HasKey(Help::CHARATER_IS_CHANGE) && platform::Settings::GetInt(Help::CHARATER_IS_CHANGE) == 1) {
        CharacterSpawner::DestroyUser();
        platform::Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    }
}

// `path` is taken by value because the coroutine can outlive the caller's string. It is only noted
// and logged here; the pack to load comes from the host in HanderAssembleSelfAction.
platform::Task GifGenerator::myRecordGIF(std::string path, int token) {
    unityTestGIFName = path;
    Help::DebugLog("GifGenerator::myRecordGIF " + path);
    ApplyCharacterIsChange();
    WithUserAvatar(Render::Sequence, token);
    // Without this line the function would not be a coroutine and would have no Task to return.
    co_await platform::WaitFrame();
}

platform::Task GifGenerator::myRecordPng(std::string path, int token) {
    unityTestGIFName = path;
    ApplyCharacterIsChange();
    // An avatar that is already there is used at once. Otherwise creation waits 0.2 seconds, and a
    // StopRecording in that time ends the coroutine.
    if (Character::user) {
        HanderAssembleSelfAction(Render::Still, token);
        co_return;
    }
    co_await platform::WaitSeconds(0.2);
    Help::DebugLog("888999=创建人物");
    WithUserAvatar(Render::Still, token);
}

// All three kinds of render pass through here. An existing avatar goes straight to the
// preparation; a new one is assembled first, and the preparation follows from the assembler's
// callback.
void GifGenerator::WithUserAvatar(Render kind, int token) {
    if (Character::user) {
        HanderAssembleSelfAction(kind, token);
        return;
    }
    CharacterSpawner* spawner = CharacterSpawner::instance();
    Character* user = spawner ? spawner->CreateUser() : nullptr;
    auto* assembler = user ? user->gameObject()->GetComponent<Characters::InitAssembleCharacter>() : nullptr;
    if (!assembler) {
        // No avatar to assemble: the checks of the preparation report it (or render the bare template).
        if (user) Log::Warning("GifGenerator: the user's avatar has no InitAssembleCharacter");
        HanderAssembleSelfAction(kind, token);
        return;
    }
    // Assembly can finish after the generator is gone or after another render has begun; the
    // reference and the token rule out both.
    platform::Ref<GifGenerator> self(this);
    assembler->StartAssembleSelfCharacter([self, kind, token] {
        if (self && self->token_ == token) self->HanderAssembleSelfAction(kind, token);
    });
}

// ---- preparation

void GifGenerator::Fail(const std::string& text, bool reloadFirst, bool clearsRecording) {
    // The common end of a render that cannot go on. It resets the state and sends the host two
    // messages, whose order `reloadFirst` chooses. It does not touch the frame queue, so callers
    // that may have frames queued call StopRecording first.
    mGifIsGeneratoring = false;
    isCreatPng = false;
    if (clearsRecording) mIsRecording = false;
    // The render is over: later callbacks of it must not touch the next one.
    ++token_;
    ReleaseAvatar();
    if (mGo) {
        mGo->SetActive(false);
        platform::Destroy(mGo.get());
        mGo.reset();
    }
    if (reloadFirst) {
        HomeNative::_unityReloadData("");
        HomeNative::_margeGifFromNativeError(text);
    } else {
        HomeNative::_margeGifFromNativeError(text);
        HomeNative::_unityReloadData("");
    }
}

// Runs every check before playback starts; a failed one goes through Fail and returns. Settings
// and folder come first, then the template, its scenario, camera and recorder, and last the avatar
// with its player.
void GifGenerator::HanderAssembleSelfAction(Render kind, int token) {
    if (token != token_) return;
    const std::string packPath = HomeNative::_getCurrentGifBundlePath();
    // For a developer still, mGo was already set by myRecordDevPng, so no template is loaded here.
    platform::Ref<GameObject> devCopy = kind == Render::DevStill ? mGo : platform::Ref<GameObject>();
    if (kind == Render::DevStill) {
        // The parts are joined without a separator, so the host's folder text has to end in one:
        // "out/" with base_mad_003 gives "out/gif/base_mad_003".
        currSaveGifFolder = HomeNative::_getCurrentRenderGifSaveFolder() + "gif/" + pngBundleName;
    } else {
        // The template asked for inside the pack has the name of the last segment of the pack's
        // own path.
        currGifName = LastPathSegment(packPath);
        currSaveGifFolder = HomeNative::_getCurrentRenderGifSaveFolder();
    }
    const std::string rateText = HomeNative::_getCurrentGifFrameRate();
    const int rate = ParseWholeNumber(rateText);
    // A rate of 0 or less falls back to FRAME_RATE. The sizes below have no fallback: each side
    // must lie between 1 and kMaxFrameSide, or the render ends.
    frameRate_ = rate > 0 ? rate : FRAME_RATE;
    const int width = ParseWholeNumber(HomeNative::_getCurrentGifFrameWidth());
    const int height = ParseWholeNumber(HomeNative::_getCurrentGifFrameHeight());
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        Fail("MargeGifFromNative frame size is not valid", false);
        return;
    }
    if (!fs::is_directory(currSaveGifFolder)) {
        Help::DebugLog("GifGenerator:--------创建Gif文件目录");
        std::error_code ec;
        fs::create_directories(currSaveGifFolder, ec);
        // The folder is looked at again after the call, so the render goes on only if it really
        // exists.
        if (ec || !fs::is_directory(currSaveGifFolder)) {
            Fail("MargeGifFromNative save folder could not be made: " + currSaveGifFolder, false);
            return;
        }
    }
    // A shorter render must not leave frames of an earlier one behind.
    std::string why;
    // A developer still is exempt: it writes the single file 0.png into a folder named after its
    // template.
    if (kind != Render::DevStill && !FrameSetWriter::ClearFrames(currSaveGifFolder, why)) {
        Fail("MargeGifFromNative old frames could not be removed: " + why, false);
        return;
    }

    std::string templateName;
    if (kind == Render::DevStill) {
        templateName = pngBundleName;
        // The copy can be gone by now, because waiting for the avatar and its assembly took time.
        if (!devCopy) {
            Fail("MargeGifFromNative obj==null", false, false);
            return;
        }
    } else {
        templateName = currGifName;
        std::shared_ptr<GameObject> tpl;
        if (auto* rm = QFrame::ResourceManager::instance()) {
            // A load that throws is logged and leaves `tpl` null, so it ends in the same failure
            // as a template that was not found.
            try {
                tpl = rm->LoadAsset<GameObject>(packPath, currGifName);
            } catch (const std::exception& e) {
                Log::Error(std::string("GifGenerator: ") + e.what());
            }
        }
        if (!tpl) {
            Log::Error("GifGenerator:-------object==null");
            Fail("MargeGifFromNative obj==null", false, false);
            return;
        }
        if (mGo) platform::Destroy(mGo.get());
        mGo = platform::Instantiate(tpl.get());
    }
    mRecordingScenario = mGo ? mGo->GetComponent<Resources::GifScenario>() : nullptr;
    if (!mRecordingScenario) {
        Help::DebugLog("GifGenerator:----------Get scenario failed, asset ID : " + templateName);
        Fail("MargeGifFromNative mRecordingScenario == null", true);
        return;
    }
    if (!mRecordingScenario->recordCamera) {
        Help::DebugLog("GifGenerator:----------Get scenario failed, asset ID : " + templateName);
        Fail("MargeGifFromNative mRecordingScenario.recordCamera == null", true);
        return;
    }
    platform::Camera* camera = mRecordingScenario->recordCamera.get();
    // The recorder has to sit on the same object as the scenario's record camera; SaveCurrentFrame
    // looks it up there again for each frame it saves.
    auto* recorder = camera->gameObject()->GetComponent<CameraRecorder>();
    if (!recorder) {
        Help::DebugLog("GifGenerator:---------Camera recorder is missing! Scenario : " + templateName);
        Fail("MargeGifFromNative cameraRecorder == null", false);
        return;
    }
    Character* user = Character::user.get();
    if (!user) {
        Fail("MargeGifFromNative Character.user==null || !Character.user.gameObject", false);
        return;
    }
    camera->usePhysicalProperties = false;
    if (CutPlane) platform::Instantiate(CutPlane.get(), camera->transform(), false);
    // Stills are rendered without post-processing, and so are templates whose name contains
    // "avatar_gallery".
    if (kind != Render::Still && currGifName.find("avatar_gallery") == std::string::npos) {
        auto* post = camera->gameObject()->AddComponent<platform::PostProcessingBehaviour>();
        post->profile = platform::Resources::Load<platform::PostProcessingProfile>("StickerProcessingProfile");
    }
    // SaveCurrentFrame uses animations[0] without testing the list, so an empty one has to be
    // stopped here.
    if (mRecordingScenario->animations.empty() || !mRecordingScenario->animations[0].parent) {
        Fail("MargeGifFromNative mRecordingScenario.animations[0].parent == null", false);
        return;
    }
    CharacterAnimationPlayer* player = AnimationPlayerOf(user);
    if (!player) {
        Fail("MargeGifFromNative Character.user.animationPlayer == null", false);
        return;
    }

    // Restarted for each render, so its files begin at 0.png and its times are not added to those
    // of the last one.
    mFrameCount = 0;
    frameTimes = {};
    // Host renders move their copy by Z_OSSFET; a developer copy keeps the position it was made
    // with.
    if (kind != Render::DevStill) mGo->transform().SetPosition({0, 0, Z_OSSFET});
    recorder->Init(width, height);
    // The avatar may still be switched off from the last ReleaseAvatar.
    user->gameObject()->SetActive(true);
    user->transform()->SetParent(mRecordingScenario->animations[0].parent.get(), false);
    if (kind != Render::Still) user->transform()->SetLocalScale({1, 1, 1});

    platform::Ref<GifGenerator> self(this);
    // The player gives only `hasNextFrame`; the kind and token are bound here so each frame can be
    // matched to its render.
    Resources::OnUpdateFrame onFrame = [self, kind, token](bool hasNextFrame) {
        if (self) self->SaveCurrentFrame(kind, token, hasNextFrame);
    };
    switch (kind) {
        case Render::Sequence: player->PlayFrameByFrame(mRecordingScenario.get(), std::move(onFrame), frameRate_); break;
        case Render::Still: player->PlayFrame(mRecordingScenario.get(), std::move(onFrame), frameRate_); break;
        case Render::DevStill: player->PlayOneFrame(mRecordingScenario.get(), std::move(onFrame), frameRate_); break;
    }
}

// ---- frames

void GifGenerator::SaveCurrentFrame(Render kind, int token, bool hasNextFrame) {
    // A frame of a render that has ended is dropped before it can touch the folder or the copy of
    // the next one.
    if (token != token_) return;
    Character* user = Character::user.get();
    if (!mRecordingScenario || !mGo || !user) {
        // StopRecording comes first because it cancels the queued frames, which Fail does not do.
        StopRecording();
        Fail("MargeGifFromNative the render lost its scenario or avatar", false);
        return;
    }
    auto& slot = mRecordingScenario->animations[0];
    // An avatar switched off between two frames is switched on and put back in its slot, or the
    // frame would show the template without it.
    if (!user->gameObject()->activeSelf()) {
        user->gameObject()->SetActive(true);
        user->transform()->SetParent(slot.parent.get(), false);
    }
    // Sequence and Still save a file at every callback. DevStill lets the earlier callbacks pass
    // and saves at the last one.
    const bool writes = kind != Render::DevStill || !hasNextFrame;
    if (writes) {
        auto* recorder = mRecordingScenario->recordCamera ? mRecordingScenario->recordCamera->gameObject()->GetComponent<CameraRecorder>() : nullptr;
        // The third saved frame of a sequence finds mFrameCount at 2 and becomes <folder>/2.png.
        const std::string file = currSaveGifFolder + "/" + (kind == Render::DevStill ? std::string("0") : std::to_string(mFrameCount)) + ".png";
        if (!recorder || !frames_.QueueFrame(*recorder, file, frameTimes)) {
            Log::Error("GifGenerator: frame not captured: " + file);
            StopRecording();
            Fail("MargeGifFromNative frame could not be saved: " + file, false);
            return;
        }
        // Raised only after the frame is queued, so the numbers have no gaps.
        ++mFrameCount;
    }
    // A frame that could not be written ends the render now, not at its last frame.
    if (frames_.failed()) {
        FinishFrames();
        return;
    }
    if (hasNextFrame) return;
    // The host reads the folder as soon as it is told: every file must be whole by then.
    if (!FinishFrames()) return;

    // Must come before the copy is destroyed, or the avatar would go with it as its child.
    ReleaseAvatar();
    const std::string folder = currSaveGifFolder;
    if (kind == Render::DevStill) {
        // The developer queue goes on with its next template; only this still's copy and stepping end.
        if (mGo) platform::Destroy(mGo.get());
        mGo.reset();
        if (CharacterAnimationPlayer* p = AnimationPlayerOf(user)) p->StopPlayingFrameByFrame();
        // Raised by hand because StopRecording is not used on this path: it would empty devQueue_
        // and end the checkQueue coroutine. Clearing isCreatPng is what lets checkQueue take the
        // next template.
        ++token_;
        isCreatPng = false;
        HomeNative::_unityReloadData(folder);
        return;
    }
    // The queue is already finished, so the cancel inside finds no frames to drop and the saved
    // files stay.
    StopRecording();
    Help::DebugLog("GifGenerator:-----回传native GIF保存路径");
    HomeNative::_unityReloadData(folder);
    mGifIsGeneratoring = false;
}

void GifGenerator::ReleaseAvatar() {
    Character* user = Character::user.get();
    if (!user || !mGo) return;
    // An avatar that is not under the template copy is left as it is. One that is under it is
    // taken out and switched off, so it does not stand loose in the scene until the next render
    // switches it on.
    if (!user->transform()->IsChildOf(&mGo->transform())) return;
    user->transform()->SetParent(nullptr, false);
    user->gameObject()->SetActive(false);
}

// On false the render has already been stopped and the host told, so a caller has nothing left to
// do but return.
bool GifGenerator::FinishFrames() {
    std::string file, reason;
    if (frames_.Finish(frameTimes, file, reason)) return true;
    Log::Error("GifGenerator: frame not saved: " + file + ": " + reason);
    StopRecording();
    Fail("MargeGifFromNative frame could not be saved: " + file, false);
    return false;
}

// ---- stop

void GifGenerator::StopRecording() {
    Help::DebugLog("Stop recording...");
    // Raised before the cleanup, so a callback that arrives while things are taken down is already
    // out of date. The method can be called with nothing running, as the requests do before they
    // start.
    ++token_;
    // No file of this render may appear after the stop.
    frames_.Cancel();
    // The avatar outlives every render: take it out before its template copy goes.
    ReleaseAvatar();
    if (mGo) {
        mGo->SetActive(false);
        platform::Destroy(mGo.get());
        mGo.reset();
    }
    StopMP4Recording();
    mGifIsGeneratoring = false;
    isCreatPng = false;
    // Templates still waiting are dropped, so a stop ends the whole developer run and not just its
    // current still.
    devQueue_.clear();
    if (Character* user = Character::user.get())
        if (CharacterAnimationPlayer* p = AnimationPlayerOf(user)) p->StopPlayingFrameByFrame();
    StopAllCoroutines();
    // Assets are reference counted: the copy's last references went with it.
}

void GifGenerator::StopMP4Recording() {
    // The maker is told to stop before it is destroyed, since the hook receives a pointer to it.
    if (mBRenderMP4Now && mMp4Maker) {
        if (movieSeam().stop) movieSeam().stop(mMp4Maker.get());
        platform::Destroy(mMp4Maker.get());
        mMp4Maker.reset();
    }
    // A late result of the stopped movie no longer matches the number and is ignored, so the host
    // gets no result for it.
    if (mBRenderMP4Now) ++movieToken_;
    mBRenderMP4Now = false;
}

void GifGenerator::OnPreLoadScene(const std::string&) {
    mLoadSceneReady = true;
    // The avatar is taken out of the template copy and all rendering ends before the scene
    // changes.
    StopRecording();
}

void GifGenerator::changeUser() {
    if (Character::user) {
        Help::DebugLog("GifGenerator::changeUser destroy the user's avatar");
        CharacterSpawner::DestroyUser();
    }
}

void GifGenerator::OnFocusChanged(bool focus) {
    Help::DebugLog("GifGenerator::OnFocusChanged invoked, focus : " + std::string(focus ? "True" : "False"));
}

// ---- movies

void GifGenerator::StartMovie(MovieRequest request, const std::string& path, const std::string& nullText) {
    // Also ends a running GIF or PNG render, without asking. It has to come before the flag is
    // set, because StopMP4Recording clears that flag.
    StopRecording();
    mBRenderMP4Now = true;
    const int token = ++movieToken_;
    // Without a prefab the maker stays null, and the start hook is still called with that null.
    if (mp4MakerPrefab) mMp4Maker = platform::Instantiate(mp4MakerPrefab.get());
    platform::Ref<GifGenerator> self(this);
    // The result counts only while this same movie is running: the generator must exist, the flag
    // must be set and the number must match.
    auto done = [self, token](const std::string& result) {
        if (self && self->mBRenderMP4Now && self->movieToken_ == token) self->MP4RenderEnd(result);
    };
    auto& seam = movieSeam();
    // The flag and number are set before this call, so a hook that calls `done` before it returns
    // is still accepted. If the hook is missing or refuses, the host gets `nullText` and the maker
    // is removed.
    if (!seam.start || !seam.start(mMp4Maker.get(), request, path, done)) {
        HomeNative::_margeGifFromNativeError(nullText);
        mBRenderMP4Now = false;
        if (mMp4Maker) platform::Destroy(mMp4Maker.get());
        mMp4Maker.reset();
    }
}

void GifGenerator::Marge1_1MP4FromNative(const std::string& path) {
    Help::DebugLog("Marge1_1MP4FromNative == start");
    // Only a running movie refuses the request; a GIF or PNG render in progress is stopped by
    // StartMovie instead.
    if (mBRenderMP4Now) {
        HomeNative::_margeGifFromNativeError("MargeMP4FromNative MP4 Rending now ..");
        return;
    }
    StartMovie(MovieRequest::Square1_1MP4, path, "MargeMP4FromNative MovieGenerator is null ..");
}

void GifGenerator::Marge16_9MP4FromNative(const std::string& path) {
    Help::DebugLog("Marge16_9MP4FromNative == start");
    if (mBRenderMP4Now) {
        HomeNative::_margeGifFromNativeError("Marge16_9MP4FromNative MP4 Rending now ..");
        return;
    }
    StartMovie(MovieRequest::Wide16_9MP4, path, "Marge16_9MP4FromNative MovieGenerator is null ..");
}

void GifGenerator::Marge1_1GIFFromNative(const std::string& path) {
    Help::DebugLog("Marge1_1GIFFromNative == start");
    if (mBRenderMP4Now) {
        // A GIF request during a movie ends both.
        HomeNative::_margeGifFromNativeError("Marge1_1GIFFromNative Rending now ..");
        StopRecording();
        mBRenderMP4Now = false;
        return;
    }
    StartMovie(MovieRequest::Square1_1GIF, path, "Marge1_1GIFFromNative MovieGenerator is null ..");
}

void GifGenerator::MP4RenderEnd(const std::string& result) {
    // The flag and number change before the host is told, so a second `done` from the same movie
    // has no effect.
    mBRenderMP4Now = false;
    ++movieToken_;
    HomeNative::_unityReloadData(result);
    if (mMp4Maker) platform::Destroy(mMp4Maker.get());
    mMp4Maker.reset();
}

// ---- developer tool: the first frame of every template of the pack

void GifGenerator::creatAnimationPng(const std::string&) {
    // Empties devQueue_ as well, so templates of an earlier run are not mixed with those of this
    // pack.
    StopRecording();
    mGifIsGeneratoring = true;
    const std::string packPath = HomeNative::_getCurrentGifBundlePath();
    std::string why;
    auto pack = platform::AssetPack::OpenFile(packPath, &why);
    if (pack) {
        // Entries of other kinds and templates that do not load are skipped. If the pack cannot be
        // opened the queue stays empty, and checkQueue ends at once and clears the busy flag.
        for (const auto& entry : pack->entries()) {
            if (entry.kind != platform::AssetKind::GameObject) continue;
            if (auto tpl = pack->LoadTemplate(entry.name)) devQueue_.push_back(tpl);
        }
    } else {
        Log::Error("GifGenerator::creatAnimationPng " + why);
    }
    Help::DebugLog("GifGenerator::creatAnimationPng templates : " + std::to_string(devQueue_.size()));
    StartCoroutine(checkQueue());
}

platform::Task GifGenerator::checkQueue() {
    devStart_ = std::chrono::steady_clock::now();
    while (!devQueue_.empty()) {
        // isCreatPng lets one still run at a time. With three templates the first starts at once,
        // and each later one starts in a frame after the one before has cleared the flag, whether
        // it was saved or ended in Fail.
        if (!isCreatPng) {
            isCreatPng = true;
            // This pointer keeps the template alive after its entry leaves the queue.
            std::shared_ptr<GameObject> tpl = devQueue_.front();
            devQueue_.pop_front();
            pngBundleName = tpl->name();
            platform::Ref<GameObject> copy = platform::Instantiate(tpl.get());
            // token_ is read anew for each still, because the end of the previous one raised it.
            StartCoroutine(myRecordDevPng(copy, pngBundleName, token_));
        }
        co_await platform::WaitFrame();
    }
    // The loop ends when the last template is taken, not when it is done; this wait keeps the busy
    // flag and the measured time running until then.
    platform::WaitUntil idle([this] { return !isCreatPng; });
    co_await idle;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - devStart_).count();
    Help::DebugLog("渲染单帧总共花费" + std::to_string(ms) + "ms.");
    mGifIsGeneratoring = false;
}

platform::Task GifGenerator::myRecordDevPng(platform::Ref<GameObject> copy, std::string name, int token) {
    unityTestGIFName = name;
    // From here the copy belongs to the render: HanderAssembleSelfAction picks it up from mGo, and
    // Fail and StopRecording destroy it through mGo.
    mGo = copy;
    ApplyCharacterIsChange();
    if (!Character::user) co_await platform::WaitSeconds(0.2);
    // The render may have been ended during the wait, and then no avatar should be created for it.
    if (token != token_) co_return;
    WithUserAvatar(Render::DevStill, token);
}

// ---- developer keys

void GifGenerator::Update() {
    using platform::Input;
    using platform::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // For the GIF and PNG keys this name is replaced during the preparation by the one from
        // the host's pack path, so the pack the host names decides what is rendered.
        currGifName = "move_christmas_006";
        MargeGifFromNative("move_christmas_006");
    } else if (Input::GetKeyDown(KeyCode::Q)) {
        currGifName = "move_christmas_006";
        Marge1_1MP4FromNative("move_christmas_006");
    } else if (Input::GetKeyDown(KeyCode::W)) {
        currGifName = "base_mad_003";
        MargeGifFromNative("base_mad_003");
    } else if (Input::GetKeyDown(KeyCode::E)) {
        currGifName = "text_sorry_001";
        MargePngFromNative("text_sorry_001");
    } else if (Input::GetKeyDown(KeyCode::Space)) {
        creatAnimationPng("");
    }
}

void GifGenerator::Register() {
    platform::TypeRegistry::Register<GifGenerator>("GifGenerator")
        .Field("permanent", &GifGenerator::permanent)
        .Field("testGif", &GifGenerator::testGif)
        .Field("mp4MakerPrefab", &GifGenerator::mp4MakerPrefab)
        .Field("CutPlane", &GifGenerator::CutPlane)
        .Method("MargeGifFromNative", &GifGenerator::MargeGifFromNative)
        .Method("MargePngFromNative", &GifGenerator::MargePngFromNative)
        .Method("Marge1_1MP4FromNative", &GifGenerator::Marge1_1MP4FromNative)
        .Method("Marge16_9MP4FromNative", &GifGenerator::Marge16_9MP4FromNative)
        .Method("Marge1_1GIFFromNative", &GifGenerator::Marge1_1GIFFromNative)
        .Method("creatAnimationPng", &GifGenerator::creatAnimationPng)
        .Method("StopRecording", &GifGenerator::StopRecording)
        .Method("StopMP4Recording", &GifGenerator::StopMP4Recording)
        .Method("changeUser", &GifGenerator::changeUser);
}

}  // namespace Tavimo::GIF

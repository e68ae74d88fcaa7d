/*
 * Holds the recording steps of a movie maker: it shows the template in a layout through a texture,
 * starts the recording kit on the first animation frame, ends it after the last one and copies the
 * finished file to the host's folder. A derived maker sets sizes and layout, calls
 * PrepareOutputFolder and ShowTemplate, then passes the player's frame callbacks to RecordMP4End.
 * While recording, the engine's fixed step is one video frame long; ReleaseTemplate gives the old
 * step back.
 */
#include "media/MovieMaker.h"

#include <filesystem>

#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "media/NatCoderControl.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace Tavimo::GIF {

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Log;

void MovieMaker::Awake() {
    // Until a recording gives it its target the maker's camera draws into a small texture of its own: it
    // films the maker's canvas only, never onto the screen.
    if (movieCamera && !movieCamera->targetTexture) movieCamera->targetTexture = std::make_shared<platform::RenderTexture>(2, 2, 0);
}

void MovieMaker::LateUpdate() {
    // After the animation update: the texture shows this frame's pose when the kit films the layout.
    if (platform::Camera* cam = templateCamera_.get(); cam && templateTexture_ && cam->targetTexture == templateTexture_) cam->Render();
}

void MovieMaker::OnDestroy() {
    ReleaseTemplate();
    RestoreEngineStep();
}

void MovieMaker::PaceEngineToVideo() {
    // Zero means the step is not changed, so a second call cannot save the video step as the
    // engine's own. At 15 frames a second the step becomes about 0.067 s.
    if (engineStep_ == 0) engineStep_ = platform::Engine::fixedDeltaTime();
    platform::Engine::SetFixedDeltaTime(1.0 / FRAME_RATE);
}

void MovieMaker::RestoreEngineStep() {
    if (engineStep_ == 0) return;
    platform::Engine::SetFixedDeltaTime(engineStep_);
    engineStep_ = 0;
}

bool MovieMaker::WaterMaskHidden() { return HomeNative::_getWaterMaskStatus() == "1"; }

void MovieMaker::ChooseLayout(bool wide) {
    mRender16_9Now = wide;
    if (mObject16_9) mObject16_9->SetActive(wide);
    if (mObject1_1) mObject1_1->SetActive(!wide);
}

void MovieMaker::ShowTemplate(GameObject& copy) {
    // Lets go of the previous template's texture and camera first, since the fields hold one of
    // each.
    ReleaseTemplate();
    templateTexture_ = std::make_shared<platform::RenderTexture>(kTemplateSide, kTemplateSide, 24);
    auto* cam = copy.GetComponentInChildren<platform::Camera>(true);
    if (cam) {
        cam->targetTexture = templateTexture_;
        cam->backgroundColor = {1, 1, 1, 1};
        templateCamera_ = cam;
    } else {
        Log::Error(typeName() + ": the template has no camera; the layout shows nothing");
    }
    // The layout flag picks the image, so ChooseLayout must run before this.
    platform::ui::RawImage* image = (mRender16_9Now ? movieImage16_9 : movieImage1_1).get();
    if (image) image->renderTexture = templateTexture_;
}

void MovieMaker::ReleaseTemplate() {
    // The stepping is over whenever the template goes.
    RestoreEngineStep();
    for (platform::ui::RawImage* image : {movieImage1_1.get(), movieImage16_9.get()})
        if (image && templateTexture_ && image->renderTexture == templateTexture_) image->renderTexture.reset();
    // Cleared only while it still holds the template texture, so a target set by other code stays.
    if (platform::Camera* cam = templateCamera_.get(); cam && cam->targetTexture == templateTexture_) cam->targetTexture.reset();
    templateCamera_.reset();
    templateTexture_.reset();
}

bool MovieMaker::PrepareOutputFolder() {
    const std::string& folder = currSaveGifFolder;
    if (folder.empty() || folder.front() != '/') {
        Log::Error("host call _getCurrentRenderGifSaveFolder answered '" + folder + "'; folder refused");
        return false;
    }
    // A kit GIF's "folder" may name the GIF file itself: then its folder is the one to make.
    const bool namesFile = mBUseForGIF && folder.find(".gif") != std::string::npos;
    // With the GIF flag, /a/b/x.gif makes /a/b; otherwise the path is itself the folder.
    // TargetPath uses the same .gif test, and the two must agree.
    const fs::path dir = namesFile ? fs::path(folder).parent_path() : fs::path(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
    // Asks the disk again instead of reading ec, so a folder made meanwhile by something else
    // counts as success.
    if (!fs::is_directory(dir, ec)) {
        Log::Error(typeName() + ": the output folder could not be made: " + dir.string());
        return false;
    }
    return true;
}

// /a/b gives /a/b/share.mp4, or /a/b/share.gif for a GIF; /a/b/x.gif with the GIF flag is used as
// it stands.
std::string MovieMaker::TargetPath() const {
    if (!mBUseForGIF) return currSaveGifFolder + "/share.mp4";
    return currSaveGifFolder.find(".gif") != std::string::npos ? currSaveGifFolder : currSaveGifFolder + "/share.gif";
}

void MovieMaker::StopController(bool keepFile) {
    NatCoderControl* control = natCoderControl.get();
    if (!control) return;
    // Discarding is passed on even when no recording runs; finishing needs a running one and must
    // call the stop that matches its start.
    if (!keepFile) {
        control->DiscardRecording();
        return;
    }
    if (!control->Isrecord()) return;
    if (mBUseForGIF) control->StopGifRecoder();
    else control->StopMp4Recoder();
}

void MovieMaker::RecordMP4End(bool hasNextFrame) {
    Help::DebugLog(std::string("--hello--- RecordMP4End : ") + (hasNextFrame ? "True" : "False"));
    GameObject* mounted = MountedObject();
    platform::Transform* mount = mRecordingScenario && !mRecordingScenario->animations.empty()
                                     ? mRecordingScenario->animations[0].parent.get()
                                     : nullptr;
    if (mounted && !mounted->activeSelf()) {
        mounted->SetActive(true);
        if (mount) mounted->transform().SetParent(mount, false);
    }
    if (hasNextFrame) {
        // Only the first frame tries to start a recording; a refused start is not tried again on
        // later frames, and the end of the clip reports it.
        if (firstFrameSeen_) return;
        firstFrameSeen_ = true;
        mBStartRecordingVideoNow = true;
        Singleton::GetInstance()->mBGIFRenderNow = true;
        if (movieCamera) {
            movieTexture_ = std::make_shared<platform::RenderTexture>(mRenderWidth, mRenderHeight, 24);
            movieCamera->targetTexture = movieTexture_;
        }
        cameras = {movieCamera};
        if (!natCoderControl) natCoderControl = gameObject()->AddComponent<NatCoderControl>();
        NatCoderControl* control = natCoderControl.get();
        if (control->Isrecord()) {
            mBStartRecordingVideoNow = false;
            return;
        }
        platform::Ref<MovieMaker> self(this);
        // The number of this request is kept with the callback, because saving may finish after
        // token_ has moved on.
        const int token = token_;
        auto saved = [self, token](const std::string& path) {
            if (self && self->token_ == token) {
                self->RecordEndAndFileSaved(path);
                return;
            }
            // Finished for a request that is over: nobody takes the file.
            std::error_code ec;
            if (!path.empty()) fs::remove(path, ec);
        };
        if (mBUseForGIF) control->StartGifRecoder(mRecordWidth, mRecordHeight, kGifFrameDuration, cameras, saved);
        else control->StartMp4Recoder(mRecordWidth, mRecordHeight, FRAME_RATE, cameras, saved);
        // A start the kit refused counts as never started.
        if (!control->Isrecord()) mBStartRecordingVideoNow = false;
        else PaceEngineToVideo();
        return;
    }
    // Read before FinishMovie, because MovieGenerator's take-down clears this flag.
    if (!mBStartRecordingVideoNow) {
        HomeNative::_margeGifFromNativeError(RenderErrorText());
        Complete("");
    }
    // The avatar leaves the template copy here, before MovieGenerator's FinishMovie destroys the
    // copy.
    if (mounted) {
        mounted->transform().SetParent(nullptr, false);
        mounted->SetActive(false);
    }
    FinishMovie();
}

void MovieMaker::RecordEndAndFileSaved(const std::string& path) {
    if (MakesFolderOnSave()) PrepareOutputFolder();
    const std::string target = TargetPath();
    std::error_code ec;
    if (path.empty()) {
        Log::Error(typeName() + ": the recording kit wrote no file");
        Complete("");
        return;
    }
    // Copying and then deleting works across file systems, where a rename can fail; an earlier
    // file of the same name is replaced.
    fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Log::Error(typeName() + ": " + path + " could not be copied to " + target + ": " + ec.message());
        // Reuses ec, so the copy error has to be logged before this.
        fs::remove(path, ec);
        Complete("");
        return;
    }
    Help::DebugLog(typeName() + " saved the movie to " + target);
    // A source file that cannot be deleted is not a failure: the copy is in place, so ec is not
    // looked at and the completion gets the target.
    fs::remove(path, ec);
    Complete(target);
}

}  // namespace Tavimo::GIF

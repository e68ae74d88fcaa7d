#pragma once
// The half that the one- and the two-avatar movie makers share. A movie maker is a copy of a template made
// per request: a canvas with a 1:1 and a 16:9 layout, each a raw image (and a watermark), and `movieCamera`,
// which films that canvas (its culling mask shows no scene). The GIF template's first camera renders into a
// 1024 x 1024 texture, redrawn every frame after the avatar's pose is set, which the chosen layout's image
// shows; the recording kit films `movieCamera` at the record size on its real-time clock while the avatar
// steps one 1/15 s step a frame, and the finished file is copied to a fixed name in the host's folder.
// While it records, the engine's fixed step is the video's frame time (1/15 s), so each stepped pose is one
// frame of the video and the movie plays the clip at its own speed; the step is put back when the stepping
// ends or the maker goes.
//
// Busy from the request until the stepping ends (`mBMakeMP4Now`). The completion of a request gets the output
// file's path, or "" after any failure. A maker that is stopped (StopMP4Recording from outside) throws its
// recording away: the kit's cut-short file is deleted and neither copied nor reported; files written before
// (an earlier "share.mp4") stay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/Scenario.h"
#include "platform/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Graphics.h"

namespace Tavimo::GIF {

class NatCoderControl;

class MovieMaker : public platform::Component {
public:
    static constexpr int FRAME_RATE = 15;
    static constexpr float OFFSET_UNIT = 10.0f;
    static constexpr float Z_OSSFET = -100.0f;
    static inline const std::string KEY_TASK_FINISHED = "GIF_TASK_FINISHED";
    static constexpr int kTemplateSide = 1024;
    static constexpr float kGifFrameDuration = 15.0f;

    std::vector<platform::Ref<platform::Camera>> cameras;
    platform::Ref<NatCoderControl> natCoderControl;
    platform::Ref<Resources::GifScenario> mRecordingScenario;
    std::string currGifName;
    std::string currSaveGifFolder;
    platform::Ref<platform::GameObject> mGo;
    platform::Ref<platform::ui::RawImage> movieImage1_1, movieImage16_9;
    platform::Ref<platform::GameObject> mObject1_1, mObject16_9;
    platform::Ref<platform::GameObject> mWaterMark;
    bool mBMakeMP4Now = false;
    int mRenderWidth = 720, mRenderHeight = 1280;
    int mRecordWidth = 720, mRecordHeight = 1280;
    bool mRender16_9Now = false;
    bool mBStartRecordingVideoNow = false;
    platform::Ref<platform::Camera> movieCamera;
    bool mBUseForGIF = false;

    int mFrameCount = 0;
    bool mIsRecording = false;
    bool mLoadSceneReady = false;
    int mLastModifiedStamp = 0;
    std::string mGifRootPath, mCurrentGifPath;
    long long mTimeStart = 0;

    // The avatar's per-frame callback while the movie records.
    void RecordMP4End(bool hasNextFrame);
    // The kit's completion: copies the recorded file to TargetPath() and reports the target.
    void RecordEndAndFileSaved(const std::string& path);
    // "<folder>/share.mp4"; for a kit GIF the folder itself when it contains ".gif", else "<folder>/share.gif".
    std::string TargetPath() const;
    // The texture the template camera renders into during a request (null otherwise).
    const std::shared_ptr<platform::RenderTexture>& templateTexture() const { return templateTexture_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Registers the shared fields on a maker type.
    template <class Builder>
    static void RegisterFields(Builder& b);

protected:
    // What stands under the left scenario's first slot: the user's avatar or the pair rig.
    virtual platform::GameObject* MountedObject() const = 0;
    virtual std::string RenderErrorText() const = 0;
    // The two-avatar maker makes the output folder again before it saves.
    virtual bool MakesFolderOnSave() const { return false; }
    // The end of the stepping: the recording is finished and its file reported later.
    virtual void FinishMovie() = 0;
    // This request's completion (the class-wide one when the request gave none).
    virtual void Complete(const std::string& result) = 0;

    void ChooseLayout(bool wide);
    // The template camera of `copy` renders into a new 1024 x 1024 texture shown on the chosen layout.
    void ShowTemplate(platform::GameObject& copy);
    void ReleaseTemplate();
    // The folder step of the preparation: made unless it names the kit GIF's file. False (logged) for a
    // folder that is empty, relative or cannot be made.
    bool PrepareOutputFolder();
    // Stops the controller: the file is kept (finished, reported later) or thrown away.
    void StopController(bool keepFile);
    static bool WaterMaskHidden();
    // The engine steps at the video's frame time until RestoreEngineStep.
    void PaceEngineToVideo();
    void RestoreEngineStep();

    int token_ = 0;  // moved on by every request and stop: callbacks of an older one do nothing
    bool firstFrameSeen_ = false;
    platform::Ref<platform::Camera> templateCamera_;
    std::shared_ptr<platform::RenderTexture> templateTexture_;
    std::shared_ptr<platform::RenderTexture> movieTexture_;
    double engineStep_ = 0;  // the fixed step before PaceEngineToVideo; 0 while not paced
};

template <class Builder>
void MovieMaker::RegisterFields(Builder& b) {
    b.Field("cameras", &MovieMaker::cameras)
        .Field("natCoderControl", &MovieMaker::natCoderControl)
        .Field("movieImage1_1", &MovieMaker::movieImage1_1)
        .Field("movieImage16_9", &MovieMaker::movieImage16_9)
        .Field("mObject1_1", &MovieMaker::mObject1_1)
        .Field("mObject16_9", &MovieMaker::mObject16_9)
        .Field("mWaterMark", &MovieMaker::mWaterMark)
        .Field("movieCamera", &MovieMaker::movieCamera)
        .Field("mBUseForGIF", &MovieMaker::mBUseForGIF);
}

}  // namespace Tavimo::GIF

#pragma once
// The host's entry for renders of the user's own avatar in a GIF template: a numbered PNG frame sequence
// (the host assembles the GIF from it), a two-frame still, and the movie requests handed to the movie maker.
//
// The template, output folder, frame size and rate come from host calls, not from the message text. One
// frame sequence or still at a time, one movie at a time: a second request while one renders is refused
// with the busy texts (the acknowledgement `_margeGifFromNativeReceived` always comes first).
//
// Every request carries a token; StopRecording (and every new request) moves the token on, so a late
// avatar assembly or movie completion of a cancelled request does nothing. Old <n>.png files of the output
// folder are removed before a render writes, and a frame that cannot be captured or written ends the render
// with `_margeGifFromNativeError` and `_unityReloadData("")`: the host never gets a folder with holes.
//
// Frames are captured on the main thread and handed to a frame writer (platform::ImageSequenceWriter, two
// workers, a short bounded queue) that encodes and writes them while the next frames step and render. Every
// file of a sequence is whole on disk before `_unityReloadData(folder)` is sent; a stop drops the frames not
// started and waits for those being written, so no file of a cancelled render appears after it.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "frame/ISceneLoadEventHandler.h"
#include "frame/Singletons.h"
#include "media/FrameSetWriter.h"
#include "media/Scenario.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace Tavimo::GIF {

class CameraRecorder;

class GifGenerator : public Utils::MonoSingleton<GifGenerator>, public ISceneLoadEventHandler {
public:
    static constexpr int FRAME_RATE = 15;
    static constexpr int TEXTURE_WIDTH = 450;
    static constexpr int TEXTURE_HEIGHT = 450;
    static constexpr float OFFSET_UNIT = 10.0f;
    static constexpr float Z_OSSFET = -100.0f;
    static inline const std::string KEY_TASK_FINISHED = "GIF_TASK_FINISHED";
    // Frame sizes above this are refused (a host text is not trusted with the memory).
    static constexpr int kMaxFrameSide = 4096;

    // The movie maker lives in another part of the system; this is all the generator needs of it.
    enum class MovieRequest { Square1_1MP4, Wide16_9MP4, Square1_1GIF };
    struct MovieSeam {
        // Starts the request on the maker copy (null when no maker template is set). `done` gets the output
        // file path, or "" after a failure. False when the copy holds no movie generator.
        std::function<bool(platform::GameObject* maker, MovieRequest request, const std::string& path,
                           std::function<void(const std::string& result)> done)>
            start;
        std::function<void(platform::GameObject* maker)> stop;
    };
    static MovieSeam& movieSeam();

    struct GifManifest {
        std::vector<std::string> folders;
        std::vector<std::string> generatedFolders;
    };

    int mFrameCount = 0;
    bool mIsRecording = false;
    bool mLoadSceneReady = false;
    platform::Ref<Resources::GifScenario> mRecordingScenario;
    std::string currGifName;
    std::string currSaveGifFolder;
    std::shared_ptr<platform::GameObject> testGif;
    bool mGifIsGeneratoring = false;
    std::string unityTestGIFName;
    platform::Ref<platform::GameObject> mGo;
    bool mBRenderMP4Now = false;
    std::shared_ptr<platform::GameObject> mp4MakerPrefab;
    platform::Ref<platform::GameObject> mMp4Maker;
    std::shared_ptr<platform::GameObject> CutPlane;
    std::string pngBundleName;
    bool isCreatPng = false;

    int mLastModifiedStamp = 0;
    std::string mGifRootPath;
    std::string mCurrentGifPath;
    std::vector<std::string> mAssetIDs;
    std::string gifitJsonData;
    std::vector<std::string> mRecordedGIF;
    std::queue<std::string> mRecordQueue;

    // Where the last render's time went (the benchmarks report it).
    using FrameTimes = FrameSetWriter::Times;
    FrameTimes frameTimes;

    GifGenerator();
    ~GifGenerator() override;

    // Host messages.
    void MargeGifFromNative(const std::string& path);
    void MargePngFromNative(const std::string& path);
    void Marge1_1MP4FromNative(const std::string& path);
    void Marge16_9MP4FromNative(const std::string& path);
    void Marge1_1GIFFromNative(const std::string& path);
    void creatAnimationPng(const std::string& path);

    void MP4RenderEnd(const std::string& result);
    void StopRecording();
    void StopMP4Recording();
    void changeUser();

    bool IsReady() override { return mLoadSceneReady; }
    void OnPreLoadScene(const std::string& sceneName) override;
    void OnPostLoadScene(const std::string&) override {}

    void Start() override;
    void Update() override;

    static void Register();

private:
    enum class Render { Sequence, Still, DevStill };

    platform::Task myRecordGIF(std::string path, int token);
    platform::Task myRecordPng(std::string path, int token);
    platform::Task myRecordDevPng(platform::Ref<platform::GameObject> copy, std::string name, int token);
    platform::Task checkQueue();
    // Creates (and assembles) the user's avatar when there is none, then prepares the render.
    void WithUserAvatar(Render kind, int token);
    void HanderAssembleSelfAction(Render kind, int token);
    void SaveCurrentFrame(Render kind, int token, bool hasNextFrame);
    // Ends a render that could not go on: the two host calls in the order of `reloadFirst`.
    void Fail(const std::string& text, bool reloadFirst, bool clearsRecording = true);
    void ApplyCharacterIsChange();
    bool RequestRefused();
    void StartMovie(MovieRequest request, const std::string& path, const std::string& nullText);
    void OnFocusChanged(bool focus);
    // Detaches the user's avatar from the template copy (it outlives every render) and hides it.
    void ReleaseAvatar();
    // Waits until every queued frame is on disk. On a failed write ends the render (no file after the failed
    // one is kept) and returns false.
    bool FinishFrames();

    int token_ = 0;
    int movieToken_ = 0;
    int frameRate_ = FRAME_RATE;
    std::deque<std::shared_ptr<platform::GameObject>> devQueue_;
    std::chrono::steady_clock::time_point devStart_;
    FrameSetWriter frames_;
};

}  // namespace Tavimo::GIF

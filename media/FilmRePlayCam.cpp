/*
 * Films NativeCamera into a video file and tells the host when the file is done. StartRecording
 * ends a take that is still open and calls Record, which opens the recorder and then attaches the
 * camera and, if wanted, the sound. Both stop methods go through EndRecording, and the recorder's
 * callback reaches the host through FilmOnReplay. isVideoInit links them: it is true from the
 * moment the recorder is open until the take ends or its start fails, and the stop methods end a
 * take only while it is set.
 */
#include "media/FilmRePlayCam.h"

#include <exception>

#include "frame/HomeNative.h"
#include "frame/Singletons.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

using platform::Log;
namespace rec = platform::recording;

FilmRePlayCam::FilmRePlayCam() = default;
FilmRePlayCam::~FilmRePlayCam() = default;

// A 1080 x 1920 screen has scale 0.5 and gives 540 x 960. A 1440 x 2960 screen uses two thirds:
// 960 x 1973 after truncation, raised to 960 x 1974. The height therefore jumps from 960 to 1280
// between screens 1920 and 1921 high.
void FilmRePlayCam::VideoSize(int screenWidth, int screenHeight, int& width, int& height) {
    const float scale = screenHeight <= 1920 ? 960.0f / static_cast<float>(screenHeight) : 0.6666667f;
    const int w = static_cast<int>(scale * static_cast<float>(screenWidth));
    const int h = static_cast<int>(scale * static_cast<float>(screenHeight));
    // The encoder takes even sizes only.
    width = w + (w % 2);
    height = h + (h % 2);
}

void FilmRePlayCam::StartRecording(const std::vector<platform::Ref<platform::Camera>>* cameralist) {
    try {
        cameras.clear();
        if (cameralist) {
            for (auto& c : *cameralist) {
                cameras.push_back(c);
                if (auto* cam = c.get())
                    Log::Info("camerastart: " + cam->gameObject()->name() + " " + (cam->isActiveAndEnabled() ? "active" : "inactive"));
            }
        } else {
            Log::Info("camerastart: isnull");
        }
        // This list is kept for the log and for readers of the field; Record films NativeCamera
        // alone.
        cameras.push_back(NativeCamera);
        // The open take is ended as discarded before Record opens a new recorder in its place.
        if (isVideoInit) StopRecordingMin();
        Record();
    } catch (const std::exception& e) {
        Log::Error(std::string("FilmRePlayCam: ") + e.what());
    }
}

void FilmRePlayCam::Record() {
    try {
        Singleton::GetInstance()->mBGIFRenderNow = false;
        int w = 0, h = 0;
        VideoSize(platform::App::screenWidth(), platform::App::screenHeight(), w, h);
        // The callback holds a Ref and tests it, so a finish that arrives after this component is
        // gone does nothing.
        platform::Ref<FilmRePlayCam> self(this);
        OpenRecorder(w, h, 24, [self](const std::string& path, bool discard) {
            if (auto* me = self.get()) me->FilmOnReplay(path, discard);
        });
        // Set before the inputs are made, because the recorder is already open; if an input
        // throws, the handler below abandons the recorder and clears the flag again.
        isVideoInit = true;
        // Both inputs are built on the recorder and clock by reference, so OpenRecorder has to
        // come first.
        cameraInput = std::make_unique<rec::CameraInput>(*videoRecorder, *recordingClock, std::vector<platform::Ref<platform::Camera>>{NativeCamera});
        if (recordMicrophone) {
            if (auto* source = audioSource.get()) {
                source->loop = false;
                source->Play();
                audioInput = std::make_unique<rec::AudioInput>(*videoRecorder, *recordingClock, *source, true);
            }
        }
        HomeNative::_unityReloadData("");
    } catch (const std::exception& e) {
        Log::Error(std::string("FilmRePlayCam: start failed: ") + e.what());
        AbandonRecording();
        isVideoInit = false;
    }
}

// The sound stops before the recorder is finished. `discard` comes back through the callback given
// in Record and decides which path the host gets.
void FilmRePlayCam::EndRecording(bool discard) {
    if (recordMicrophone)
        if (auto* source = audioSource.get()) source->Stop();
    FinishRecording(discard);
    isVideoInit = false;
}

// Hiding the water mark and unloading assets happen even when no take is open. isOk becomes false
// for a take that is kept and true for one dropped by StopRecordingMin.
void FilmRePlayCam::StopRecording() {
    Log::Info("FilmRePlayCam: StopRecording");
    if (auto* image = waterMaskImage.get()) image->SetActive(false);
    if (isVideoInit) {
        isOk = false;
        EndRecording(false);
    }
    platform::Resources::UnloadUnusedAssets();
}

// Exceptions stay inside, so a failed stop does not keep StartRecording from going on to Record.
void FilmRePlayCam::StopRecordingMin() {
    Log::Info("FilmRePlayCam: StopRecordingMin");
    try {
        if (isVideoInit) {
            isOk = true;
            EndRecording(true);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("FilmRePlayCam: ") + e.what());
    }
}

void FilmRePlayCam::FilmOnReplay(const std::string& path, bool discard) {
    Log::Info("FilmRePlayCam: recording saved to: " + path);
    HomeNative::_unityVrFilmRecordDoneCallback(discard ? std::string() : path);
}

void FilmRePlayCam::OnDestroy() { CloseRecording(); }

void FilmRePlayCam::Register() {
    platform::TypeRegistry::Register<FilmRePlayCam>("FilmRePlayCam")
        .Field("recordMicrophone", &FilmRePlayCam::recordMicrophone)
        .Field("audioSource", &FilmRePlayCam::audioSource)
        .Field("NativeCamera", &FilmRePlayCam::NativeCamera)
        .Field("logo", &FilmRePlayCam::logo)
        .Field("bForARRecord", &FilmRePlayCam::bForARRecord)
        .Field("waterMaskImage", &FilmRePlayCam::waterMaskImage)
        .Method("StopRecording", &FilmRePlayCam::StopRecording)
        .Method("StopRecordingMin", &FilmRePlayCam::StopRecordingMin);
}

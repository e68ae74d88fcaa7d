/*
 * Runs one recording at a time through the recording kit: a start opens a recorder and then a
 * camera input that feeds it, and a stop or a discard ends it. Both kinds of recording share
 * `isVideoInit` as the busy flag and `recording_` as the running number. The recorder's completion
 * comes back to `Finished`, which either deletes the file or hands its path to the callback stored
 * at the start.
 */
#include "media/NatCoderControl.h"

#include <exception>
#include <filesystem>

#include "frame/Help.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/GIFRecorder.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

namespace Tavimo::GIF {

namespace rec = platform::recording;
using platform::Log;

void NatCoderControl::StartMp4Recoder(int width, int height, int framerate, const std::vector<platform::Ref<platform::Camera>>& cameras,
                                      callback done) {
    // Returning before the callback is stored lets the running recording keep its own completion.
    if (isVideoInit) return;
    RecordEndAndFileSaved = std::move(done);
    const int recording = ++recording_;
    platform::Ref<NatCoderControl> self(this);
    try {
        // The completion can arrive after this controller is gone. The `Ref` then gives null, and
        // the file is removed here because no one is left to take it.
        OpenRecorder(width, height, framerate, 0, 0, [self, recording](const std::string& path, bool discard) {
            if (auto* me = self.get()) me->Finished(path, discard, recording);
            else if (std::error_code ec; !path.empty()) std::filesystem::remove(path, ec);
        });
        isVideoInit = true;
        cameraInput = std::make_unique<rec::CameraInput>(*videoRecorder, *recordingClock, cameras);
    } catch (const std::exception& e) {
        Log::Error(std::string("NatCoderControl: the MP4 recording did not start: ") + e.what());
        // A half-open recording is dropped and the exception goes no further, so the caller learns
        // of the refusal from `Isrecord()`.
        AbandonRecording();
        isVideoInit = false;
    }
}

void NatCoderControl::StartGifRecoder(int width, int height, float frameDuration, const std::vector<platform::Ref<platform::Camera>>& cameras,
                                      callback done) {
    if (isVideoInit) return;
    RecordEndAndFileSaved = std::move(done);
    const int recording = ++recording_;
    platform::Ref<NatCoderControl> self(this);
    try {
        OpenGifRecorder(width, height, frameDuration, [self, recording](const std::string& path, bool discard) {
            if (auto* me = self.get()) me->Finished(path, discard, recording);
            else if (std::error_code ec; !path.empty()) std::filesystem::remove(path, ec);
        });
        // The given cameras: the layout the maker shows, not whatever the scene's main camera sees.
        cameraInput = std::make_unique<rec::CameraInput>(*gifRecorder, *recordingClock, cameras);
        cameraInput->frameSkip = kGifFrameSkip;
        isVideoInit = true;
    } catch (const std::exception& e) {
        Log::Error(std::string("NatCoderControl: the GIF recording did not start: ") + e.what());
        AbandonRecording();
        isVideoInit = false;
    }
}

void NatCoderControl::StopMp4Recoder() {
    if (!isVideoInit) return;
    FinishRecording(false);
    isVideoInit = false;
}

void NatCoderControl::StopGifRecoder() {
    isVideoInit = false;
    FinishRecording(false);
}

void NatCoderControl::DiscardRecording() {
    isVideoInit = false;
    AbandonRecording();
}

void NatCoderControl::OnDestroy() { DiscardRecording(); }

void NatCoderControl::Finished(const std::string& path, bool discard, int recording) {
    if (discard) {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
        Help::DebugLog("NatCoderControl: a cancelled recording was thrown away: " + path);
        return;
    }
    Help::DebugLog("Saved recording to: " + path);
    // If recording 1 completes after recording 2 has started, 1 differs from `recording_` and the
    // busy flag of recording 2 stays set.
    if (recording == recording_) isVideoInit = false;
    if (RecordEndAndFileSaved) {
        // Called through a copy, because the callback may start another recording, which replaces
        // `RecordEndAndFileSaved` while it is still running.
        auto done = RecordEndAndFileSaved;
        done(path);
    }
}

void NatCoderControl::Register() {
    platform::TypeRegistry::Register<NatCoderControl>("NatCoderControl").Field("bForARRecord", &NatCoderControl::bForARRecord);
}

}  // namespace Tavimo::GIF

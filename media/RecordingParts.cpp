#include "media/RecordingParts.h"

#include "platform/audio/AudioOutput.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

namespace rec = platform::recording;

RecordingParts::RecordingParts() = default;
RecordingParts::~RecordingParts() = default;

void RecordingParts::CloseRecording() {
    audioInput.reset();
    cameraInput.reset();
    if (videoRecorder) videoRecorder->Dispose();
    videoRecorder.reset();
    recordingClock.reset();
}

void RecordingParts::OpenRecorder(int width, int height, int frameRate,
                                  std::function<void(const std::string& path, bool discard)> onFinished) {
    const int sampleRate = platform::AudioOutput::sampleRate();
    const int channels = static_cast<int>(platform::AudioOutput::speakerMode());
    recordingClock = std::make_unique<rec::RealtimeClock>();
    auto discard = std::make_shared<bool>(false);
    discard_ = discard;
    videoRecorder = std::make_unique<rec::MP4Recorder>(
        width, height, frameRate, sampleRate, channels,
        [discard, onFinished = std::move(onFinished)](const std::string& path) { onFinished(path, *discard); },
        rec::kDefaultBitrate, rec::kDefaultKeyframeInterval);
}

void RecordingParts::FinishRecording(bool discard) {
    if (discard_) *discard_ = discard;
    CloseRecording();
}

void RecordingParts::AbandonRecording() {
    if (videoRecorder && discard_) *discard_ = true;
    CloseRecording();
}

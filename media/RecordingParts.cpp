/*
 * Builds and takes down the encoder, clock and inputs of one recording. Each Open call makes a new
 * clock and a new shared flag, which the encoder's completion holds beside the caller's callback.
 * Finishing sets that flag and then disposes of the encoder. The camera and sound inputs are left
 * for the deriving class to create after opening.
 */
#include "media/RecordingParts.h"

#include "platform/audio/AudioOutput.h"
#include "platform/recording/AudioInput.h"
#include "platform/recording/CameraInput.h"
#include "platform/recording/GIFRecorder.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"

namespace rec = platform::recording;

// Defined here because destroying the unique_ptr members needs the complete encoder, clock and
// input types, which the header only forward-declares.
RecordingParts::RecordingParts() = default;
RecordingParts::~RecordingParts() = default;

void RecordingParts::CloseRecording() {
    audioInput.reset();
    cameraInput.reset();
    if (videoRecorder) videoRecorder->Dispose();
    videoRecorder.reset();
    if (gifRecorder) gifRecorder->Dispose();
    gifRecorder.reset();
    recordingClock.reset();
}

void RecordingParts::OpenRecorder(int width, int height, int frameRate,
                                  std::function<void(const std::string& path, bool discard)> onFinished) {
    OpenRecorder(width, height, frameRate, platform::AudioOutput::sampleRate(),
                 static_cast<int>(platform::AudioOutput::speakerMode()), std::move(onFinished));
}

void RecordingParts::OpenRecorder(int width, int height, int frameRate, int sampleRate, int channels,
                                  std::function<void(const std::string& path, bool discard)> onFinished) {
    recordingClock = std::make_unique<rec::RealtimeClock>();
    // One flag per recording: if the next recording opens while this file is still being finished,
    // discard_ moves to a new flag and the old completion keeps its own decision.
    auto discard = std::make_shared<bool>(false);
    discard_ = discard;
    videoRecorder = std::make_unique<rec::MP4Recorder>(
        width, height, frameRate, sampleRate, channels,
        [discard, onFinished = std::move(onFinished)](const std::string& path) { onFinished(path, *discard); },
        rec::kDefaultBitrate, rec::kDefaultKeyframeInterval);
}

void RecordingParts::OpenGifRecorder(int width, int height, float frameDuration,
                                     std::function<void(const std::string& path, bool discard)> onFinished) {
    recordingClock = std::make_unique<rec::RealtimeClock>();
    auto discard = std::make_shared<bool>(false);
    discard_ = discard;
    gifRecorder = std::make_unique<rec::GIFRecorder>(
        width, height, frameDuration,
        [discard, onFinished = std::move(onFinished)](const std::string& path) { onFinished(path, *discard); });
}

void RecordingParts::FinishRecording(bool discard) {
    // Must be set before CloseRecording, since disposing of the encoder leads to the completion
    // that reads it.
    if (discard_) *discard_ = discard;
    CloseRecording();
}

void RecordingParts::AbandonRecording() {
    // Without an encoder, discard_ may still be the flag of an earlier recording whose file is
    // pending; setting it would discard that file.
    if ((videoRecorder || gifRecorder) && discard_) *discard_ = true;
    CloseRecording();
}

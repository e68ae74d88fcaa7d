#pragma once
// The pieces of one screen recording that the recorders share: the encoder, its clock and the camera and
// sound inputs that feed it, with the one order in which they are taken down.
#include <functional>
#include <memory>
#include <string>

namespace platform::recording {
class MP4Recorder;
class RealtimeClock;
class CameraInput;
class AudioInput;
class GIFRecorder;
}  // namespace platform::recording

class RecordingParts {
protected:
    RecordingParts();
    ~RecordingParts();

    // The inputs go first, so nothing feeds an encoder that is finishing its file; the file's completion
    // arrives some frames later.
    void CloseRecording();

    // For recorders whose file may be discarded at stop: the completion gets the keep-or-discard decision
    // of its own recording, taken when that recording stops.
    void OpenRecorder(int width, int height, int frameRate,
                      std::function<void(const std::string& path, bool discard)> onFinished);
    // The same with the sound given: sampleRate and channels 0 record a video without sound.
    void OpenRecorder(int width, int height, int frameRate, int sampleRate, int channels,
                      std::function<void(const std::string& path, bool discard)> onFinished);
    // A GIF in place of the MP4 (no sound); `frameDuration` as the kit's GIF recorder takes it.
    void OpenGifRecorder(int width, int height, float frameDuration,
                         std::function<void(const std::string& path, bool discard)> onFinished);
    void FinishRecording(bool discard);
    // A start that failed half way: whatever was made is taken down and its file discarded.
    void AbandonRecording();

    std::unique_ptr<platform::recording::MP4Recorder> videoRecorder;
    std::unique_ptr<platform::recording::GIFRecorder> gifRecorder;
    std::unique_ptr<platform::recording::RealtimeClock> recordingClock;
    std::unique_ptr<platform::recording::CameraInput> cameraInput;
    std::unique_ptr<platform::recording::AudioInput> audioInput;
    std::shared_ptr<bool> discard_;  // the running recording's keep-or-discard decision
};

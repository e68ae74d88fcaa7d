#pragma once
// The movie makers' recording controller: one MP4 (no sound) or one GIF at a time through the recording kit,
// filming the given cameras on the kit's real-time clock, with bitrate 5909760 and a keyframe every 3 s.
//
// A start while recording does nothing. A start the kit refuses (a bad size, no live camera) leaves it not
// recording: `Isrecord()` tells the caller. Stopping finishes the file; some frames later the completion
// gets the kit's file path ("" when the file could not be written). `DiscardRecording` (and the
// controller's destruction) ends a recording whose file nobody wants: its completion never comes and the
// kit's file is deleted once finished.
#include <functional>
#include <string>
#include <vector>

#include "media/RecordingParts.h"
#include "platform/Object.h"
#include "platform/render/Camera.h"

namespace Tavimo::GIF {

class NatCoderControl : public platform::Component, private RecordingParts {
public:
    using callback = std::function<void(const std::string& path)>;
    // Engine frames left out between two frames of a kit GIF.
    static constexpr int kGifFrameSkip = 4;

    bool bForARRecord = false;
    callback RecordEndAndFileSaved;
    bool isVideoInit = false;

    bool Isrecord() const { return isVideoInit; }
    void StartMp4Recoder(int width, int height, int framerate, const std::vector<platform::Ref<platform::Camera>>& cameras, callback done);
    void StartGifRecoder(int width, int height, float frameDuration, const std::vector<platform::Ref<platform::Camera>>& cameras,
                         callback done);
    void StopMp4Recoder();
    void StopGifRecoder();
    void DiscardRecording();

    // The kit's parts while a recording runs (null otherwise).
    platform::recording::MP4Recorder* videoRecorderNow() const { return videoRecorder.get(); }
    platform::recording::GIFRecorder* gifRecorderNow() const { return gifRecorder.get(); }
    platform::recording::CameraInput* cameraInputNow() const { return cameraInput.get(); }

    void OnDestroy() override;

    static void Register();

private:
    // The kit's completion of one recording; `discard` was decided when it stopped.
    void Finished(const std::string& path, bool discard, int recording);

    int recording_ = 0;  // numbers the recordings, so a late completion does not end a newer one
};

}  // namespace Tavimo::GIF

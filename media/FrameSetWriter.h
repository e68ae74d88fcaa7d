#pragma once
// The frame-set writing of the GIF generators: numbered PNG frames (<folder>/<n>.png) captured from a record
// camera on the main thread and encoded and written by two workers (platform::ImageSequenceWriter, a short
// bounded queue) while the next frames step and render.
//
// A render first removes the old <n>.png files of its folder (a shorter render must not leave frames of an
// earlier one). Finish() waits until every queued frame is whole on disk; when a write failed it removes the
// frames queued after the failed one, so the folder holds only a gap-free run, and reports the failure: the
// render must end with an error. Cancel() drops the frames not started and waits for those being written, so
// no file of a cancelled render appears after it.
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageSequenceWriter;
}

namespace Tavimo::GIF {

class CameraRecorder;

class FrameSetWriter {
public:
    // Where a render's time went, in seconds: the main thread's renders (with the transparency pass) and
    // read-backs, its waits for the workers (a full queue, the last frame), and the workers' encoding and
    // file writing (both workers summed).
    struct Times {
        int frames = 0;
        double render = 0, readBack = 0, wait = 0, encode = 0, write = 0;
    };

    FrameSetWriter();
    ~FrameSetWriter();

    // Removes the <n>.png files of `folder`; false with the reason when one could not be removed.
    static bool ClearFrames(const std::string& folder, std::string& why);

    // Captures the recorder's view with the transparency pass and queues it to be written to `file`. False
    // (nothing queued) when the frame could not be captured.
    bool QueueFrame(CameraRecorder& recorder, const std::string& file, Times& times);
    // A queued frame could not be written already (the render should end now).
    bool failed() const;
    // Waits for every queued frame. False after a failed write, with its file and reason; the frames queued
    // after it are removed.
    bool Finish(Times& times, std::string& failedFile, std::string& reason);
    void Cancel();

private:
    platform::ImageSequenceWriter& Writer();

    std::unique_ptr<platform::ImageSequenceWriter> writer_;
    std::vector<std::string> queued_;  // files handed to the workers by the current render, in order
};

}  // namespace Tavimo::GIF

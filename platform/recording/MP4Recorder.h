#pragma once
// The MP4 recorder of the video recording kit: H.264 video (libx264) and AAC sound in an MP4 file in the app
// data folder, one new file name per recording.
//
// The caller commits frames (RGBA, rows top-down or bottom-up) and interleaved float samples, stamped by a
// RealtimeClock; a frame is placed at round(timestamp x frame rate) and a frame whose place is taken already
// is dropped, so an engine that steps faster than the video's rate still gives a constant-rate video.
// Encoding and writing run on a worker thread behind a bounded queue: a commit copies the pixels and
// returns, and waits only while the queue is full. Every keyframeInterval seconds (keyframeInterval x frame
// rate frames) is a keyframe, and no others; there are no B-frames.
//
// Dispose() (or the destructor) finishes the file on the worker; the completion then receives the file's
// path on the main thread, in the network phase of a later frame. When the file could not be written the
// completion receives "" (the reason is logged at error level and the partial file is deleted).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/recording/MediaRecorder.h"

namespace platform::recording {

constexpr int kDefaultBitrate = 5909760;
constexpr int kDefaultKeyframeInterval = 3;  // seconds

class MP4Recorder : public MediaRecorder {
public:
    using Completion = std::function<void(const std::string& path)>;

    // Throws std::invalid_argument for an odd, non-positive or too large (above 8192) size, a frame rate
    // outside 1..240, a channel count outside 0..8, a sample rate outside 8000..192000 with channels, or a
    // bitrate or keyframe interval that is not positive. sampleRate and channelCount 0: no sound.
    MP4Recorder(int width, int height, int frameRate, int sampleRate, int channelCount, Completion completion,
                int bitrate = kDefaultBitrate, int keyframeInterval = kDefaultKeyframeInterval);
    ~MP4Recorder() override;
    MP4Recorder(const MP4Recorder&) = delete;
    MP4Recorder& operator=(const MP4Recorder&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int frameRate() const { return frameRate_; }
    int sampleRate() const { return sampleRate_; }
    int channelCount() const { return channelCount_; }
    // The file this recording writes.
    const std::string& path() const { return path_; }
    bool disposed() const override { return disposed_; }

    // Whether a frame stamped `timestampNs` would be kept (its place in the video is free).
    bool WantsFrame(int64_t timestampNs) const override;
    // `rgba`: width*height*4 bytes; `bottomUp`: row 0 is the bottom of the picture (a render target's order).
    void CommitFrame(const uint8_t* rgba, bool bottomUp, int64_t timestampNs) override;
    // Interleaved samples at sampleRate() and channelCount(); ignored for a recorder without sound.
    void CommitSamples(const float* samples, size_t count, int64_t timestampNs);
    // Finishes the file on the worker. A second call changes nothing.
    void Dispose();

    // Waits until every disposed recorder's worker has finished its file (tests and tools); false on time-out.
    static bool WaitForWorkers(double seconds);

    struct Worker;

private:
    int width_, height_, frameRate_, sampleRate_, channelCount_;
    std::string path_;
    bool disposed_ = false;
    int64_t lastPts_ = -1;
    std::shared_ptr<Worker> worker_;
};

}  // namespace platform::recording

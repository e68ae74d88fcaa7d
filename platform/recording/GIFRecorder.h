#pragma once
// The GIF recorder of the video recording kit: a looping animated GIF89a in the app data folder's
// "recordings/", one new file name per recording.
//
// Frames are quantised when committed, on the caller's thread, to one fixed palette (a 6x7x6 colour cube
// with a 4x4 ordered dither), so colours never shift between frames; alpha is ignored. Every frame shows for
// `frameDuration` hundredths of a second (the GIF's own unit; rounded, kept within 2..65535). A frame
// stamped at or before the last kept one is dropped.
//
// Dispose() (or the destructor) finishes the file; the completion then receives its path on the main thread,
// in the network phase of a later frame. A recording that holds no frame, or whose file could not be
// written, gives "" (the reason is logged at error level and the partial file is deleted).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recording/MediaRecorder.h"

namespace platform::recording {

class GIFRecorder : public MediaRecorder {
public:
    using Completion = std::function<void(const std::string& path)>;

    // Throws std::invalid_argument for a size outside 1..8192 or a frame duration that is not a positive
    // number.
    GIFRecorder(int width, int height, float frameDuration, Completion completion);
    ~GIFRecorder() override;
    GIFRecorder(const GIFRecorder&) = delete;
    GIFRecorder& operator=(const GIFRecorder&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool disposed() const override { return disposed_; }
    const std::string& path() const { return path_; }
    // Hundredths of a second each frame shows.
    int frameDelay() const { return delay_; }
    int framesWritten() const { return frames_; }

    bool WantsFrame(int64_t timestampNs) const override;
    void CommitFrame(const uint8_t* rgba, bool bottomUp, int64_t timestampNs) override;
    // Finishes the file. A second call changes nothing.
    void Dispose();

    // The palette index of a colour at pixel (x, y) (the dither depends on the place).
    static uint8_t PaletteIndex(uint8_t r, uint8_t g, uint8_t b, int x, int y);

    struct File;

private:
    int width_, height_, delay_;
    std::string path_;
    Completion completion_;
    bool disposed_ = false;
    int64_t lastStamp_ = -1;
    int frames_ = 0;
    std::string error_;
    std::unique_ptr<File> file_;
    std::vector<uint8_t> row_;
};

}  // namespace platform::recording

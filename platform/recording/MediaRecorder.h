#pragma once
// What the recording kit's inputs need of a recorder: its picture size and a place for stamped frames. The
// MP4 and the GIF recorder both are one.
#include <cstdint>

namespace platform::recording {

class MediaRecorder {
public:
    virtual ~MediaRecorder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // No more frames are taken once the recorder is finishing its file.
    virtual bool disposed() const = 0;
    // Whether a frame stamped `timestampNs` would be kept.
    virtual bool WantsFrame(int64_t timestampNs) const = 0;
    // `rgba`: width*height*4 bytes; `bottomUp`: row 0 is the bottom of the picture (a render target's order).
    virtual void CommitFrame(const uint8_t* rgba, bool bottomUp, int64_t timestampNs) = 0;
};

}  // namespace platform::recording

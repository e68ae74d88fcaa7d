#pragma once
// The recording kit's camera input: each frame (render phase) it renders its cameras, lowest depth first, into
// one render target of the video's size, so later cameras draw over earlier ones by their clear flags, and
// commits the picture to the recorder. Each camera's own target is put back after its render.
//
// Empty slots (never set or destroyed cameras) are skipped, at creation and on every frame. A list without
// any live camera is refused: the constructor throws std::invalid_argument("record camera is null").
//
// `frameSkip`: after each committed frame the next `frameSkip` frames are not filmed (0: every frame the
// recorder wants; a negative value counts as 0).
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

namespace platform::recording {

class MediaRecorder;
class RealtimeClock;

class CameraInput {
public:
    CameraInput(MediaRecorder& recorder, const RealtimeClock& clock, std::vector<Ref<Camera>> cameras);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    // Renders and commits one frame now (the frame hook calls this); false when nothing was committed.
    bool CaptureFrame();
    // Stops capturing. The destructor does this too.
    void Dispose();
    int framesCommitted() const { return committed_; }

    int frameSkip = 0;

private:
    MediaRecorder* recorder_;
    const RealtimeClock* clock_;
    std::vector<Ref<Camera>> cameras_;
    std::shared_ptr<RenderTexture> target_;
    std::vector<uint8_t> pixels_;
    int hook_ = 0;
    std::shared_ptr<bool> alive_;
    int committed_ = 0;
    int skipLeft_ = 0;
};

}  // namespace platform::recording

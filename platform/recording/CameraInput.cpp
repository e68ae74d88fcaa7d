/*
 * Films a set of cameras into one off-screen target and passes the pixels to a recorder. A
 * render-phase hook calls CaptureFrame, which counts down skipped frames, asks the recorder
 * whether it wants the current stamp, then renders, reads back and commits. The recorder and clock
 * are plain pointers and must outlive this object.
 */
#include "platform/recording/CameraInput.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/recording/MediaRecorder.h"
#include "platform/recording/RealtimeClock.h"

namespace platform::recording {

CameraInput::CameraInput(MediaRecorder& recorder, const RealtimeClock& clock, std::vector<Ref<Camera>> cameras)
    : recorder_(&recorder), clock_(&clock) {
    for (auto& c : cameras)
        if (c) cameras_.push_back(c);
    if (cameras_.empty()) throw std::invalid_argument("record camera is null");
    target_ = std::make_shared<RenderTexture>(recorder.width(), recorder.height(), 24);
    // The hook list is copied per phase: the flag keeps a hook removed meanwhile from reaching a dead input.
    alive_ = std::make_shared<bool>(true);
    hook_ = Engine::AddFrameHook(FramePhase::Render, [this, alive = alive_] {
        if (*alive) CaptureFrame();
    });
}

CameraInput::~CameraInput() { Dispose(); }

void CameraInput::Dispose() {
    if (hook_) Engine::RemoveFrameHook(hook_);
    hook_ = 0;
    if (alive_) *alive_ = false;
}

bool CameraInput::CaptureFrame() {
    // A zero hook id doubles as the disposed mark, so a direct call after Dispose() films nothing.
    if (!hook_ || recorder_->disposed()) return false;
    if (skipLeft_ > 0) {
        --skipLeft_;
        return false;
    }
    const int64_t stamp = clock_->timestamp();
    // Asked before rendering to save the work for an unwanted frame; the same stamp goes to
    // CommitFrame, so both decide on one time.
    if (!recorder_->WantsFrame(stamp)) return false;
    std::vector<Camera*> live;
    for (auto& c : cameras_)
        if (Camera* cam = c.get()) live.push_back(cam);
    if (live.empty()) return false;
    // Stable, so cameras of equal depth draw in list order.
    std::stable_sort(live.begin(), live.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    bool drawn = false;
    for (Camera* cam : live) {
        auto own = cam->targetTexture;
        cam->targetTexture = target_;
        drawn |= cam->Render();
        cam->targetTexture = own;
    }
    if (!drawn || !target_->ReadPixelsBottomUp(pixels_)) return false;
    recorder_->CommitFrame(pixels_.data(), true, stamp);
    ++committed_;
    // Set after a commit alone: with a frameSkip of 2, frames 0, 3 and 6 are filmed if the
    // recorder wants them.
    skipLeft_ = std::max(0, frameSkip);
    return true;
}

}  // namespace platform::recording

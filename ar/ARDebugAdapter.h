#pragma once
// The adapter of scenes that show the avatar without a tracker: it always reports tracking, ignores taps
// and drags, and each frame fits the clip planes of the camera on its own object around the user avatar's
// centre (a slab 1.5 deep on either side, times the avatar root's scale; the near plane never below 0.01).
#include "ar/ARAdapter.h"
#include "platform/render/Camera.h"

namespace Tavimo::AR {

class ARDebugAdapter : public ARAdapter {
public:
    static constexpr float CAMERA_MIN_DISTANCE = 0.01f;
    float CAMERA_CLIP_OFFSET = 1.5f;
    platform::Ref<platform::Camera> mCamera;

    bool IsTracking() override { return true; }
    void OnClick(platform::Vector2) override {}
    void OnDragStart() override {}
    void OnDrag(platform::Vector2) override {}
    void OnDragEnd() override {}

    static void Register();

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Tavimo::AR

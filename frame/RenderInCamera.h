#pragma once
// Reports when its object's renderer comes into and goes out of every camera's view: after each frame's
// late step it compares the renderer's visibility to any camera with the last frame's and calls
// `handleRenderInCamera(true)` when it became visible, `(false)` when it is no longer visible to any. It
// starts as not visible, so an object that never shows reports nothing. Nothing is called while no callback
// is set, or while the object has no renderer.
#include <functional>

#include "platform/Object.h"

class RenderInCamera : public platform::Component {
public:
    std::function<void(bool)> handleRenderInCamera;

    bool visible() const { return visible_; }

    void LateUpdate() override;
    void OnDisable() override;

    static void Register();

private:
    bool visible_ = false;
};

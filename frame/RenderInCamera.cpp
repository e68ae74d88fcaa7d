#include "frame/RenderInCamera.h"

#include "platform/TypeRegistry.h"
#include "platform/assets/Renderers.h"
#include "platform/render/Visibility.h"

void RenderInCamera::LateUpdate() {
    auto* renderer = GetComponent<platform::Renderer>();
    if (!renderer) return;
    const bool now = platform::IsVisibleToAnyCamera(*renderer);
    if (now == visible_) return;
    visible_ = now;
    if (handleRenderInCamera) {
        auto fn = handleRenderInCamera;  // the callback may clear itself
        fn(now);
    }
}

// A hidden object is seen afresh when it shows again.
void RenderInCamera::OnDisable() { visible_ = false; }

void RenderInCamera::Register() { platform::TypeRegistry::Register<RenderInCamera>("RenderInCamera"); }

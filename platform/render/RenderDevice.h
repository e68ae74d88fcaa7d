#pragma once
// The process's one GPU context: OpenGL ES 3 through EGL's surfaceless platform (no display, no window).
// Created lazily by the first call that needs it, on the calling thread, which becomes the render thread.
// When no EGL display or context can be had, `Acquire` answers false from then on, the reason is logged once
// at error level, and every render call becomes a no-op that leaves its targets untouched.
#include <string>

namespace platform {

class RenderDevice {
public:
    // Makes the context current, creating it on first use. False when rendering is unavailable.
    static bool Acquire();
    static bool available() { return Acquire(); }
    // Why the device could not be created ("" while it works or before the first try).
    static const std::string& failureReason();
    // True once a display and context were made in this process (they live until exit).
    static bool everCreated();
    // GL_RENDERER of the live context ("" without one).
    static std::string rendererName();

    // Tests: pretend that no EGL display exists (as with the environment variable TAVIMO_NO_GPU=1). Takes
    // effect on the next Acquire; turning it off lets the next Acquire try again.
    static void SimulateUnavailable(bool unavailable);
};

}  // namespace platform

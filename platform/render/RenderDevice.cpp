#include "platform/render/RenderDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace platform {

namespace {
struct DeviceState {
    bool tried = false;
    bool ok = false;
    bool simulateFailure = false;
    bool loggedFailure = false;
    std::string reason;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};
DeviceState& S() {
    static auto* s = new DeviceState;  // never destroyed: render targets may be freed during exit
    return *s;
}

bool Fail(DeviceState& s, std::string why) {
    s.ok = false;
    s.reason = std::move(why);
    if (!s.loggedFailure) {
        s.loggedFailure = true;
        Log::Error("Rendering unavailable: " + s.reason + "; the app runs on without pictures");
    }
    return false;
}

bool Create(DeviceState& s) {
    const char* env = std::getenv("TAVIMO_NO_GPU");
    if (env && *env && std::strcmp(env, "0") != 0)
        return Fail(s, "no EGL display (disabled for this run)");
    // Plain eglGetDisplay would try X11 here; ask for the surfaceless platform explicitly.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail(s, "eglGetPlatformDisplayEXT is missing");
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) return Fail(s, "no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) return Fail(s, "eglInitialize failed");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(dpy);
        return Fail(s, "OpenGL ES is not offered by EGL");
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(dpy, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(dpy);
        return Fail(s, "no OpenGL ES 3 context");
    }
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        return Fail(s, "cannot make the context current");
    }
    s.display = dpy;
    s.context = ctx;
    s.ok = true;
    s.reason.clear();
    Log::Info(std::string("Render device: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}
}  // namespace

bool RenderDevice::Acquire() {
    auto& s = S();
    if (s.simulateFailure) {
        // A live context stays alive (its objects stay valid); callers just see no device.
        if (!s.loggedFailure) {
            s.loggedFailure = true;
            s.reason = "no EGL display (disabled for this run)";
            Log::Error("Rendering unavailable: " + s.reason + "; the app runs on without pictures");
        }
        return false;
    }
    if (!s.tried) {
        s.tried = true;
        Create(s);
    }
    if (!s.ok) return false;
    if (eglGetCurrentContext() != s.context) eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
    return true;
}

const std::string& RenderDevice::failureReason() { return S().reason; }

bool RenderDevice::everCreated() { return S().display != EGL_NO_DISPLAY; }

std::string RenderDevice::rendererName() {
    if (!S().ok) return "";
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

void RenderDevice::SimulateUnavailable(bool unavailable) {
    auto& s = S();
    if (s.simulateFailure == unavailable) return;
    s.simulateFailure = unavailable;
    s.loggedFailure = false;
    if (!unavailable) {
        if (s.ok) s.reason.clear();
        else s.tried = false;  // try again for real
    }
}

}  // namespace platform

// Under LeakSanitizer: Mesa's software rasteriser keeps a few allocations for the life of the process (the
// context lives until exit by design); they are the driver's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer's exit-time check stops every thread with ptrace; the software rasteriser's worker threads
// make its tracer crash (about one run in two), which fails a run that leaked nothing. A process that made a
// device skips the check; processes that never rendered keep it.
extern "C" int __lsan_is_turned_off() { return platform::RenderDevice::everCreated() ? 1 : 0; }
#endif

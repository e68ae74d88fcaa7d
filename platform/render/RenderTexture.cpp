/*
 * Keeps an offscreen picture as GL objects that are made late and freed early, and moves pixels
 * back to the CPU. The constructor only fixes size and depth; Create makes the objects, and a
 * non-zero framebuffer name is the mark that they exist. Three pieces of process-wide state sit
 * beside the class: the pool of idle temporaries, the active target that reads fall back to, and
 * the screen target. The GL calls follow a successful RenderDevice::Acquire, which makes the right
 * context current.
 */
#include "platform/render/RenderTexture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <mutex>

#include "platform/App.h"
#include "platform/render/RenderDevice.h"

namespace platform {

namespace {
// Idle targets in order of release, the oldest at the front. A target that is handed out is not
// listed here, so its only owners are the callers.
struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> idle;
};
Pool& P() {
    static auto* p = new Pool;  // never destroyed: its targets would free GL objects during exit
    return *p;
}
// A borrowed pointer, not an owner. The destructor and ReleaseTemporary clear it when it names
// their target, so it does not outlive that target's use.
RenderTexture* gActive = nullptr;
constexpr size_t kMaxIdle = 8;
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)), depth_(depth > 0 ? 24 : 0) {}

RenderTexture::~RenderTexture() {
    if (gActive == this) gActive = nullptr;
    Release();
}

bool RenderTexture::Create() {
    if (fbo_) return true;
    if (!RenderDevice::Acquire()) return false;
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width_, height_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (depth_) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Deletes whatever was made so far and zeroes the names, so IsCreated stays false and a
        // later Create starts afresh.
        Release();
        return false;
    }
    // A new target starts transparent black, like the engine's.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | (depth_ ? GL_DEPTH_BUFFER_BIT : 0));
    return true;
}

void RenderTexture::Release() {
    if (!fbo_ && !color_ && !depthBuffer_) return;
    if (RenderDevice::Acquire()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    }
    fbo_ = color_ = depthBuffer_ = 0;
}

bool RenderTexture::ReadPixelsBottomUp(std::vector<uint8_t>& rgba) const {
    if (!fbo_ || !RenderDevice::Acquire()) return false;
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth) {
    auto& idle = P().idle;
    // Apply the constructor's own limits before comparing, or an out-of-range request would never
    // match a pooled target. A request for 10000 x 10 with depth 16 looks for 8192 x 10 with depth
    // 24.
    const int w = std::clamp(width, 1, 8192), h = std::clamp(height, 1, 8192), d = depth > 0 ? 24 : 0;
    for (auto it = idle.begin(); it != idle.end(); ++it)
        if ((*it)->width() == w && (*it)->height() == h && (*it)->depth() == d) {
            // A reused target keeps its GPU objects and the picture of its last user; only a newly
            // built one gets the clear in Create.
            auto t = *it;
            idle.erase(it);
            return t;
        }
    return std::make_shared<RenderTexture>(w, h, d);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    auto& idle = P().idle;
    // Listing a target twice would let GetTemporary hand the same one to two callers.
    if (std::find(idle.begin(), idle.end(), texture) != idle.end()) return;  // released twice
    if (gActive == texture.get()) gActive = nullptr;
    idle.push_back(texture);
    if (idle.size() > kMaxIdle) idle.erase(idle.begin());  // the oldest goes
}

size_t RenderTexture::idleTemporaryCount() { return P().idle.size(); }
void RenderTexture::ClearTemporaryPool() { P().idle.clear(); }

RenderTexture* RenderTexture::active() { return gActive; }
void RenderTexture::SetActive(RenderTexture* texture) { gActive = texture; }

// The reference holds until a call that finds a changed screen size; that call replaces the
// target, and the new one has no GPU objects until Create.
RenderTexture& RenderTexture::screen() {
    static auto& screen = *new std::unique_ptr<RenderTexture>;  // never destroyed, as the pool
    const int w = std::max(1, App::screenWidth()), h = std::max(1, App::screenHeight());
    // Compare with the clamped size. On a 10000 pixel wide screen the target is 8192 wide, and a
    // plain comparison would rebuild it, and lose its picture, on each call.
    if (!screen || screen->width() != std::min(w, 8192) || screen->height() != std::min(h, 8192))
        screen = std::make_unique<RenderTexture>(w, h, 24);
    return *screen;
}

bool ReadPixels(Texture2D& destination, int x, int y, int width, int height, int destX, int destY,
                const RenderTexture* source) {
    const RenderTexture* src = source ? source : RenderTexture::active();
    if (!src) src = &RenderTexture::screen();
    if (!src->IsCreated() || !RenderDevice::Acquire() || !destination.alive()) return false;
    // Clip the rectangle to the source and to the destination.
    const int dw = destination.width(), dh = destination.height();
    int sx0 = std::max(x, 0), sy0 = std::max(y, 0);
    int sx1 = std::min(x + width, src->width()), sy1 = std::min(y + height, src->height());
    // Carry the destination's borders back into source coordinates. With x 0, width 10, destX -2
    // and a destination 5 wide, the left edge becomes 2 and the right edge 7: five columns,
    // landing at tx 0.
    sx0 = std::max(sx0, x + (0 - destX));
    sy0 = std::max(sy0, y + (0 - destY));
    sx1 = std::min(sx1, x + (dw - destX));
    sy1 = std::min(sy1, y + (dh - destY));
    if (sx1 <= sx0 || sy1 <= sy0) return true;  // nothing overlaps
    const int w = sx1 - sx0, h = sy1 - sy0;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, src->framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(sx0, sy0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // The one flip: bottom-left rows into the texture's top-down rows.
    std::vector<uint8_t> pixels = destination.pixels();
    if (pixels.size() != static_cast<size_t>(dw) * dh * 4) pixels.assign(static_cast<size_t>(dw) * dh * 4, 0);
    const int tx = destX + (sx0 - x), ty = destY + (sy0 - y);  // bottom-left destination of the block
    for (int r = 0; r < h; ++r) {
        // Row 0 of the block is its lowest. In a destination 5 high with ty 0 it goes to row 4,
        // the last one in top-down order.
        const int rowFromTop = dh - 1 - (ty + r);
        std::copy_n(rows.data() + static_cast<size_t>(r) * w * 4, static_cast<size_t>(w) * 4,
                    pixels.data() + (static_cast<size_t>(rowFromTop) * dw + tx) * 4);
    }
    return destination.SetPixels(pixels);
}

}  // namespace platform

#pragma once
// An offscreen render target: an RGBA8 colour texture with an optional 24-bit depth buffer, on the process's
// render device. GPU objects are made on first use (`Create`), so a render texture can be built and sized
// while no device exists; without a device it simply stays uncreated and reads back nothing.
//
// Rows: a render texture's rows run bottom-up (row 0 is the bottom of the picture), as the engine reads
// them. `ReadPixels` into a Texture2D flips them once into the texture's top-down order.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/assets/Texture.h"

namespace platform {

class RenderTexture {
public:
    // Sizes are clamped to 1..8192; depth is 0 (none) or 24 (16 and 32 are taken as 24).
    RenderTexture(int width, int height, int depth = 24);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }

    // Makes the GPU objects now; false without a render device.
    bool Create();
    bool IsCreated() const { return fbo_ != 0; }
    // Frees the GPU objects (the next render makes them again).
    void Release();

    // Copies the whole target into `rgba` (width*height*4 bytes), rows bottom-up. False when it was never
    // rendered or there is no device; `rgba` is then left untouched.
    bool ReadPixelsBottomUp(std::vector<uint8_t>& rgba) const;

    // GL names, for the renderer.
    uint32_t framebuffer() const { return fbo_; }
    uint32_t colorTexture() const { return color_; }

    // A render texture from the pool: one released earlier with the same size and depth, or a new one.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 24);
    // Gives it back to the pool (null is ignored). The pool keeps at most 8 idle targets.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static size_t idleTemporaryCount();
    static void ClearTemporaryPool();

    // The target that ReadPixels reads from when given none (null: the screen).
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

    // The screen: a target of App::screenWidth() x App::screenHeight(), resized when the screen size changes.
    static RenderTexture& screen();

private:
    int width_, height_, depth_;
    uint32_t fbo_ = 0, color_ = 0, depthBuffer_ = 0;
};

// Reads `width` x `height` pixels from (x, y) of `source` (null: RenderTexture::active(), then the screen)
// into `destination` at (destX, destY), both in bottom-left coordinates, and applies them. `destination`
// keeps its own size; pixels outside either image are skipped. False without a device or a rendered source.
bool ReadPixels(Texture2D& destination, int x, int y, int width, int height, int destX = 0, int destY = 0,
                const RenderTexture* source = nullptr);

}  // namespace platform

/*
 * Stores an image in memory and keeps its size, pixel buffer and version number in step. The
 * buffer holds width * height * 4 bytes, and methods that change size or pixels bump the version
 * after the change.
 */
#include "platform/assets/Texture.h"

#include <algorithm>

#include "platform/assets/ImageCodec.h"

namespace platform {

namespace {
// Negative sides become 0, which gives an empty buffer.
int ClampSide(int v) { return std::clamp(v, 0, kMaxImageSide); }
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(ClampSide(width)), height_(ClampSide(height)), format_(format) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

// Also runs after Destroy, so Release has to accept a second call.
Texture2D::~Texture2D() { gpu.Release(); }

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    if (destroyed_) return false;
    // Decoding goes into a local image, so a failure leaves size, pixels and version untouched.
    DecodedImage img;
    if (!DecodeImage(bytes, img)) return false;
    width_ = img.width;
    height_ = img.height;
    pixels_ = std::move(img.rgba);
    ++version_;
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    if (destroyed_ || pixels_.empty()) return {};
    return EncodePng(pixels_, width_, height_);
}

Rgba8 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return {};
    // Four bytes per pixel, row by row: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    // Each call bumps the version; for many pixels SetPixels does it once.
    ++version_;
}

bool Texture2D::SetPixels(std::span<const uint8_t> rgba) {
    if (destroyed_ || rgba.size() != static_cast<size_t>(width_) * height_ * 4) return false;
    pixels_.assign(rgba.begin(), rgba.end());
    ++version_;
    return true;
}

void Texture2D::Reinitialize(int width, int height) {
    if (destroyed_) return;
    width_ = ClampSide(width);
    height_ = ClampSide(height);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    ++version_;
}

void Texture2D::Destroy() {
    Asset::Destroy();
    pixels_.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    pixels_.shrink_to_fit();
    width_ = height_ = 0;
    gpu.Release();
    ++version_;
}

}  // namespace platform

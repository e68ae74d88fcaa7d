#pragma once
// CPU-side 2D texture: RGBA8 pixels, rows top-down (row 0 is the top of the image), with a wrap mode and a
// format label. The label records what the texture was made as (the renderer may pick a GPU format from it);
// the pixels are always RGBA8.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace platform {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class TextureFormat { RGBA32, ETC2_RGBA8, PVRTC_RGBA4 };

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

class Texture2D : public Asset {
public:
    // Width and height are clamped to 0..16384; a 0 by 0 texture has no pixels until `LoadImage`.
    Texture2D(int width = 0, int height = 0, TextureFormat format = TextureFormat::RGBA32);
    ~Texture2D() override;
    AssetKind kind() const override { return AssetKind::Texture2D; }

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Decodes PNG or JPEG bytes into this texture, taking the image's own size. Bad bytes: false and the
    // texture is left unchanged.
    bool LoadImage(std::span<const uint8_t> bytes);
    // PNG of the current pixels; empty when the texture is destroyed or has no pixels.
    std::vector<uint8_t> EncodeToPNG() const;

    // Out-of-range coordinates: GetPixel gives {0,0,0,0}, SetPixel does nothing.
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 c);
    // Replaces all pixels; `pixels` must hold width*height*4 bytes, else false.
    bool SetPixels(std::span<const uint8_t> rgba);
    // Resizes to w by h, clearing to transparent black.
    void Reinitialize(int width, int height);

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Bumped on every change of the pixels, so the renderer knows when to upload again.
    uint64_t version() const { return version_; }

    void Destroy() override;
    GpuSlot gpu;

private:
    int width_ = 0, height_ = 0;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

}  // namespace platform

#pragma once
// Textures from image bytes in the texture format of the running platform.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Texture.h"

namespace QFrame {

class TextureUtils {
public:
    // From the file's bytes; an empty path, a missing file or bad bytes give null.
    static std::shared_ptr<platform::Texture2D> CreateTexture(int width, int height, const std::string& path);
    // From PNG or JPEG bytes; decoding sets the real size (callers pass 0 by 0). No bytes give null.
    static std::shared_ptr<platform::Texture2D> CreateTexture(int width, int height, const std::vector<std::uint8_t>& bytes);
    // Android: ETC2 RGBA8 (RGBA32 where the device lacks it); iPhone and the macOS editor: PVRTC RGBA4;
    // the Windows editor: ETC2 RGBA8; this Linux build: RGBA32.
    static platform::TextureFormat PlatformFormat();
    // Tests and device glue: whether the device can sample the compressed format (default true).
    static inline bool compressedFormatSupported = true;
};

}  // namespace QFrame

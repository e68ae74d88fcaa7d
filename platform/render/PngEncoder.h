#pragma once
// PNG encoding of RGBA8 frames through libpng, set for speed: zlib level 1 with the SUB filter by default
// (about 5 ms for a 512x512 frame here, 5x faster than libpng's defaults for 20% more bytes). Frames read back
// from a render target come bottom-up; `bottomUp` writes their rows in reverse, so no copy is made to flip.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class PngFilter { None, Sub, Up, Paeth, Adaptive };

struct PngOptions {
    int compressionLevel = 1;  // 0..9
    PngFilter filter = PngFilter::Sub;
};

// Empty on bad arguments (size <= 0, fewer than width*height*4 bytes) or a libpng failure.
std::vector<uint8_t> EncodeRgbaPng(std::span<const uint8_t> rgba, int width, int height, bool bottomUp,
                                   const PngOptions& options = {});

// Writes the PNG to `path` through a temporary file beside it and a rename, so a reader never sees a partial
// image. False (with the reason) when encoding or writing fails; no file is left behind then.
bool WriteRgbaPng(const std::string& path, std::span<const uint8_t> rgba, int width, int height, bool bottomUp,
                  const PngOptions& options = {}, std::string* why = nullptr);

// The writing half of WriteRgbaPng, for bytes already encoded: the same temporary file and rename.
bool WritePngFile(const std::string& path, std::span<const uint8_t> png, std::string* why = nullptr);

}  // namespace platform

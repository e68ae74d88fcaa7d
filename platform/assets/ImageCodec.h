#pragma once
// PNG/JPEG decoding (stb_image) and fast PNG encoding (libpng, zlib level 1, SUB filter).
// Input bytes are untrusted: only PNG and JPEG signatures are accepted, sizes above 16384 on a side or
// 64 M pixels are refused, and every failure returns false with the reason.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width*height*4, rows top-down
};

enum class ImageFormat { Unknown, Png, Jpeg };
ImageFormat SniffImageFormat(std::span<const uint8_t> bytes);

bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string* why = nullptr);
// Empty on bad arguments (w or h <= 0, too few bytes).
std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int width, int height);

constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 64LL * 1024 * 1024;

}  // namespace platform

/*
 * Turns PNG or JPEG bytes into top-down RGBA pixels and RGBA pixels into PNG bytes. Decoding goes
 * from signature check to header check to full decode, so a bad type or size is refused before any
 * pixel memory is requested. Encoding streams libpng's output into a growing vector through a
 * write callback. The two directions share only the side limit and keep no state between calls.
 */
#include "platform/assets/ImageCodec.h"

#include <png.h>
#include <stb/stb_image.h>

#include <csetjmp>
#include <cstring>

namespace platform {

ImageFormat SniffImageFormat(std::span<const uint8_t> bytes) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& out, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (bytes.empty()) return fail("no bytes");
    if (SniffImageFormat(bytes) == ImageFormat::Unknown) return fail("not a PNG or JPEG image");
    // stb_image takes the length as an int, so a larger span would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("image too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // Reads only the header, so the limits are applied before the decoder allocates for the
    // claimed size.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return fail(stbi_failure_reason());
    // Both limits matter: 16384 x 4096 is exactly the pixel limit and passes, while 16384 x 16384
    // passes the side test but has four times too many pixels. The 64-bit cast keeps the product
    // from overflowing.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<int64_t>(w) * h > kMaxImagePixels)
        return fail("image size out of range");
    // The final 4 forces RGBA output; comp still receives the file's own channel count, so it must
    // not be used to size the buffer.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!pixels) return fail(stbi_failure_reason() ? stbi_failure_reason() : "decode failed");
    // The result is written only from here on, so a refused image leaves the caller's previous
    // contents in place.
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

namespace {
// libpng calls this repeatedly with pieces of the file; appending keeps them in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* buf = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    buf->insert(buf->end(), data, data + length);
}
void PngFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int width, int height) {
    std::vector<uint8_t> result;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return result;
    const size_t stride = static_cast<size_t>(width) * 4;
    // Width 3 and height 2 need 12 * 2 = 24 bytes. Extra bytes are accepted and ignored.
    if (rgba.size() < stride * height) return result;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return result;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return result;
    }
    std::vector<png_bytep> rows(height);
    // libpng wants non-const row pointers but only reads them when writing, hence the cast.
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba.data() + stride * y);
    // With no error handler installed, libpng reports errors by jumping back here. Partial output
    // is dropped, so the caller gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &result, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return result;
}

}  // namespace platform

/*
 * Turns RGBA rows into PNG bytes in memory, then puts those bytes on disk under a temporary name
 * and renames the file. EncodeRgbaPng drives libpng, with AppendBytes collecting its output into a
 * vector; WritePngFile knows nothing of pixels and stores any bytes it is given. WriteRgbaPng
 * joins the two, and callers that want to time or run them separately can call each half directly.
 */
#include "platform/render/PngEncoder.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes to memory, so there is nothing to flush. An explicit function is needed because
// libpng would otherwise use its default flush, which expects a stdio file.
void Flush(png_structp) {}
}  // namespace

std::vector<uint8_t> EncodeRgbaPng(std::span<const uint8_t> rgba, int width, int height, bool bottomUp,
                                   const PngOptions& options) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(width) * 4;
    // The rows point into the caller's buffer, which must stay alive until the write ends.
    // Bottom-up input is flipped by pointer order alone: with height 3, output rows 0, 1, 2 read
    // source rows 2, 1, 0.
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data() + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y));
    // A starting guess of a quarter of the raw size, 256 KiB for 512x512; the vector still grows
    // if the image compresses less well.
    out.reserve(stride * height / 4);
    // Nothing set before this point is changed after it, so a jump back finds every local intact.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // libpng reports errors by jumping back here. By then `out` may hold part of a stream, so
        // an empty vector is returned in its place.
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, Flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, std::clamp(options.compressionLevel, 0, 9));
    int filter = PNG_ALL_FILTERS;
    switch (options.filter) {
        case PngFilter::None: filter = PNG_FILTER_NONE; break;
        case PngFilter::Sub: filter = PNG_FILTER_SUB; break;
        case PngFilter::Up: filter = PNG_FILTER_UP; break;
        case PngFilter::Paeth: filter = PNG_FILTER_PAETH; break;
        case PngFilter::Adaptive: filter = PNG_ALL_FILTERS; break;
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteRgbaPng(const std::string& path, std::span<const uint8_t> rgba, int width, int height, bool bottomUp,
                  const PngOptions& options, std::string* why) {
    auto fail = [why](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    const std::vector<uint8_t> png = EncodeRgbaPng(rgba, width, height, bottomUp, options);
    if (png.empty()) return fail("cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    return WritePngFile(path, png, why);
}

bool WritePngFile(const std::string& path, std::span<const uint8_t> png, std::string* why) {
    auto fail = [why](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    // Being in the same folder keeps the rename within one file system. Concurrent calls need
    // different paths, since equal paths share this temporary name.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot open " + temp);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Closing pushes out buffered bytes, so a full disk may only show up now; the stream is
        // therefore tested after the close and before the rename.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return fail("cannot write " + temp);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail("cannot rename " + temp + " to " + path);
    }
    return true;
}

}  // namespace platform

#pragma once
// Small helpers of the tests that look at captured screens: a PNG as RGB rows, and the mean difference of
// two pictures over a box.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/ImageCodec.h"
#include "tests/support/TextFiles.h"

namespace testimages {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // rows top-down, 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &px[size_t(y * width + x) * 3]; }
};

// Empty (width 0) when the file is not a picture.
inline Rgb Png(const std::filesystem::path& p) {
    const std::string bytes = testtext::ReadAll(p);
    platform::DecodedImage img;
    Rgb out;
    if (!platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), img)) return out;
    out.width = img.width;
    out.height = img.height;
    for (size_t i = 0; i < img.rgba.size(); i += 4) out.px.insert(out.px.end(), {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]});
    return out;
}

// Mean per-channel difference of two pictures over a box given in fractions of the picture (`b` is sampled
// at the same fractions, so the two may differ in size).
inline double MeanDiff(const Rgb& a, const Rgb& b, double x0, double y0, double x1, double y1) {
    double sum = 0;
    long n = 0;
    for (int y = int(y0 * a.height); y < int(y1 * a.height); ++y)
        for (int x = int(x0 * a.width); x < int(x1 * a.width); ++x) {
            const int bx = x * b.width / a.width, by = y * b.height / a.height;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(bx, by)[c]));
            n += 3;
        }
    return n ? sum / double(n) : 0;
}

}  // namespace testimages

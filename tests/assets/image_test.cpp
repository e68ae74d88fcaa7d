/*
 * Checks PNG and JPEG decoding and the CPU-side pixel store of Texture2D without a graphics
 * device. Generated pixels are encoded in memory and fed back through LoadImage, so no sample
 * files are needed. Damaged inputs go through both DecodeImage, which reports a reason, and
 * LoadImage, which must leave the texture as it was. The last test covers pixel bounds, the
 * version counter and the state after Destroy.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "platform/assets/ImageCodec.h"
#include "platform/assets/Texture.h"

using namespace platform;

namespace {
// Red ramps over the width, so w = 7 and x = 3 give 3 * 255 / 6 = 127; max(1, ...) avoids dividing
// by zero when w is 1. Green carries the row, so swapped axes or channels change the result.
Texture2D Gradient(int w, int h) {
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / std::max(1, w - 1)), static_cast<uint8_t>(y), 17,
                              static_cast<uint8_t>(255 - x)});
    return t;
}
// stb may hand over the file in several chunks, so this appends to the vector behind ctx instead
// of replacing it.
void AppendJpeg(void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
}  // namespace

TEST(ImageCodec, PngRoundTripKeepsEveryPixelAndTakesTheRealSize) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 3}, {64, 33}}) {
        Texture2D src = Gradient(w, h);
        auto png = src.EncodeToPNG();
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(SniffImageFormat(png), ImageFormat::Png);
        Texture2D back(0, 0);  // callers pass 0 by 0; decoding sets the size
        ASSERT_TRUE(back.LoadImage(png));
        EXPECT_EQ(back.width(), w);
        EXPECT_EQ(back.height(), h);
        EXPECT_EQ(back.pixels(), src.pixels());
    }
}

TEST(ImageCodec, JpegDecodesToItsSizeWithCloseColours) {
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(stbi_write_jpg_to_func(AppendJpeg, &jpg, 16, 8, 3, rgb.data(), 95));
    Texture2D t;
    ASSERT_TRUE(t.LoadImage(jpg));
    EXPECT_EQ(t.width(), 16);
    EXPECT_EQ(t.height(), 8);
    Rgba8 p = t.GetPixel(5, 5);
    // JPEG is lossy, hence the tolerance of 6; the source has three channels, so alpha must come
    // back as 255.
    EXPECT_NEAR(p.r, 200, 6);
    EXPECT_NEAR(p.g, 40, 6);
    EXPECT_NEAR(p.b, 90, 6);
    EXPECT_EQ(p.a, 255);
}

TEST(ImageCodec, BadBytesFailAndLeaveTheTextureAlone) {
    Texture2D good = Gradient(4, 4);
    auto png = good.EncodeToPNG();
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<uint8_t> badCrcBody = png;
    // After 8 signature bytes, 25 of IHDR and 4 of length, bytes 37 to 40 hold the next chunk's
    // type.
    badCrcBody[40] ^= 0xFF;
    std::vector<uint8_t> hugeHeader = png;  // IHDR claims 100000 x 100000
    // PNG stores width and height big-endian at 16 and 20: 0x000186A0 is 100000.
    hugeHeader[16] = 0, hugeHeader[17] = 1, hugeHeader[18] = 0x86, hugeHeader[19] = 0xA0;
    hugeHeader[20] = 0, hugeHeader[21] = 1, hugeHeader[22] = 0x86, hugeHeader[23] = 0xA0;
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"random", std::vector<uint8_t>(100, 0x42)},
                 {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
                 {"truncated png", truncated},
                 {"corrupt png body", badCrcBody},
                 {"huge size", hugeHeader},
                 {"gif is not accepted", gif},
                 {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xE0}}};
    for (const auto& c : cases) {
        Texture2D t = Gradient(4, 4);
        std::string why;
        DecodedImage img;
        EXPECT_FALSE(DecodeImage(c.bytes, img, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_FALSE(t.LoadImage(c.bytes)) << c.what;
        EXPECT_EQ(t.width(), 4) << c.what;
        EXPECT_EQ(t.pixels(), good.pixels()) << c.what;
    }
}

TEST(Texture, PixelsBoundsVersionAndDestroy) {
    Texture2D t(3, 2);
    const uint64_t v0 = t.version();
    t.SetPixel(2, 1, {1, 2, 3, 4});
    EXPECT_EQ(t.GetPixel(2, 1), (Rgba8{1, 2, 3, 4}));
    EXPECT_GT(t.version(), v0);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        t.SetPixel(x, y, {9, 9, 9, 9});  // ignored
        EXPECT_EQ(t.GetPixel(x, y), Rgba8{});
    }
    // A 3 by 2 RGBA image needs 24 bytes, so 5 are refused.
    EXPECT_FALSE(t.SetPixels(std::vector<uint8_t>(5)));
    static int released = 0;
    t.gpu.handle = 42;
    t.gpu.release = [](uint32_t h) { released = static_cast<int>(h); };
    // Destroy is final: even a valid PNG can't refill the texture afterwards.
    t.Destroy();
    EXPECT_FALSE(t.alive());
    EXPECT_EQ(released, 42);
    EXPECT_EQ(t.width(), 0);
    EXPECT_TRUE(t.EncodeToPNG().empty());
    EXPECT_FALSE(t.LoadImage(Gradient(2, 2).EncodeToPNG()));
}

/*
 * Turns a folder of numbered PNG frames into one looping GIF, reading the frames twice.
 * WriteFrameFolderGif gets the ordered list from ListFrameFiles, then walks the frames to check
 * sizes, notice transparency and sample colours for a shared palette. The second walk decodes them
 * again, maps pixels to palette indices through ColorMapper and writes them with the delays from
 * FrameDelays. The output grows under a temporary name and takes its final name once the encoder
 * has closed it.
 */
#include "host/gif/FrameGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>

#include "platform/assets/ImageCodec.h"

namespace tavimo_host {

namespace fs = std::filesystem;

namespace {

// The last palette slot. Pass 1 limits colours to 255 entries when it meets transparent pixels, so
// the mapper then hands out 0 to 254.
constexpr int kTransparentIndex = 255;

// "12.png" -> 12; anything else (leading zeros, other names, overflow) -> -1.
long FrameNumber(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0) return -1;
    const std::string digits = name.substr(0, name.size() - 4);
    // Nine digits at most keep n within a 32-bit long. Refusing "07" while accepting "0" gives
    // every number one spelling, so two files cannot claim the same frame.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
    long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool LoadFrame(const fs::path& file, platform::DecodedImage& image, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read " + file.filename().string();
        return false;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (platform::SniffImageFormat(bytes) != platform::ImageFormat::Png) {
        why = file.filename().string() + " is not a PNG";
        return false;
    }
    std::string reason;
    if (!platform::DecodeImage(bytes, image, &reason)) {
        why = file.filename().string() + " cannot be decoded: " + reason;
        return false;
    }
    return true;
}

// Nearest palette entry per 15-bit colour, filled on first use.
class ColorMapper {
public:
    // The palette is held by reference and must outlive the mapper. A cache value of -1 means not
    // looked up yet.
    ColorMapper(const std::vector<GifColorType>& palette, int usable) : palette_(palette), usable_(usable) { cache_.fill(-1); }
    uint8_t Map(uint8_t r, uint8_t g, uint8_t b) {
        // Keeps the top five bits of each channel: (200, 100, 50) becomes 25, 12, 6 and key 25 *
        // 1024 + 12 * 32 + 6 = 25990.
        const int key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        int16_t& slot = cache_[key];
        if (slot < 0) {
            // Distances are measured from the middle of the bucket, (204, 100, 52) in that case,
            // so the cached answer does not depend on which colour came first.
            const int cr = (r & 0xF8) | 4, cg = (g & 0xF8) | 4, cb = (b & 0xF8) | 4;
            int best = 0, bestDistance = std::numeric_limits<int>::max();
            for (int i = 0; i < usable_; ++i) {
                const int dr = cr - palette_[i].Red, dg = cg - palette_[i].Green, db = cb - palette_[i].Blue;
                const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (d < bestDistance) bestDistance = d, best = i;
            }
            slot = static_cast<int16_t>(best);
        }
        return static_cast<uint8_t>(slot);
    }

private:
    const std::vector<GifColorType>& palette_;
    int usable_;
    std::array<int16_t, 1 << 15> cache_;
};

struct GifCloser {
    GifFileType* gif = nullptr;
    ~GifCloser() {
        if (gif) EGifCloseFile(gif, nullptr);
    }
};

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

}  // namespace

bool ListFrameFiles(const fs::path& folder, std::vector<fs::path>& frames, std::string& why) {
    frames.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        why = "no frame folder " + folder.string();
        return false;
    }
    // Keyed by number so that 2 comes before 10, which text order would reverse.
    std::map<long, fs::path> numbered;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const long n = FrameNumber(entry.path().filename().string());
        if (n >= 0) numbered.emplace(n, entry.path());
    }
    if (ec) {
        why = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    if (numbered.empty()) {
        why = "no frames (0.png, 1.png ...) in " + folder.string();
        return false;
    }
    long expected = 0;
    for (const auto& entry : numbered) {
        // Keys ascend, so the first mismatch is the lowest missing number: with 0, 1 and 3
        // present, expected is 2 when entry 3 arrives.
        if (entry.first != expected) {
            why = "frame " + std::to_string(expected) + ".png is missing in " + folder.string() + " (frames run to " +
                  std::to_string(numbered.rbegin()->first) + ".png)";
            frames.clear();
            return false;
        }
        frames.push_back(entry.second);
        ++expected;
    }
    return true;
}

// Rounds the running total instead of each delay, so errors do not add up: at 15 fps the totals 7,
// 13, 20 give delays of 7, 6, 7. A rate that is not positive, NaN included, gives an empty list.
std::vector<int> FrameDelays(int count, double framesPerSecond) {
    std::vector<int> delays;
    if (count <= 0 || !(framesPerSecond > 0)) return delays;
    long previous = 0;
    for (int i = 1; i <= count; ++i) {
        const long total = std::lround(i * 100.0 / framesPerSecond);
        delays.push_back(static_cast<int>(std::max(1L, total - previous)));
        // previous stays equal to the sum of the delays handed out, including those raised to 1.
        // At 200 fps the second total is 1 again, the delay is still 1 and previous becomes 2.
        previous = std::max(total, previous + 1);
    }
    return delays;
}

FrameGifReport WriteFrameFolderGif(const fs::path& folder, const FrameGifOptions& options) {
    FrameGifReport report;
    if (!(options.framesPerSecond > 0) || options.framesPerSecond > 100) {
        report.error = "frame rate " + std::to_string(options.framesPerSecond) + " is not in (0, 100]";
        return report;
    }
    std::vector<fs::path> files;
    if (!ListFrameFiles(folder, files, report.error)) return report;

    // Pass 1: sizes, transparency and a palette sample of every frame.
    platform::DecodedImage image;
    if (!LoadFrame(files[0], image, report.error)) return report;
    const int width = image.width, height = image.height;
    const uint64_t framePixels = static_cast<uint64_t>(width) * height;
    // Thirty frames of 320 x 320 hold 3072000 pixels; divided by 262144 that gives 11, so every
    // eleventh pixel is a candidate. Small sets give 0, raised to 1, and a budget below 1 counts
    // as 1.
    const uint64_t stride = std::max<uint64_t>(1, framePixels * files.size() / std::max(1, options.sampleBudget));
    std::vector<GifByteType> red, green, blue;
    bool anyTransparent = false;
    uint64_t position = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        if (f > 0 && !LoadFrame(files[f], image, report.error)) return report;
        if (image.width != width || image.height != height) {
            report.error = files[f].filename().string() + " is " + std::to_string(image.width) + "x" +
                           std::to_string(image.height) + ", 0.png is " + std::to_string(width) + "x" + std::to_string(height);
            return report;
        }
        // position runs on across frames and counts transparent pixels too, so the sampling step
        // does not restart with a frame.
        for (uint64_t p = 0; p < framePixels; ++p, ++position) {
            const uint8_t* px = &image.rgba[p * 4];
            if (px[3] < 128) {
                anyTransparent = true;
                continue;
            }
            if (position % stride == 0) {
                red.push_back(px[0]);
                green.push_back(px[1]);
                blue.push_back(px[2]);
            }
        }
    }

    std::vector<GifColorType> palette(256, GifColorType{0, 0, 0});
    int usable = anyTransparent ? 255 : 256;
    if (!red.empty()) {
        int size = usable;
        std::vector<GifByteType> indices(red.size());
        // The samples go in as an image one pixel high. size comes back as the number of colours
        // found; the indices go unread, since pass 2 maps pixels itself.
        if (GifQuantizeBuffer(static_cast<unsigned>(red.size()), 1, &size, red.data(), green.data(), blue.data(),
                              indices.data(), palette.data()) == GIF_ERROR) {
            report.error = "the palette could not be chosen";
            return report;
        }
        usable = std::clamp(size, 1, usable);
    } else {
        usable = 1;  // every pixel is transparent
    }
    red = {}, green = {}, blue = {};

    // Pass 2: one frame at a time into the GIF, through a temporary file.
    const fs::path target = folder / options.fileName;
    // Placed beside the target, so the final rename stays on one file system.
    const fs::path temporary = folder / (options.fileName + ".partial");
    const std::vector<int> delays = FrameDelays(static_cast<int>(files.size()), options.framesPerSecond);
    int code = 0;
    {
        GifCloser out;
        out.gif = EGifOpenFileName(temporary.c_str(), false, &code);
        if (!out.gif) {
            report.error = "cannot create " + temporary.string() + ": " + GifError(code);
            return report;
        }
        auto fail = [&](const std::string& what) {
            report.error = what + ": " + GifError(out.gif->Error);
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return report;
        };
        // Must precede the screen descriptor, which writes the version stamp; the extensions used
        // below belong to GIF89a.
        EGifSetGifVersion(out.gif, true);
        ColorMapObject* map = GifMakeMapObject(256, palette.data());
        const int screen = EGifPutScreenDesc(out.gif, width, height, 8, 0, map);
        // giflib makes its own copy of the map, so this one is freed whether or not the write
        // succeeded.
        GifFreeMapObject(map);
        if (screen == GIF_ERROR) return fail("cannot write the screen descriptor");
        // Loop for ever.
        const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType loop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(out.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(out.gif, sizeof netscape, netscape) == GIF_ERROR ||
            EGifPutExtensionBlock(out.gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(out.gif) == GIF_ERROR)
            return fail("cannot write the loop block");

        ColorMapper mapper(palette, usable);
        std::vector<GifByteType> row(width);
        for (size_t f = 0; f < files.size(); ++f) {
            if (!LoadFrame(files[f], image, report.error)) {
                std::error_code ignored;
                fs::remove(temporary, ignored);
                return report;
            }
            GraphicsControlBlock gcb{};
            // Without transparency a frame paints the whole canvas, so the previous one needs no
            // clearing.
            gcb.DisposalMode = anyTransparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
            gcb.UserInputFlag = false;
            gcb.DelayTime = delays[f];
            gcb.TransparentColor = anyTransparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&gcb, extension);
            // The control block applies to the image that follows it, so it goes first. The null
            // colour map selects the shared palette.
            if (EGifPutExtension(out.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
                EGifPutImageDesc(out.gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
                return fail("cannot write frame " + std::to_string(f));
            for (int y = 0; y < height; ++y) {
                const uint8_t* px = &image.rgba[static_cast<size_t>(y) * width * 4];
                for (int x = 0; x < width; ++x, px += 4)
                    row[x] = px[3] < 128 ? kTransparentIndex : mapper.Map(px[0], px[1], px[2]);
                if (EGifPutLine(out.gif, row.data(), width) == GIF_ERROR) return fail("cannot write frame " + std::to_string(f));
            }
        }
        // The handle leaves the closer before the explicit close, or its destructor would close it
        // a second time. The close finishes the file, so its result has to be checked.
        GifFileType* done = out.gif;
        out.gif = nullptr;
        if (EGifCloseFile(done, &code) == GIF_ERROR) {
            report.error = "cannot finish " + temporary.string() + ": " + GifError(code);
            return report;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        report.error = "cannot move the GIF into place at " + target.string();
        return report;
    }
    report.ok = true;
    report.path = target.string();
    report.frames = static_cast<int>(files.size());
    report.width = width;
    report.height = height;
    return report;
}

}  // namespace tavimo_host

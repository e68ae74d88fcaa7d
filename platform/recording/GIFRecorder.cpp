/*
 * Writes frames straight into a GIF file through giflib as they are committed, without a queue or
 * thread. The constructor opens the file and writes the shared palette and loop block, CommitFrame
 * appends one full-size image, and Dispose closes the file and schedules the completion. The first
 * failure is kept in error_: later frames are then ignored, and Dispose deletes the file and
 * delivers an empty path. The palette layout built in the constructor and the index computed by
 * PaletteIndex must agree.
 */
#include "platform/recording/GIFRecorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/recording/RecordingFiles.h"

namespace platform::recording {

namespace {

// The product must not exceed 256, because the colour map has 256 entries and PaletteIndex returns
// a byte.
constexpr int kRed = 6, kGreen = 7, kBlue = 6;  // 252 colours of the 256 a GIF palette holds

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Level(uint8_t v, int levels, float dither) {
    const int q = static_cast<int>(std::floor(v * (levels - 1) / 255.0f + dither));
    return std::clamp(q, 0, levels - 1);
}

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "GIF error " + std::to_string(code);
}

// Hands the path to the completion on the main thread, in the network phase of the next frame.
void DeliverLater(GIFRecorder::Completion completion, std::string path) {
    if (!completion) return;
    // The hook has to remove itself, but its id is known only after AddFrameHook returns; the
    // shared int carries the id into the lambda. Removing it before the call makes the delivery
    // happen once.
    auto id = std::make_shared<int>(0);
    *id = Engine::AddFrameHook(FramePhase::Network, [id, completion = std::move(completion), path = std::move(path)] {
        Engine::RemoveFrameHook(*id);
        Engine::Guard("recording completion", [&] { completion(path); });
    });
}

}  // namespace

struct GIFRecorder::File {
    GifFileType* gif = nullptr;
};

uint8_t GIFRecorder::PaletteIndex(uint8_t r, uint8_t g, uint8_t b, int x, int y) {
    // The mask by 3 repeats the 4x4 pattern over the picture. Thresholds run from 0.03125 to
    // 0.96875, so exact levels such as 0 and 255 are not shifted.
    const float d = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f;
    // Red varies slowest and blue fastest, as in the constructor's loops: pure red gives (5 * 7 +
    // 0) * 6 + 0 = 210, and white gives 251.
    return static_cast<uint8_t>((Level(r, kRed, d) * kGreen + Level(g, kGreen, d)) * kBlue + Level(b, kBlue, d));
}

GIFRecorder::GIFRecorder(int width, int height, float frameDuration, Completion completion)
    : width_(width), height_(height), completion_(std::move(completion)) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::invalid_argument("GIF recorder: size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
    // The negated comparison refuses NaN, and isfinite refuses infinity, before lround sees them.
    if (!(frameDuration > 0) || !std::isfinite(frameDuration))
        throw std::invalid_argument("GIF recorder: frame duration must be a positive number");
    delay_ = static_cast<int>(std::clamp<long>(std::lround(frameDuration), 2, 65535));
    path_ = detail::NewRecordingPath(".gif");
    file_ = std::make_unique<File>();
    int code = 0;
    file_->gif = EGifOpenFileName(path_.c_str(), false, &code);
    // No throw here: the object stays usable with error_ set, and Dispose reports the failure
    // through the completion.
    if (!file_->gif) {
        error_ = "opening " + path_ + ": " + GifError(code);
        return;
    }
    // Has to precede the screen descriptor, which writes the version stamp; the extension blocks
    // below belong to GIF89a.
    EGifSetGifVersion(file_->gif, true);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // Entries 252 to 255 stay black and are not produced by PaletteIndex.
    for (int i = 0; i < 256; ++i) map->Colors[i] = {0, 0, 0};
    for (int r = 0; r < kRed; ++r)
        for (int g = 0; g < kGreen; ++g)
            for (int b = 0; b < kBlue; ++b)
                map->Colors[(r * kGreen + g) * kBlue + b] = {static_cast<GifByteType>(r * 255 / (kRed - 1)),
                                                             static_cast<GifByteType>(g * 255 / (kGreen - 1)),
                                                             static_cast<GifByteType>(b * 255 / (kBlue - 1))};
    const int screen = EGifPutScreenDesc(file_->gif, width, height, 8, 0, map);
    // giflib made its own copy of the map for the screen descriptor, so this one can go.
    GifFreeMapObject(map);
    // Loop for ever (the NETSCAPE2.0 block, count 0).
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (screen == GIF_ERROR || EGifPutExtensionLeader(file_->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file_->gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(file_->gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(file_->gif) == GIF_ERROR)
        error_ = "writing the GIF header: " + GifError(file_->gif->Error);
    row_.resize(static_cast<size_t>(width));
}

GIFRecorder::~GIFRecorder() { Dispose(); }

// lastStamp_ starts at -1, so a first frame stamped 0 is accepted; a repeated stamp is not.
bool GIFRecorder::WantsFrame(int64_t timestampNs) const { return !disposed_ && timestampNs > lastStamp_; }

void GIFRecorder::CommitFrame(const uint8_t* rgba, bool bottomUp, int64_t timestampNs) {
    if (!WantsFrame(timestampNs) || !rgba) return;
    lastStamp_ = timestampNs;
    if (!error_.empty()) return;
    GifFileType* gif = file_->gif;
    GraphicsControlBlock gcb{};
    // Each image covers the whole screen without transparent pixels, so the previous one need not
    // be cleared.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay_;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, width_, height_, false, nullptr) == GIF_ERROR) {
        error_ = "writing a frame: " + GifError(gif->Error);
        return;
    }
    const size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // GIF rows go out top first. For a bottom-up picture of height 4, output row 0 reads
        // source row 3.
        const uint8_t* src = rgba + stride * static_cast<size_t>(bottomUp ? height_ - 1 - y : y);
        for (int x = 0; x < width_; ++x) row_[x] = PaletteIndex(src[x * 4], src[x * 4 + 1], src[x * 4 + 2], x, y);
        if (EGifPutLine(gif, row_.data(), width_) == GIF_ERROR) {
            error_ = "writing a frame: " + GifError(gif->Error);
            return;
        }
    }
    // Reached when every row was written, so a frame cut short by an error is not counted.
    ++frames_;
}

void GIFRecorder::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (file_ && file_->gif) {
        int code = 0;
        // A close error is recorded only if nothing failed earlier, so the log names the first
        // cause.
        if (EGifCloseFile(file_->gif, &code) == GIF_ERROR && error_.empty()) error_ = "finishing " + path_ + ": " + GifError(code);
        file_->gif = nullptr;
    }
    if (error_.empty() && frames_ == 0) error_ = "no frame was recorded";
    std::string result = path_;
    if (!error_.empty()) {
        Log::Error("GIF recorder: " + path_ + " not written: " + error_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        result.clear();
    }
    DeliverLater(std::move(completion_), std::move(result));
}

}  // namespace platform::recording

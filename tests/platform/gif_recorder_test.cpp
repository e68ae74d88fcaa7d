// The recording kit's GIF recorder and the camera input's frame skip: files read back with giflib and ffprobe.
#include "render/RenderFixture.h"

#include <gif_lib.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/recording/CameraInput.h"
#include "platform/recording/GIFRecorder.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/recording/RealtimeClock.h"
#include "support/MediaProbe.h"

namespace {

using namespace rendertest;
using namespace platform::recording;
namespace fs = std::filesystem;

// Records small GIFs, either from hand-made pixel buffers or through a CameraInput, and decodes
// the finished files to check size, delays and colours. Read turns a file into a ReadGif that no
// longer depends on giflib's memory, and the fixture gives each test its own folder as the
// persistent data path. The recorder reports its path through a callback in a later frame, so the
// tests finish the recorder, step the engine once and then look at the result.
struct ReadGif {
    bool ok = false;
    int width = 0, height = 0, frames = 0;
    std::vector<int> delays;
    // Colour of (x, y) (top-down) in frame `f`.
    std::function<GifColorType(int f, int x, int y)> pixel;
};

// On failure ok stays false and pixel stays empty, so a caller must check ok before it calls
// pixel.
ReadGif Read(const std::string& path) {
    ReadGif r;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) return r;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &code);
        return r;
    }
    r.ok = true;
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    r.frames = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
        // A frame without a graphics control block reads as delay 0. Delays are in hundredths of a
        // second.
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        r.delays.push_back(gcb.DelayTime);
    }
    // Copy what the checks read before the file closes.
    std::vector<std::vector<uint8_t>> indices;
    // Copies width * height indices per image, which requires each image to span the whole canvas.
    for (int i = 0; i < gif->ImageCount; ++i) indices.emplace_back(gif->SavedImages[i].RasterBits, gif->SavedImages[i].RasterBits + r.width * r.height);
    // Colours come from the file's global colour map, so the frames must not rely on local ones.
    std::vector<GifColorType> palette(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    const int w = r.width;
    // Captures copies, because DGifCloseFile frees the raster and the colour map while pixel is
    // used long after.
    r.pixel = [indices, palette, w](int f, int x, int y) { return palette[indices[f][static_cast<size_t>(y) * w + x]]; };
    DGifCloseFile(gif, &code);
    return r;
}

class GifRecorderTest : public RenderTest {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("tavimo_gifrec_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Set before the base SetUp, so whatever that starts already sees this test's folder.
        App::SetPersistentDataPath(dir_.string());
        RenderTest::SetUp();
    }
    void TearDown() override {
        RenderTest::TearDown();
        // With an error code remove_all does not throw on a file system error, so a failed cleanup
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A frame whose top half is `top` and bottom half `bottom`, rows top-down.
    static std::vector<uint8_t> TwoBands(int w, int h, std::array<uint8_t, 3> top, std::array<uint8_t, 3> bottom) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With h = 6, rows 0 to 2 are top and 3 to 5 bottom; an odd height gives the extra
                // row to the bottom.
                const auto& c = y < h / 2 ? top : bottom;
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
            }
        return px;
    }
    fs::path dir_;
};

TEST_F(GifRecorderTest, RefusesSizesAndDurationsItCannotWrite) {
    struct Case {
        int w, h;
        float duration;
    };
    // NAN needs its own case because it compares false with everything, so a plain "duration <= 0"
    // check would let it through.
    for (const Case& c : {Case{0, 10, 15}, Case{10, -1, 15}, Case{8193, 10, 15}, Case{10, 10, 0}, Case{10, 10, -3}, Case{10, 10, NAN}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " duration " + std::to_string(c.duration));
        EXPECT_THROW(GIFRecorder(c.w, c.h, c.duration, nullptr), std::invalid_argument);
    }
    // Odd sizes are fine for a GIF; the delay is kept within what a GIF holds.
    GIFRecorder odd(7, 5, 0.4f, nullptr);
    EXPECT_EQ(odd.frameDelay(), 2);
    GIFRecorder longFrames(7, 5, 1e9f, nullptr);
    // The delay field of a GIF has 16 bits, so 65535 is the largest value it can hold.
    EXPECT_EQ(longFrames.frameDelay(), 65535);
}

TEST_F(GifRecorderTest, PaletteKeepsPureColoursAndDithersBetweenThem) {
    struct Case {
        uint8_t r, g, b;
        int index;
    };
    // Cube index (r * 7 + g) * 6 + b with 6 red, 7 green, 6 blue levels.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{255, 255, 255, 251}, Case{255, 0, 0, 210}, Case{0, 255, 0, 36}, Case{0, 0, 255, 5}}) {
        // White is (5 * 7 + 6) * 6 + 5 = 251 and red 5 * 7 * 6 = 210. These colours lie exactly on
        // a level, so the dither must not move them at any of the 16 positions.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(GIFRecorder::PaletteIndex(c.r, c.g, c.b, x, y), c.index) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << x << "," << y;
    }
    // Half-way grey between two blue levels: the dither mixes both over a 4x4 block.
    std::set<int> seen;
    // Six blue levels lie 255 / 5 = 51 apart, so 25 falls about midway between levels 0 and 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) seen.insert(GIFRecorder::PaletteIndex(0, 0, 25, x, y));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(GifRecorderTest, WritesEveryNewFrameWithItsDelayAndReportsThePathLater) {
    std::string reported = "none";
    GIFRecorder rec(8, 6, 15.0f, [&](const std::string& p) { reported = p; });
    const auto red = TwoBands(8, 6, {255, 0, 0}, {0, 0, 255});
    rec.CommitFrame(red.data(), false, 0);
    rec.CommitFrame(red.data(), false, 0);  // the same stamp: dropped
    EXPECT_FALSE(rec.WantsFrame(0));
    EXPECT_TRUE(rec.WantsFrame(1));
    rec.CommitFrame(red.data(), true, 100);  // bottom-up rows: the blue band comes first
    const std::string path = rec.path();
    rec.Dispose();
    EXPECT_EQ(reported, "none") << "the completion comes in a later frame";
    Engine::Step();
    EXPECT_EQ(reported, path);
    EXPECT_EQ(fs::path(path).parent_path().filename(), "recordings");
    EXPECT_EQ(fs::path(path).extension(), ".gif");
    const ReadGif g = Read(path);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.height, 6);
    EXPECT_EQ(g.frames, 2);
    // The stamps are 0 and 100, yet both delays are 15: the delay comes from the constructor's
    // duration, not from the stamps.
    EXPECT_EQ(g.delays, (std::vector<int>{15, 15}));
    EXPECT_EQ(g.pixel(0, 0, 0).Red, 255);
    EXPECT_EQ(g.pixel(0, 0, 5).Blue, 255);
    EXPECT_EQ(g.pixel(1, 0, 0).Blue, 255) << "rows given bottom-up are written top-down";
    EXPECT_EQ(g.pixel(1, 0, 5).Red, 255);
    const auto probe = mediaprobe::Streams(path);
    const auto* video = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(video) << "ffprobe reads the file";
    EXPECT_EQ((*video)["codec_name"], "gif");
}

TEST_F(GifRecorderTest, ARecordingWithoutFramesGivesNothing) {
    std::string reported = "none";
    std::string path;
    {
        GIFRecorder rec(8, 8, 15.0f, [&](const std::string& p) { reported = p; });
        // Copied out because the recorder is gone by the time the file is looked for.
        path = rec.path();
    }  // the destructor finishes it
    Engine::Step();
    // The callback did run, with an empty path; otherwise the text would still be "none".
    EXPECT_EQ(reported, "");
    EXPECT_FALSE(fs::exists(path));
    // A second dispose changes nothing.
    GIFRecorder twice(8, 8, 15.0f, [&](const std::string& p) { reported = p + "!"; });
    twice.Dispose();
    twice.Dispose();
    Engine::Step();
    EXPECT_EQ(reported, "!");
}

TEST_F(GifRecorderTest, CameraInputFrameSkipLeavesOutFramesBetweenCommits) {
    struct Case {
        int skip, frames, committed;
    };
    // The first frame is committed and then skip frames are left out: skip 4 takes frames 1 and 6
    // of 10, and frame 11 adds a third. A negative skip acts like 0.
    for (const Case& c : {Case{0, 10, 10}, Case{4, 10, 2}, Case{4, 11, 3}, Case{1, 6, 3}, Case{-2, 4, 4}}) {
        SCOPED_TRACE("skip " + std::to_string(c.skip) + " over " + std::to_string(c.frames) + " frames");
        Camera* cam = MakeCamera();
        GIFRecorder rec(16, 16, 15.0f, nullptr);
        RealtimeClock clock;
        CameraInput input(rec, clock, {Ref<Camera>(cam)});
        input.frameSkip = c.skip;
        for (int i = 0; i < c.frames; ++i) Engine::Step();
        EXPECT_EQ(input.framesCommitted(), c.committed);
        EXPECT_EQ(rec.framesWritten(), c.committed);
        input.Dispose();
        rec.Dispose();
        Destroy(cam->gameObject());
        // Destroy takes effect at the end of a frame, so this step removes the camera before the
        // next case makes its own.
        Engine::Step();
    }
}

TEST_F(GifRecorderTest, CameraInputFilmsItsCamerasIntoTheGif) {
    Camera* green = MakeCamera();
    green->backgroundColor = {0, 1, 0, 1};
    Camera* main = MakeCamera();
    main->backgroundColor = {1, 0, 0, 1};
    main->gameObject()->SetTag("MainCamera");
    std::string reported;
    auto rec = std::make_unique<GIFRecorder>(12, 12, 15.0f, [&](const std::string& p) { reported = p; });
    RealtimeClock clock;
    auto input = std::make_unique<CameraInput>(*rec, clock, std::vector<Ref<Camera>>{Ref<Camera>(green)});
    Engine::StepFrames(3);
    // The input was built on the recorder, so it goes first; the recorder then finishes the file,
    // and the next step delivers the path.
    input.reset();
    rec.reset();
    Engine::Step();
    const ReadGif g = Read(reported);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.frames, 3);
    // The centre of the last of the three frames. Pure green lies on a palette level, so its value
    // can be compared exactly.
    const GifColorType c = g.pixel(2, 6, 6);
    EXPECT_EQ(c.Green, 255);
    EXPECT_EQ(c.Red, 0) << "the given camera, not the main one";
}

}  // namespace

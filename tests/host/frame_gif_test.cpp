/*
 * Writes numbered PNG frames into a scratch folder, lets WriteFrameFolderGif turn them into
 * frames.gif, and reads the result back with giflib to compare size, delays, palette and pixels
 * with the generated source. Folders that break the numbering or size rules must be refused
 * without leaving output or touching an earlier GIF. The delay calculation and the frame rate text
 * are checked on their own, and ReloadWatch is fed a list of host calls to see which folders it
 * converts.
 */
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <filesystem>
#include <fstream>

#include "host/gif/FrameGif.h"
#include "host/gif/ReloadWatch.h"
#include "platform/render/PngEncoder.h"

namespace {

namespace fs = std::filesystem;
using tavimo_host::FrameGifOptions;
using tavimo_host::WriteFrameFolderGif;

// Frame i: a solid colour of its own with a transparent right quarter (rows top-down).
std::vector<uint8_t> MakeFrame(int w, int h, int i, bool transparentEdge = true) {
    // Four bytes per pixel. The size_t cast comes first so that the product is not computed in
    // int.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // For a width of 48 the clear part starts at x 36.
            const bool clear = transparentEdge && x >= w * 3 / 4;
            // Red and green depend on the frame number alone: frame 1 has 40 and 170, while frame
            // 7 wraps to 24 and 190. A frame read back in the wrong place therefore shows.
            p[0] = static_cast<uint8_t>(40 * i % 256);
            p[1] = static_cast<uint8_t>(200 - 30 * i % 200);
            p[2] = static_cast<uint8_t>(x * 255 / w);  // a gradient, so the palette has to choose
            p[3] = clear ? 0 : 255;
        }
    return rgba;
}

class FrameGifTest : public ::testing::Test {
public:
    void SetUp() override {
        // The test's name is part of the path, so different tests do not share a folder. Removing
        // it first clears what an interrupted run may have left.
        dir_ = fs::temp_directory_path() /
               ("tavimo_gif_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes n.png for each number, with n also choosing the colours. Files already there stay, so
    // repeated calls add to the set; tests use this to build gaps and mixed sizes.
    void WriteFrames(const std::vector<int>& numbers, int w = 48, int h = 32, bool transparentEdge = true) {
        for (int n : numbers)
            ASSERT_TRUE(platform::WriteRgbaPng((dir_ / (std::to_string(n) + ".png")).string(), MakeFrame(w, h, n, transparentEdge),
                                               w, h, false));
    }
    fs::path dir_;
};

// Owns the open giflib handle and closes it on destruction, so it is passed by reference and must
// outlive any use of the saved images.
struct ReadBack {
    int frames = 0, width = 0, height = 0;
    std::vector<int> delays;
    std::vector<int> transparent;
    GifFileType* gif = nullptr;
    ~ReadBack() {
        if (gif) DGifCloseFile(gif, nullptr);
    }
};

// Returns void because ASSERT macros need it, and fills the caller's object instead. Delays and
// transparent indexes are appended, so r has to be a fresh ReadBack.
void Slurp(const fs::path& file, ReadBack& r) {
    int error = 0;
    r.gif = DGifOpenFileName(file.c_str(), &error);
    ASSERT_NE(r.gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(r.gif), GIF_OK) << GifErrorString(r.gif->Error);
    r.frames = r.gif->ImageCount;
    r.width = r.gif->SWidth;
    r.height = r.gif->SHeight;
    for (int i = 0; i < r.gif->ImageCount; ++i) {
        GraphicsControlBlock gcb{};
        // Fails when an image has no graphics control block, so every frame must carry its own
        // delay, given in hundredths of a second.
        ASSERT_EQ(DGifSavedExtensionToGCB(r.gif, i, &gcb), GIF_OK);
        r.delays.push_back(gcb.DelayTime);
        r.transparent.push_back(gcb.TransparentColor);
    }
}

// Colour of pixel (x, y) of image i through the GIF's colour table; alpha 0 for the transparent index.
std::array<int, 4> GifPixel(const ReadBack& r, int i, int x, int y) {
    const SavedImage& image = r.gif->SavedImages[i];
    // An image's own table takes precedence over the shared one, as in the GIF format.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : r.gif->SColorMap;
    const int index = image.RasterBits[y * image.ImageDesc.Width + x];
    // With NO_TRANSPARENT_COLOR, which is -1, this cannot match, so an opaque image yields alpha
    // 255 throughout.
    if (index == r.transparent[i]) return {0, 0, 0, 0};
    const GifColorType c = map->Colors[index];
    return {c.Red, c.Green, c.Blue, 255};
}

TEST_F(FrameGifTest, FolderOfFramesBecomesLoopingGifWithSizeCountDelaysAndColours) {
    struct Case {
        int frames;
        double fps;
        std::vector<int> delays;
    };
    // At 15 fps a frame lasts 6.67 hundredths. The rounded running totals 7, 13, 20 give delays of
    // 7, 6, 7, so the rounding does not pile up over a long set.
    for (const Case& c : {Case{1, 10, {10}}, Case{3, 15, {7, 6, 7}}, Case{12, 15, {7, 6, 7, 7, 6, 7, 7, 6, 7, 7, 6, 7}},
                          Case{4, 30, {3, 4, 3, 3}}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.fps));
        // The folder is emptied for each case. Otherwise the 4-frame case would still find frames
        // 4 to 11 of the 12-frame case before it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<int> numbers;
        for (int i = 0; i < c.frames; ++i) numbers.push_back(i);
        WriteFrames(numbers);
        // A file that is not a numbered PNG must be passed over and not counted.
        std::ofstream(dir_ / "notes.txt") << "not a frame";
        FrameGifOptions options;
        options.framesPerSecond = c.fps;
        const auto report = WriteFrameFolderGif(dir_, options);
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_EQ(report.path, (dir_ / "frames.gif").string());
        EXPECT_EQ(report.frames, c.frames);
        EXPECT_FALSE(fs::exists(dir_ / "frames.gif.partial"));

        ReadBack r;
        Slurp(dir_ / "frames.gif", r);
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(r.width, 48);
        EXPECT_EQ(r.height, 32);
        EXPECT_EQ(r.delays, c.delays);
        // One palette for the whole set, and the frames keep their own colours and transparency.
        ASSERT_NE(r.gif->SColorMap, nullptr);
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_EQ(r.gif->SavedImages[i].ImageDesc.ColorMap, nullptr);
            EXPECT_NE(r.transparent[i], NO_TRANSPARENT_COLOR);
            const auto src = MakeFrame(48, 32, i);
            // These columns lie left of the transparent part, which starts at 36; column 47 lies
            // inside it.
            for (int x : {0, 10, 30}) {
                const auto got = GifPixel(r, i, x, 5);
                const uint8_t* want = &src[(5 * 48 + x) * 4];
                // The tolerance is needed because 12 frames with 36 opaque columns each hold 432
                // different colours, more than the 256 a GIF palette can offer.
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 24) << "frame " << i << " x " << x << " channel " << k;
                EXPECT_EQ(got[3], 255);
            }
            EXPECT_EQ(GifPixel(r, i, 47, 5)[3], 0) << "the transparent edge of frame " << i;
        }
    }
}

TEST_F(FrameGifTest, OpaqueFramesUseNoTransparentIndex) {
    WriteFrames({0, 1}, 16, 16, false);
    // Default options are enough here, as only the transparency is looked at.
    ASSERT_TRUE(WriteFrameFolderGif(dir_).ok);
    ReadBack r;
    Slurp(dir_ / "frames.gif", r);
    ASSERT_EQ(r.frames, 2);
    EXPECT_EQ(r.transparent, (std::vector<int>{NO_TRANSPARENT_COLOR, NO_TRANSPARENT_COLOR}));
}

TEST_F(FrameGifTest, FolderWithGapNoFramesOrBadFrameIsRefusedAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(FrameGifTest&, const fs::path&)> make;
        const char* error;
    };
    // Numbering has to start at 0 and run without a gap, and the first missing number is reported:
    // 0, 1, 3 names 2.png. Names such as 01.png do not count as frames. The size of 0.png is the
    // one the others must match.
    const std::vector<Case> cases = {
        {"empty folder", [](FrameGifTest&, const fs::path&) {}, "no frames"},
        {"only other files", [](FrameGifTest&, const fs::path& d) { std::ofstream(d / "frame.png") << "x"; std::ofstream(d / "01.png") << "x"; },
         "no frames"},
        {"gap", [](FrameGifTest& t, const fs::path&) { t.WriteFrames({0, 1, 3}); }, "frame 2.png is missing"},
        {"no 0.png", [](FrameGifTest& t, const fs::path&) { t.WriteFrames({1, 2}); }, "frame 0.png is missing"},
        {"not a png", [](FrameGifTest& t, const fs::path& d) { t.WriteFrames({0}); std::ofstream(d / "1.png") << "hello"; }, "1.png is not a PNG"},
        {"other size", [](FrameGifTest& t, const fs::path&) { t.WriteFrames({0}); t.WriteFrames({1}, 20, 20); }, "1.png is 20x20, 0.png is 48x32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(*this, dir_);
        const auto report = WriteFrameFolderGif(dir_);
        EXPECT_FALSE(report.ok);
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(report.error.find(c.error), std::string::npos) << report.error;
        EXPECT_FALSE(fs::exists(dir_ / "frames.gif"));
        EXPECT_FALSE(fs::exists(dir_ / "frames.gif.partial"));
    }
    const auto missing = WriteFrameFolderGif(dir_ / "nowhere");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("no frame folder"), std::string::npos) << missing.error;
}

TEST_F(FrameGifTest, RefusedFrameSetLeavesAnEarlierGifAlone) {
    WriteFrames({0, 1});
    ASSERT_TRUE(WriteFrameFolderGif(dir_).ok);
    const auto before = fs::file_size(dir_ / "frames.gif");
    // Adds 3.png to 0 and 1, which leaves a gap at 2 and makes the second call fail.
    WriteFrames({3});
    EXPECT_FALSE(WriteFrameFolderGif(dir_).ok);
    EXPECT_EQ(fs::file_size(dir_ / "frames.gif"), before);
}

TEST(FrameDelays, RunningTotalFollowsTheFrameRate) {
    struct Case {
        int count;
        double fps;
        std::vector<int> delays;
    };
    // At 7 fps the totals 14.29, 28.57 and 42.86 round to 14, 29 and 43, hence 14, 15, 14. No
    // frames, or a rate of zero or less, gives an empty list.
    for (const Case& c : {Case{3, 15, {7, 6, 7}}, Case{4, 20, {5, 5, 5, 5}}, Case{3, 30, {3, 4, 3}}, Case{2, 100, {1, 1}},
                          Case{3, 7, {14, 15, 14}}, Case{0, 15, {}}, Case{2, 0, {}}, Case{2, -5, {}}}) {
        EXPECT_EQ(tavimo_host::FrameDelays(c.count, c.fps), c.delays) << c.count << " at " << c.fps;
    }
    int total = 0;
    for (int d : tavimo_host::FrameDelays(150, 15)) total += d;
    EXPECT_EQ(total, 1000) << "150 frames at 15 fps last 10 s";
}

TEST_F(FrameGifTest, WatchMakesGifsForAnnouncedFoldersOnly) {
    const fs::path a = dir_ / "a", b = dir_ / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(platform::WriteRgbaPng((a / (std::to_string(i) + ".png")).string(), MakeFrame(8, 8, i), 8, 8, false));
    std::vector<std::string> heard;
    // The callback records the folders in the order they are reported, including one whose
    // conversion fails.
    tavimo_host::ReloadWatch watch({}, [&](const std::string& folder, const tavimo_host::FrameGifReport&) { heard.push_back(folder); });
    const nlohmann::json calls = nlohmann::json::array({
        {{"name", "_margeGifFromNativeReceived"}, {"args", {a.string()}}},
        {{"name", "_unityReloadData"}, {"args", {""}}},
        {{"name", "_unityReloadData"}, {"args", {a.string()}}},
        {{"name", "_unityReloadData"}, {"args", {b.string()}}},
    });
    const auto reports = watch.Look(calls);
    // Counts all four calls, also the one with another name and the one with an empty folder,
    // although only two lead to a report.
    EXPECT_EQ(watch.seen(), 4);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].ok) << reports[0].error;
    EXPECT_EQ(reports[0].frames, 2);
    EXPECT_FALSE(reports[1].ok) << "an announced folder without frames is refused";
    EXPECT_EQ(heard, (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_TRUE(fs::exists(a / "frames.gif"));
    EXPECT_FALSE(fs::exists(b / "frames.gif"));
    // An empty list brings no new reports and leaves the count as it was.
    EXPECT_TRUE(watch.Look(nlohmann::json::array()).empty());
    EXPECT_EQ(watch.seen(), 4);
}

TEST(ReloadWatchRate, HostFrameRateTextOrFallback) {
    struct Case {
        const char* text;
        double rate;
    };
    // The whole text has to be a number, so "15fps" falls back to 15 just as "abc" does. Zero,
    // negative and too large values fall back as well; 100 is still accepted and matches a delay
    // of one hundredth.
    for (const Case& c : {Case{"15", 15}, Case{"24.5", 24.5}, Case{"", 15}, Case{"abc", 15}, Case{"15fps", 15}, Case{"0", 15},
                          Case{"-3", 15}, Case{"1000", 15}, Case{"100", 100}})
        EXPECT_EQ(tavimo_host::ReloadWatch::ParseFrameRate(c.text), c.rate) << c.text;
}

}  // namespace

// The demo's AR road: "AR ARKit Single" on the scripted tracking timeline, the avatar shown while tracking
// holds and hidden while it is lost, a scenario pack played around it, and a recording whose MP4 reaches the
// host through _switchFlashLights.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/ImageCodec.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testtext::ReadAll;
using testtext::Lines;

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // rows top-down, 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &px[size_t(y * width + x) * 3]; }
};

Rgb Png(const fs::path& p) {
    const std::string bytes = ReadAll(p);
    platform::DecodedImage img;
    Rgb out;
    if (!platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), img)) return out;
    out.width = img.width;
    out.height = img.height;
    for (size_t i = 0; i < img.rgba.size(); i += 4) out.px.insert(out.px.end(), {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]});
    return out;
}

// Mean per-channel difference of two pictures over a box given in fractions of the picture.
double MeanDiff(const Rgb& a, const Rgb& b, double x0, double y0, double x1, double y1) {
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

class ArDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavimo-ar-demo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(ArDemoTest, TrackedLostScenarioAndTheRecordingReachTheHost) {
    const std::string cmd = testtext::Quote(TAVIMO_HOST_EXE) + " --script " +
                            testtext::Quote(std::string(TAVIMO_SOURCE_DIR) + "/host/scripts/demo.json") + " --data-root " +
                            testtext::Quote((dir / "root").string()) + " --output " + testtext::Quote((dir / "out").string()) +
                            " >" + testtext::Quote((dir / "stdout").string()) + " 2>" + testtext::Quote((dir / "stderr").string());
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "stderr");
    const std::string out = ReadAll(dir / "stdout");

    // The road's host calls, in order, from the AR scene's load on.
    std::vector<std::string> road;
    bool inAr = false;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("script: ar:", 0) == 0) inAr = true;
        // The road ends where a later road's first line ("script: <road>: ...") begins.
        const size_t colon = line.find(':', 8);
        const size_t space = line.find(' ', 8);
        if (inAr && line.rfind("script: ", 0) == 0 && line.rfind("script: ar:", 0) != 0 && colon != std::string::npos &&
            (space == std::string::npos || colon < space))
            break;
        if (!inAr || line.rfind("host: ", 0) != 0) continue;
        if (line.find("_loadScene") != std::string::npos || line.find("_getWaterMaskStatus") != std::string::npos ||
            line.find("_switchFlashLights") != std::string::npos || line.find("_unityScenarioName") != std::string::npos)
            road.push_back(line);
    }
    ASSERT_GE(road.size(), 4u) << out;
    EXPECT_EQ(road[0], "host: _loadSceneComplete(\"AR ARKit Single\")");
    EXPECT_EQ(road[1], "host: _loadSceneAssetsComplete(\"AR ARKit Single\")");
    EXPECT_EQ(road[2], "host: _getWaterMaskStatus() -> \"0\"");
    ASSERT_EQ(road[3].rfind("host: _switchFlashLights(\"", 0), 0u) << road[3];
    // The player and the record component beside the recorder both pass the path on; nothing else follows.
    for (size_t i = 3; i < road.size(); ++i) EXPECT_EQ(road[i], road[3]);
    const std::string video = road[3].substr(std::string("host: _switchFlashLights(\"").size(),
                                             road[3].size() - std::string("host: _switchFlashLights(\"").size() - 2);
    ASSERT_TRUE(fs::is_regular_file(video)) << video;

    // Tracking holds: the avatar stands in the middle of the room; lost: only the room is there.
    const Rgb tracked = Png(dir / "out" / "ar_tracked.png"), lost = Png(dir / "out" / "ar_lost.png"),
              scenario = Png(dir / "out" / "ar_scenario.png");
    ASSERT_EQ(tracked.width, 361);
    ASSERT_EQ(tracked.height, 641);
    ASSERT_EQ(lost.width, 361);
    ASSERT_EQ(scenario.width, 361);
    EXPECT_GT(MeanDiff(tracked, lost, 0.4, 0.4, 0.6, 0.65), 25) << "the avatar's body is on the tracked screen only";
    EXPECT_LT(MeanDiff(tracked, lost, 0.0, 0.35, 0.3, 0.4), 6) << "the wall beside it is the same camera image";
    // The lost screen is the room: the wall's colour high up, the wooden floor low down.
    const uint8_t* wall = lost.at(lost.width / 2, lost.height / 3);
    EXPECT_GT(wall[0], 200);
    EXPECT_GT(wall[1], 200);
    const uint8_t* floor = lost.at(lost.width / 10, lost.height * 9 / 10);
    EXPECT_TRUE(floor[0] > floor[1] && floor[1] > floor[2] && floor[0] > 120) << int(floor[0]) << "," << int(floor[1]) << "," << int(floor[2]);
    // The pinch made the avatar bigger: its head reaches higher up the screen than before it.
    auto headTop = [&](const Rgb& img) {
        for (int y = 0; y < img.height; ++y)
            for (int x = img.width * 45 / 100; x < img.width * 55 / 100; ++x) {
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(img.at(x, y)[c]) - int(lost.at(x, y)[c]));
                if (d > 90) return y;
            }
        return img.height;
    };
    EXPECT_LT(headTop(scenario), headTop(tracked) - 12) << headTop(scenario) << " vs " << headTop(tracked);
    EXPECT_GT(headTop(tracked), tracked.height / 4) << "the head stands below the window line";
    // The scenario adds its props round the avatar: the strip beside the body changes.
    EXPECT_GT(MeanDiff(scenario, tracked, 0.05, 0.45, 0.3, 0.6), 4) << "props beside the avatar";

    // The recording: H.264 and AAC at the screen size made even, 30 frames a second, a keyframe every 3 s.
    const nlohmann::json probe = mediaprobe::Streams(video);
    const nlohmann::json* v = mediaprobe::Stream(probe, "video");
    const nlohmann::json* a = mediaprobe::Stream(probe, "audio");
    ASSERT_NE(v, nullptr) << probe.dump();
    ASSERT_NE(a, nullptr) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], 362);
    EXPECT_EQ((*v)["height"], 642);
    EXPECT_EQ((*v)["r_frame_rate"], "30/1");
    EXPECT_EQ((*a)["codec_name"], "aac");
    const int frames = std::stoi((*v)["nb_read_frames"].get<std::string>());
    EXPECT_NEAR(frames, 105, 6) << "3.5 s at 30 frames a second";
    std::vector<int> expectedKeys;
    for (int k = 0; k < frames; k += 90) expectedKeys.push_back(k);
    EXPECT_EQ(mediaprobe::KeyframeIndices(video), expectedKeys);

    // A frame of it shows the avatar over the camera image, and the watermark the host did not hide.
    const std::vector<uint8_t> rgb = mediaprobe::FrameRgb(video, 45, dir);
    ASSERT_EQ(rgb.size(), size_t(362 * 642 * 3));
    Rgb frame{362, 642, rgb};
    EXPECT_LT(MeanDiff(frame, lost, 0.0, 0.35, 0.3, 0.4), 8) << "the room's wall behind";
    EXPECT_GT(MeanDiff(frame, lost, 0.4, 0.4, 0.6, 0.65), 25) << "the avatar in front";
    EXPECT_GT(MeanDiff(frame, lost, 0.76, 0.92, 0.96, 0.96), 20) << "the watermark at the bottom right";
}

}  // namespace

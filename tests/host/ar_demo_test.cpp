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

#include "tests/support/MediaProbe.h"
#include "tests/support/ScreenImages.h"
#include "tests/support/HostRun.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testtext::ReadAll;
using testtext::Lines;

using testimages::MeanDiff;
using testimages::Png;
using testimages::Rgb;

class ArDemoTest : public testhostrun::ScratchFolderTest {
protected:
    ArDemoTest() : ScratchFolderTest("tavimo-ar-demo") {}
};

TEST_F(ArDemoTest, TrackedLostScenarioAndTheRecordingReachTheHost) {
    const testhostrun::HostRun run = testhostrun::RunHostScript(std::string(TAVIMO_SOURCE_DIR) + "/host/scripts/demo.json", dir);
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string out = run.out;

    // The road's host calls, in order, from the AR scene's load on.
    std::vector<std::string> road;
    bool inAr = false;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("script: ar:", 0) == 0) inAr = true;
        // The AR road ends with its last line; the roads after it are theirs.
        if (line.rfind("script: ar: the recording reached the host", 0) == 0) break;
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

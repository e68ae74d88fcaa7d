// The demo's body-tracking road on its own: "Body Tracking" replays the body recording, the recorder films
// it and hands the MP4 to the host; a frame of the video shows the avatar standing on its stage, and the
// recorded hops make it jump when both feet leave the stage.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MediaProbe.h"
#include "tests/support/HostRun.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testtext::Lines;
using testtext::ReadAll;

class BodyDemoTest : public testhostrun::ScratchFolderTest {
protected:
    BodyDemoTest() : ScratchFolderTest("tavimo-body-demo") {}
};

// Mean colour of a box of an RGB picture (fractions of the picture, top-down).
std::array<double, 3> Mean(const std::vector<uint8_t>& rgb, int w, int h, double x0, double y0, double x1, double y1) {
    std::array<double, 3> sum{0, 0, 0};
    long n = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
        for (int x = int(x0 * w); x < int(x1 * w); ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += rgb[size_t(y * w + x) * 3 + size_t(c)];
    for (auto& s : sum) s /= double(std::max(1L, n));
    return sum;
}

TEST_F(BodyDemoTest, TheReplayedPersonDrivesTheAvatarOnItsStageInTheVideo) {
    const fs::path script = dir / "body.json";
    std::ofstream(script) << R"({"steps": [{"waitCall": "_loadSceneAssetsComplete", "args": ["Home"], "timeout": 5},
                                           {"include": ")"
                          << std::string(TAVIMO_SOURCE_DIR) << R"(/host/scripts/roads/body.json"}]})";
    const testhostrun::HostRun run = testhostrun::RunHostScript(script.string(), dir, "--verbose");
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string out = run.out, log = run.err;

    std::vector<std::string> road;
    for (const std::string& line : Lines(out))
        if (line.rfind("host: _loadScene", 0) == 0 || line.rfind("host: _getWaterMaskStatus", 0) == 0 ||
            line.rfind("host: _switchFlashLights", 0) == 0)
            road.push_back(line);
    ASSERT_EQ(road.size(), 6u) << out;
    EXPECT_EQ(road[2], "host: _loadSceneComplete(\"Body Tracking\")");
    EXPECT_EQ(road[3], "host: _loadSceneAssetsComplete(\"Body Tracking\")");
    EXPECT_EQ(road[4], "host: _getWaterMaskStatus() -> \"0\"");
    const std::string prefix = "host: _switchFlashLights(\"";
    ASSERT_EQ(road[5].rfind(prefix, 0), 0u) << road[5];
    const std::string video = road[5].substr(prefix.size(), road[5].size() - prefix.size() - 2);
    ASSERT_TRUE(fs::is_regular_file(video)) << video;

    // The person was added once, entered, and hopped: both feet left the stage and the jump played.
    auto count = [&](const std::string& s) {
        size_t n = 0;
        for (size_t at = log.find(s); at != std::string::npos; at = log.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Adding a new skeleton [body-1]."), 1u);
    EXPECT_EQ(count("初始化完成"), 1u);
    EXPECT_GE(count("OnTriggerExit => LeftFootCollider"), 1u);
    EXPECT_GE(count("动画播放结束 => jump"), 1u);
    EXPECT_EQ(count("Removing a skeleton"), 0u) << "the person is still in view when the recording stops";

    // 0.3 s into the video the avatar is still below the stage; at 3.8 s it stands on it: the blue clothes
    // in the middle of the picture over the yellow stage, on the room's colour.
    const int w = 360, h = 640;
    const std::vector<uint8_t> early = mediaprobe::FrameRgb(video, 9, dir), standing = mediaprobe::FrameRgb(video, 114, dir);
    ASSERT_EQ(standing.size(), size_t(w * h * 3));
    ASSERT_EQ(early.size(), size_t(w * h * 3));
    const auto body = Mean(standing, w, h, 0.45, 0.45, 0.55, 0.6), bodyBefore = Mean(early, w, h, 0.45, 0.45, 0.55, 0.6);
    EXPECT_GT(body[2], body[0] + 60) << "blue clothes";
    EXPECT_LT(bodyBefore[2], bodyBefore[0] + 10) << "no avatar yet: the background";
    const auto stage = Mean(standing, w, h, 0.25, 0.79, 0.35, 0.81);
    EXPECT_GT(stage[0], stage[2] + 70) << "the yellow stage under the feet";
    const auto wall = Mean(standing, w, h, 0.0, 0.1, 0.15, 0.3);
    EXPECT_NEAR(wall[0], 199, 12);
    EXPECT_NEAR(wall[2], 173, 12);
}

}  // namespace

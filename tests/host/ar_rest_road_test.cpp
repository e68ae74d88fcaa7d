// The demo's road of the two-avatar and instant-tracking AR scenes, run on its own: the pair plays the sample
// lens over the camera image, and on instant tracking the avatar is placed, moved and scaled, hidden with
// the tip while tracking is lost and shown again when it is back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScreenImages.h"
#include "tests/support/HostRun.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testimages::MeanDiff;
using testimages::Png;
using testimages::Rgb;

class ArRestRoadTest : public testhostrun::ScratchFolderTest {
protected:
    ArRestRoadTest() : ScratchFolderTest("tavimo-ar-rest-road") {}
};

TEST_F(ArRestRoadTest, ThePairPlaysTheLensAndTheInstantAvatarIsPlacedLostAndBack) {
    const testhostrun::HostRun run = testhostrun::RunHostScript(std::string(TAVIMO_SOURCE_DIR) + "/host/scripts/roads/arrest.json", dir);
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string out = run.out;

    // The host names the lens; no side fails; the tip line is printed.
    int lensAsked = 0, failures = 0;
    bool tip = false;
    for (const std::string& line : testtext::Lines(out)) {
        if (line.rfind("host: _getCurrentDoubleLensBundlePath() -> \"", 0) == 0 &&
            line.find("/lens/st_double_propose_001\"") != std::string::npos)
            ++lensAsked;
        if (line.rfind("host: _unityReloadData(", 0) == 0) ++failures;
        if (line.rfind("script: ar instant: the tip at frame ", 0) == 0) tip = true;
    }
    EXPECT_EQ(lensAsked, 6) << "three times for each of the two plays";
    EXPECT_EQ(failures, 0) << out;
    EXPECT_TRUE(tip);

    const fs::path o = dir / "out";
    const Rgb camera = Png(fs::path(TAVIMO_DATA_DIR) / "content" / "ar" / "camera" / "0.png");
    const Rgb pair = Png(o / "ar_double.png"), again = Png(o / "ar_double_again.png"), placed = Png(o / "ar_instant_placed.png"),
              moved = Png(o / "ar_instant_moved.png"), lost = Png(o / "ar_instant_lost.png"), back = Png(o / "ar_instant_recovered.png");
    for (const Rgb* img : {&pair, &again, &placed, &moved, &lost, &back}) {
        ASSERT_EQ(img->width, 361);
        ASSERT_EQ(img->height, 641);
    }
    ASSERT_GT(camera.width, 0);
    // Two avatars over the room: the user on the left, the friend on the right; the wall above them is the
    // camera image.
    EXPECT_GT(MeanDiff(pair, camera, 0.08, 0.42, 0.35, 0.7), 25) << "the user on the left";
    EXPECT_GT(MeanDiff(pair, camera, 0.63, 0.42, 0.92, 0.7), 25) << "the friend on the right";
    EXPECT_LT(MeanDiff(pair, camera, 0.4, 0.12, 0.58, 0.2), 8) << "the wall";
    EXPECT_LT(MeanDiff(again, pair, 0.08, 0.42, 0.92, 0.7), 25) << "the reused pair stands where it stood";
    // Instant tracking: the avatar stands in the middle while tracked, is gone while lost (the tip shows),
    // and stands again once tracking is back.
    EXPECT_GT(MeanDiff(moved, lost, 0.38, 0.3, 0.62, 0.55), 25) << "the avatar while tracked";
    EXPECT_LT(MeanDiff(moved, lost, 0.4, 0.06, 0.58, 0.12), 8) << "the wall";
    EXPECT_GT(MeanDiff(lost, back, 0.15, 0.32, 0.85, 0.4), 20) << "the tip while lost";
    EXPECT_GT(MeanDiff(back, lost, 0.25, 0.45, 0.65, 0.6), 25) << "shown again (the phone has moved on a little)";
}

}  // namespace

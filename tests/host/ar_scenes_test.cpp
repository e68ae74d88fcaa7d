// The three one-avatar AR scenes as shipped: each loads with its objects, shows the user's avatar over the
// camera image and plays a scenario through its player.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/ImageCodec.h"
#include "tests/support/HostRun.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testtext::ReadAll;
using testtext::Quote;
using nlohmann::json;

class ArScenesTest : public testhostrun::ScratchFolderTest {
protected:
    ArScenesTest() : ScratchFolderTest("tavimo-ar-scenes") {}
};

TEST_F(ArScenesTest, EachSceneHoldsItsObjectsShowsTheAvatarAndPlaysAScenario) {
    // One row per scene: the name sent to LoadScene, the tracking adapter component that must
    // appear in its tree print, and the argument handed to ARPlay. The order of the rows matters,
    // because the picture files and the scenarios list further down are matched to them by index.
    struct Case {
        std::string scene, adapter, pack;
    };
    const std::vector<Case> cases = {
        {"AR ARKit Single", "ScriptedARAdapter", "${content}/ar/female/ar_female_dance"},
        {"AR Kundan Single", "ScriptedARAdapter", "${content}/ar/female/ar_female_pose"},
        {"Test AR Single", "ARDebugAdapter", ""},  // the built-in scenario of the profile's sex
    };
    // The wait for Home comes first, so the scene changes start from a loaded Home. The bundles,
    // the screen size and the tracking recording are set once here and serve the three scenes that
    // follow.
    json steps = json::array({{{"waitCall", "_loadSceneAssetsComplete"}, {"args", {"Home"}}, {"timeout", 5}},
                              {{"defaultBundles", "${content}/bundles"}},
                              {{"screenSize", {240, 428}}},
                              {{"trackingTimeline", "${content}/ar/tracking.json"}}});
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        steps.push_back({{"send", {"SceneLoader", "LoadScene", c.scene}}});
        steps.push_back({{"waitCall", "_loadSceneAssetsComplete"}, {"args", {c.scene}}, {"timeout", 5}});
        steps.push_back({{"seconds", 1}});
        steps.push_back({{"send", {"ScenarioPlayer", "ARPlay", c.pack}}});
        steps.push_back({{"seconds", 0.5}});
        // This print and the "end of" print below bracket the tree print. The checks cut the
        // output between the two, so an object of one scene cannot satisfy a check on another.
        steps.push_back({{"print", "scene " + c.scene}});
        steps.push_back({{"tree", true}});
        steps.push_back({{"captureScreen", "scene" + std::to_string(i) + ".png"}});
        steps.push_back({{"print", "end of " + c.scene}});
    }
    std::ofstream(dir / "script.json") << json{{"steps", steps}}.dump();
    const testhostrun::HostRun run = testhostrun::RunHostScript((dir / "script.json").string(), dir);
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string out = run.out;

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const size_t from = out.find("script: scene " + c.scene), to = out.find("script: end of " + c.scene);
        ASSERT_NE(from, std::string::npos) << c.scene;
        ASSERT_NE(to, std::string::npos) << c.scene;
        const std::string tree = out.substr(from, to - from);
        // Names in brackets are components and bare names are objects in the tree print. The last
        // entry also demands that the watermark object is there but switched off.
        for (const std::string& part :
             {std::string("[CharacterSpawner]"), std::string("[CharacterController]"), std::string("[ArCharacterLoad]"),
              "[" + c.adapter + "]", std::string("[ScenarioPlayer]"), std::string("[ReplayCamComponent]"),
              std::string("[RecordComponent]"), std::string("[ARReplayCam]"), std::string("[ArCameraRig]"),
              std::string("BackgroundCamera"), std::string("ARCameraRigCamera"), std::string("UI Camera"),
              std::string("WaterMark (inactive)")})
            EXPECT_NE(tree.find(part), std::string::npos) << c.scene << " lacks " << part;
        // The user's avatar hangs under the AR root, beside the scenario the player mounted there.
        EXPECT_NE(tree.find("[Character]"), std::string::npos) << c.scene;
        EXPECT_EQ(tree.find("This is not an AR scene"), std::string::npos) << c.scene;

        // The avatar (and its scenario) stand in the middle of the picture, over the camera image.
        const std::string bytes = ReadAll(dir / "out" / ("scene" + std::to_string(i) + ".png"));
        platform::DecodedImage img;
        ASSERT_TRUE(platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), img)) << c.scene;
        ASSERT_EQ(img.width, 240);
        // The pixel at column 4, row 4 stands for the camera image. In a picture 240 wide it
        // begins at byte (4 * 240 + 4) * 4 = 3856, with four bytes a pixel.
        const uint8_t* corner = &img.rgba[size_t(4 * img.width + 4) * 4];
        int differ = 0, total = 0;
        // At 240x428 the box covers rows 171 to 298 and columns 96 to 143, so 128 * 48 = 6144
        // pixels are looked at and more than 2048 must differ from the corner.
        for (int y = img.height * 4 / 10; y < img.height * 7 / 10; ++y)
            for (int x = img.width * 4 / 10; x < img.width * 6 / 10; ++x, ++total) {
                const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
                // The sums bind tighter than the comparison, so a pixel adds 1 when its red, green
                // and blue distances together exceed 60, and 0 otherwise.
                differ += std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 60;
            }
        EXPECT_GT(differ, total / 3) << c.scene << ": the avatar fills the middle";
    }
    // The scenario each played hangs under the AR root: the pack's template, or the built-in one of a female
    // profile.
    const std::vector<std::string> scenarios = {"ar_female_dance", "ar_female_pose", "FemaleArRs"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const size_t from = out.find("script: scene " + cases[i].scene), to = out.find("script: end of " + cases[i].scene);
        // Four spaces put the object one level below a root object. The line breaks on both sides
        // make the whole line match, so a longer name that merely contains this one does not
        // count.
        EXPECT_NE(out.substr(from, to - from).find("\n    " + scenarios[i] + "\n"), std::string::npos) << cases[i].scene;
    }
}

}  // namespace

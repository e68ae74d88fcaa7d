// The demo's film road through the desktop host: "Film" on the sample film, the user and a friend cast into
// it, the all-cast notice, and a recording whose MP4 (the film's picture and music) reaches the host and
// shows both avatars on the stage.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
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
using testtext::ReadAll;

class FilmRoadTest : public testhostrun::ScratchFolderTest {
protected:
    FilmRoadTest() : ScratchFolderTest("tavimo-film-road") {}
};

// The share of pixels in a box (fractions of the frame) whose colour is none of the stage's own flat colours.
double NotStage(const std::vector<uint8_t>& rgb, int w, int h, double x0, double y0, double x1, double y1) {
    static const int stage[][3] = {{250, 214, 170}, {196, 150, 108}, {140, 191, 242}, {255, 170, 70}, {255, 236, 120}, {236, 196, 150}};
    long other = 0, all = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
        for (int x = int(x0 * w); x < int(x1 * w); ++x) {
            const uint8_t* p = &rgb[size_t(y * w + x) * 3];
            bool flat = false;
            for (const auto& c : stage)
                flat = flat || (std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 36);
            other += !flat;
            ++all;
        }
    return all ? double(other) / double(all) : 0;
}

TEST_F(FilmRoadTest, TheCastFilmIsRecordedWithItsMusicAndBothAvatars) {
    // The road as the demo reaches it: Home ready, the app's default bundles, the user's profile.
    const fs::path road = fs::path(TAVIMO_SOURCE_DIR) / "host" / "scripts" / "roads" / "films.json";
    const nlohmann::json script = {
        {"steps",
         {{{"waitCall", "_loadSceneAssetsComplete"}, {"args", {"Home"}}, {"timeout", 5}},
          {{"defaultBundles", "${content}/bundles"}},
          {{"putFile", {{"from", "${content}/profiles/female.json"}, {"to", "${userInfo}/Character.json"},
                        {"replace", {{"http://127.0.0.1:8080/", "${rootUrl}"}}}}}},
          {{"include", fs::relative(road, dir).string()}}}}};
    std::ofstream(dir / "road.json") << script.dump(2);
    const testhostrun::HostRun run = testhostrun::RunHostScript((dir / "road.json").string(), dir);
    ASSERT_TRUE(run.ok()) << run.err;
    const std::string out = run.out;

    // The host calls of the road, in order.
    std::vector<std::string> calls;
    std::string video;
    for (const auto& line : testtext::Lines(out)) {
        for (const char* name : {"_loadSceneAssetsComplete(\"Film\")", "_getFilmPath()", "_unityFilmAllCharaterLoadDoneCallback()",
                                 "_getWaterMaskStatus()", "_unityVrFilmRecordDoneCallback("})
            if (line.find(std::string("host: ") + name) == 0) calls.push_back(name);
        const std::string done = "host: _unityVrFilmRecordDoneCallback(\"";
        if (line.rfind(done, 0) == 0) video = line.substr(done.size(), line.rfind('"') - done.size());
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "_getFilmPath()"), 1) << "the film scene asks for its folder";
    std::erase(calls, "_getFilmPath()");
    const std::vector<std::string> want = {"_loadSceneAssetsComplete(\"Film\")",
                                           "_unityFilmAllCharaterLoadDoneCallback()", "_getWaterMaskStatus()",
                                           "_unityVrFilmRecordDoneCallback("};
    EXPECT_EQ(calls, want) << out;
    ASSERT_FALSE(video.empty()) << out;
    ASSERT_TRUE(fs::exists(video)) << video;

    // Video and the film's music, for the length of the film's clip (12 s).
    const auto probe = mediaprobe::Streams(video);
    const auto* v = mediaprobe::Stream(probe, "video");
    const auto* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(v && a) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], 360);
    EXPECT_EQ((*v)["height"], 640);
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_NEAR(std::stod((*v)["duration"].get<std::string>()), 12.0, 0.3);
    const std::string volume = mediaprobe::Run("ffmpeg -v info -nostats -i " + testtext::Quote(video) + " -af volumedetect -f null - 2>&1");
    const auto at = volume.find("max_volume:");
    ASSERT_NE(at, std::string::npos) << volume;
    EXPECT_GT(std::stod(volume.substr(at + 11)), -20.0) << "the music is heard";

    // A frame in the middle of the film: an avatar stands on each side of the stage.
    const auto rgb = mediaprobe::FrameRgb(video, 144, dir);
    ASSERT_EQ(rgb.size(), size_t(360 * 640 * 3));
    EXPECT_GT(NotStage(rgb, 360, 640, 0.18, 0.35, 0.48, 0.72), 0.3) << "role 1 on the left";
    EXPECT_GT(NotStage(rgb, 360, 640, 0.68, 0.35, 0.98, 0.72), 0.3) << "role 2 on the right";
    EXPECT_LT(NotStage(rgb, 360, 640, 0.52, 0.35, 0.64, 0.72), 0.05) << "between them the stage alone";
    EXPECT_LT(NotStage(rgb, 360, 640, 0.0, 0.16, 1.0, 0.32), 0.05) << "above their heads the stage alone";
}

}  // namespace

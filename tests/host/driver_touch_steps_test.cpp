// The driver's touch sequences (tap, drag, pinch, twist), its screen size and screen capture steps, and the
// refusals of badly written touch, screen and stand-in steps.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/driver/TouchGestures.h"
#include "platform/assets/ImageCodec.h"
#include "tests/support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using testtext::Quote;
using testtext::ReadAll;
using nlohmann::json;
using platform::TouchPhase;
using platform::Vector2;

// The subtraction is done on the Vector2 components first and widened after, which is why the
// callers compare lengths with a tolerance such as 1e-2.
double Distance(Vector2 a, Vector2 b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }
// Signed angle of the line from a to b, in degrees from -180 to 180: b straight along +x of a
// gives 0, b straight along +y gives 90. The twist cases stay within 90 degrees either way, so
// differences of two such angles need no unwrapping.
double AngleDeg(Vector2 a, Vector2 b) { return std::atan2(double(b.y - a.y), double(b.x - a.x)) * 180.0 / 3.14159265358979323846; }

// What every sequence promises: each finger begins once, moves, ends once, then no finger is down; each
// delta is the movement since the frame before.
void ExpectWellFormed(const std::vector<driver::TouchFrame>& frames, size_t fingers, const std::string& what) {
    // Three is the smallest valid sequence: Began, Ended, empty. The indexes size - 2 and size - 3
    // used below rely on it. A failed ASSERT leaves only this helper and not the calling test, so
    // callers that index by an exact count assert the size again themselves.
    ASSERT_GE(frames.size(), 3u) << what;
    EXPECT_TRUE(frames.back().empty()) << what;
    const auto& ended = frames[frames.size() - 2];
    ASSERT_EQ(ended.size(), fingers) << what;
    for (const auto& t : ended) EXPECT_EQ(t.phase, TouchPhase::Ended) << what;
    // Runs over the frames that hold fingers and stops before the empty last one.
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        ASSERT_EQ(frames[i].size(), fingers) << what << " frame " << i;
        for (size_t f = 0; f < fingers; ++f) {
            const auto& t = frames[i][f];
            EXPECT_EQ(t.fingerId, int(f)) << what;
            // The phase follows from the place in the sequence: index 0 is Began, index size - 2
            // is Ended, and what lies between is Moved. A tap has size 3, so index 0 is Began,
            // index 1 is Ended and no Moved frame exists.
            const TouchPhase expected = i == 0 ? TouchPhase::Began : (i + 2 == frames.size() ? TouchPhase::Ended : TouchPhase::Moved);
            EXPECT_EQ(t.phase, expected) << what << " frame " << i;
            if (expected == TouchPhase::Moved) {
                // Safe to look back one frame, because index 0 is Began and does not come here.
                const auto& before = frames[i - 1][f];
                EXPECT_NEAR(t.deltaPosition.x, t.position.x - before.position.x, 1e-3) << what << " frame " << i;
                EXPECT_NEAR(t.deltaPosition.y, t.position.y - before.position.y, 1e-3) << what << " frame " << i;
            } else {
                EXPECT_EQ(t.deltaPosition, (Vector2{0, 0})) << what << " frame " << i;
            }
        }
    }
    // Lifting adds no movement: the Ended frame repeats the position of the frame before it, which
    // for a tap is the Began frame. Together with the zero delta checked above, this means the
    // last Moved frame must already have reached the target.
    for (size_t f = 0; f < fingers; ++f) EXPECT_EQ(ended[f].position, frames[frames.size() - 3][f].position) << what;
}

TEST(DriverTouchSequences, TapIsOneFrameDownThenUp) {
    const auto frames = driver::TapTouches({120, 340});
    ExpectWellFormed(frames, 1, "tap");
    // Began, Ended and the empty frame; the exact count also rules out a Moved frame, which
    // ExpectWellFormed would accept.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][0].position, (Vector2{120, 340}));
    EXPECT_EQ(frames[1][0].position, (Vector2{120, 340}));
}

TEST(DriverTouchSequences, DragMovesEvenlyFromStartToEnd) {
    struct Case {
        Vector2 from, to;
        int frames;
        size_t expectedFrames;  // Began, the moves, Ended, none
    };
    // The total is the number of moves plus three: 10 moves give 13 frames, 1 move gives 4. The
    // cases cover a horizontal, a vertical and a slanted drag, the last with x and y changing by
    // different amounts.
    const Case cases[] = {
        {{100, 500}, {300, 500}, 10, 13},
        {{360, 200}, {360, 100}, 1, 4},
        {{50, 50}, {80, 90}, 0, 4},  // no frames asked: one move all the same
    };
    for (const Case& c : cases) {
        const auto frames = driver::DragTouches(c.from, c.to, c.frames);
        const std::string what = "drag in " + std::to_string(c.frames);
        ExpectWellFormed(frames, 1, what);
        ASSERT_EQ(frames.size(), c.expectedFrames) << what;
        EXPECT_EQ(frames.front()[0].position, c.from) << what;
        EXPECT_NEAR(frames[frames.size() - 2][0].position.x, c.to.x, 1e-3) << what;
        EXPECT_NEAR(frames[frames.size() - 2][0].position.y, c.to.y, 1e-3) << what;
        // Mirrors the rule that zero frames still make one move, and keeps the divisions below
        // from dividing by zero.
        const int moves = std::max(c.frames, 1);
        // Moved frames only: the first and the last two are left out. For 100 to 300 in 10 moves,
        // each must shift x by 20 and y by 0.
        for (size_t i = 1; i + 2 < frames.size(); ++i) {
            EXPECT_NEAR(frames[i][0].deltaPosition.x, (c.to.x - c.from.x) / moves, 1e-3) << what;
            EXPECT_NEAR(frames[i][0].deltaPosition.y, (c.to.y - c.from.y) / moves, 1e-3) << what;
        }
    }
}

TEST(DriverTouchSequences, PinchChangesTheFingerDistanceAroundItsCentre) {
    struct Case {
        double from, to;
        int frames;
    };
    // Fingers moving apart, fingers moving together, and an unchanged distance, which must still
    // produce its full run of frames.
    const Case cases[] = {{200, 550, 7}, {400, 100, 5}, {300, 300, 3}};
    const Vector2 at{360, 640};
    for (const Case& c : cases) {
        const auto frames = driver::PinchTouches(at, c.from, c.to, c.frames);
        const std::string what = "pinch " + std::to_string(c.from) + " -> " + std::to_string(c.to);
        ExpectWellFormed(frames, 2, what);
        for (size_t i = 0; i + 1 < frames.size(); ++i) {
            // Frame i has made i steps, but the Ended frame has index frames + 1 and stays at the
            // final distance, hence the clamp. For 200 to 550 in 7 frames a step is 50 pixels, so
            // frame 3 is 350 apart, and frames 7 and 8 are both 550.
            const size_t step = std::min<size_t>(i, size_t(c.frames));
            EXPECT_NEAR(Distance(frames[i][0].position, frames[i][1].position), c.from + (c.to - c.from) * step / c.frames, 1e-2)
                << what << " frame " << i;
            // The midpoint stays on the pinch centre and both fingers share its height, so only
            // the horizontal spacing changes.
            EXPECT_NEAR((frames[i][0].position.x + frames[i][1].position.x) / 2, at.x, 1e-3) << what;
            EXPECT_NEAR(frames[i][0].position.y, at.y, 1e-3) << what;
        }
    }
}

TEST(DriverTouchSequences, TwistTurnsBothFingersByTheSameAngleEachFrame) {
    struct Case {
        double degrees;
        int frames;
    };
    // Turns in both directions and a turn made in a single step: 30 degrees in 10 frames is 3 per
    // frame, -45 in 3 is -15 per frame.
    const Case cases[] = {{30, 10}, {-45, 3}, {90, 1}};
    const Vector2 at{400, 700};
    for (const Case& c : cases) {
        const auto frames = driver::TwistTouches(at, 300, c.degrees, c.frames);
        const std::string what = "twist " + std::to_string(c.degrees);
        ExpectWellFormed(frames, 2, what);
        const double start = AngleDeg(frames[0][0].position, frames[0][1].position);
        EXPECT_NEAR(start, 0, 1e-3) << what << ": the fingers start on a horizontal line";
        for (size_t i = 1; i + 2 < frames.size(); ++i) {
            // The distance is checked along with the angle, since a twist that also changed the
            // spacing would be a pinch as well.
            EXPECT_NEAR(Distance(frames[i][0].position, frames[i][1].position), 300, 1e-2) << what;
            EXPECT_NEAR(AngleDeg(frames[i][0].position, frames[i][1].position) - AngleDeg(frames[i - 1][0].position, frames[i - 1][1].position),
                        c.degrees / c.frames, 1e-2)
                << what << " frame " << i;
        }
        // The last frame with both fingers still down. Its angle is compared with the whole turn,
        // so small errors per frame cannot add up unnoticed.
        const auto& last = frames[frames.size() - 3];
        EXPECT_NEAR(AngleDeg(last[0].position, last[1].position), c.degrees, 1e-2) << what;
    }
}

// ---- through the program

class DriverScreenSteps : public ::testing::Test {
protected:
    // Gives each test its own install folder with a minimal Home scene. A test that needs another
    // scene overwrites Home.json before starting the host.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavimo-driver-screen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "install" / "scenes");
        // One camera drawing a plain colour to the screen.
        std::ofstream(dir / "install" / "scenes" / "Home.json")
            << R"({"objects":[{"name":"Screen Camera","id":1,"components":[{"type":"Camera","id":2,"fields":{
                  "clearFlags":"SolidColor","backgroundColor":[1,0,0,1]}}]}]})";
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the host program once on the given steps and returns its exit code, or -1 when it did
    // not exit normally, for example when a signal killed it. The script and both output files are
    // overwritten by each call, so a test may call it repeatedly.
    int Run(const json& steps, std::string* out = nullptr, std::string* err = nullptr) {
        // The temporary stream closes at the end of this statement, so the script is completely on
        // disk before the host reads it.
        std::ofstream(dir / "script.json") << json{{"steps", steps}}.dump();
        const std::string cmd = Quote(TAVIMO_HOST_EXE) + " --install-data " + Quote((dir / "install").string()) + " --no-server" +
                                " --output " + Quote((dir / "out").string()) + " --script " + Quote((dir / "script.json").string()) +
                                " >" + Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string());
        const int status = std::system(cmd.c_str());
        if (out) *out = ReadAll(dir / "stdout");
        if (err) *err = ReadAll(dir / "stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

TEST_F(DriverScreenSteps, CaptureWritesTheScreenAtTheSizeAsked) {
    struct Case {
        int width, height;
    };
    // The second size is odd in both directions and not a multiple of 4, so padded rows or swapped
    // width and height would show in the decoded picture.
    for (const Case c : {Case{64, 48}, Case{33, 71}}) {
        std::string out, err;
        // A step is an object with one key naming the action. The tap after the capture shows that
        // a touch step is accepted in a real run too.
        ASSERT_EQ(Run({{{"screenSize", {c.width, c.height}}}, {{"frames", 2}}, {{"captureScreen", "screen.png"}}, {{"touchTap", {10, 10}}}},
                      &out, &err),
                  0)
            << err;
        const fs::path png = dir / "out" / "screen.png";
        EXPECT_NE(out.find("script: screen " + png.string() + " (" + std::to_string(c.width) + "x" + std::to_string(c.height) + ")"),
                  std::string::npos)
            << out;
        const std::string bytes = ReadAll(png);
        platform::DecodedImage image;
        ASSERT_TRUE(platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        int red = 0;
        // Each comparison adds 0 or 1. The margins of 15 allow for small rounding in the colour,
        // and the count must equal width times height, so a single pixel of another colour fails
        // the test.
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) red += image.rgba[i] > 240 && image.rgba[i + 1] < 15 && image.rgba[i + 2] < 15;
        EXPECT_EQ(red, c.width * c.height) << "the camera's colour fills the screen";
    }
}

TEST_F(DriverScreenSteps, BadStepsAreRefusedBeforeTheRun) {
    struct Case {
        json step;
        std::string reason;
    };
    // Each case breaks one rule: wrong length, missing key, value out of range, wrong type,
    // unknown key, empty name or unknown folder. Zero drag frames are refused here although
    // DragTouches itself accepts them and makes one move.
    const Case cases[] = {
        {{{"touchTap", {1}}}, "touchTap must be a screen position [x, y]"},
        {{{"touchDrag", {{"from", {0, 0}}}}}, "touchDrag needs \"to\""},
        {{{"touchDrag", {{"from", {0, 0}}, {"to", {1, 1}}, {"frames", 0}}}}, "touchDrag's frames must be a whole number from 1 to 10000"},
        {{{"pinch", {{"at", {0, 0}}, {"from", -1}, {"to", 3}}}}, "pinch's from must be a number of pixels >= 0"},
        {{{"twist", {{"at", {0, 0}}, {"distance", 100}, {"degrees", "ten"}}}}, "twist's degrees must be a number"},
        {{{"twist", {{"at", {0, 0}}, {"distance", 100}, {"degrees", 10}, {"speed", 2}}}}, "unknown key \"speed\" in twist"},
        {{{"screenSize", {0, 100}}}, "screenSize takes [width, height]"},
        {{{"captureScreen", ""}}, "captureScreen needs a PNG file name"},
        {{{"trackingTimeline", 3}}, "trackingTimeline must be a text"},
        {{{"microphoneFile", "${nowhere}/a.wav"}}, "unknown folder ${nowhere}"},
    };
    for (const Case& c : cases) {
        std::string err;
        // json::array states that a list is meant, so the single step stays wrapped in a steps
        // array. Exit code 2 stands for a script refused up front, unlike the 1 expected below for
        // a step that fails while running.
        EXPECT_EQ(Run(json::array({c.step}), nullptr, &err), 2) << c.step.dump();
        EXPECT_NE(err.find("script step 1: " + c.reason), std::string::npos) << c.step.dump() << ": " << err;
    }
    // A stand-in file that is not there ends the run at that step; one that is there (or "") is taken.
    std::string err;
    std::ofstream(dir / "voice.wav") << "RIFF";
    EXPECT_EQ(Run({{{"microphoneFile", (dir / "voice.wav").string()}}, {{"microphoneFile", ""}}, {{"frames", 1}}}, nullptr, &err), 0) << err;
    // The missing file is named in the second step, after a frame has run, so the exit code is 1
    // and the message carries step number 2 with the action's name.
    EXPECT_EQ(Run({{{"frames", 1}}, {{"microphoneFile", (dir / "missing.wav").string()}}}, nullptr, &err), 1);
    EXPECT_NE(err.find("script step 2 (microphoneFile"), std::string::npos) << err;
    EXPECT_NE(err.find("no file " + (dir / "missing.wav").string()), std::string::npos) << err;
}

// The driver's fingers reach the gesture kit: over the AR avatar root a tap goes to the adapter, and a drag
// that starts on the avatar's centre is handed to the adapter as drag start, steps and end.
TEST_F(DriverScreenSteps, TouchesReachTheArAdapterThroughTheGestureKit) {
    // Replaces the scene from SetUp. Both templates name the same Avatar asset, so either choice
    // spawns the prefab written below. The camera stands at z 3 and is turned 180 degrees to look
    // back at the origin.
    std::ofstream(dir / "install" / "scenes" / "Home.json") << R"({"objects":[
        {"name":"Camera","id":1,"tag":"MainCamera","position":[0,1,3],"rotation":[0,180,0],
         "components":[{"type":"Camera","id":2,"fields":{"fieldOfView":60}}]},
        {"name":"Spawner","id":3,"components":[{"type":"CharacterSpawner","id":4,"fields":{
            "femaleTemplatePrefab":{"asset":"Avatar"},"maleTemplatePrefab":{"asset":"Avatar"}}}]},
        {"name":"Adapter","id":5,"components":[{"type":"ScriptedARAdapter","id":6}]},
        {"name":"ARCharacter","id":7,"components":[{"type":"CharacterController","id":8}]}]})";
    fs::create_directories(dir / "install" / "resources");
    // characterCenter refers to the child with id 3, whose box collider gives the drag something
    // to hit.
    std::ofstream(dir / "install" / "resources" / "Avatar.json") << R"({"objects":[
        {"name":"Avatar","id":1,"components":[{"type":"Character","id":2,"fields":{"characterCenter":{"ref":3}}}],
         "children":[{"name":"Center","id":3,"position":[0,0.5,0],
                      "components":[{"type":"BoxCollider","id":4,"fields":{"size":[0.8,1,0.8]}}]}]}]})";
    // The first drag starts at x 200, the middle of the 400 wide screen, and covers 60 pixels in 3
    // frames, or 20 per move. The second starts near a corner, away from the avatar.
    std::ofstream(dir / "script.json") << json{{"steps",
        {{{"screenSize", {400, 600}}},
         {{"frames", 3}},
         {{"touchTap", {120, 200}}},
         {{"touchDrag", {{"from", {200, 250}}, {"to", {260, 250}}, {"frames", 3}}}},
         {{"touchDrag", {{"from", {20, 580}}, {"to", {80, 580}}, {"frames", 3}}}},  // over nothing: no drag
         {{"frames", 1}}}}}.dump();
    // The command is built here and not through Run because the adapter's lines are wanted from a
    // --verbose run.
    const std::string cmd = Quote(TAVIMO_HOST_EXE) + " --install-data " + Quote((dir / "install").string()) +
                            " --no-server --verbose --script " + Quote((dir / "script.json").string()) + " >" +
                            Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string());
    const int status = std::system(cmd.c_str());
    const std::string err = ReadAll(dir / "stderr");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    std::vector<std::string> inputs;
    std::istringstream lines(err);
    // Keeps the adapter's lines in order and cuts off whatever stands before its name, so other
    // log output does not matter.
    for (std::string line; std::getline(lines, line);)
        if (auto at = line.find("ScriptedARAdapter: "); at != std::string::npos) inputs.push_back(line.substr(at));
    // Three moves give a drag start and two steps of 20, not three steps. Comparing the whole list
    // also proves that the corner drag added nothing.
    const std::vector<std::string> expected = {
        "ScriptedARAdapter: tap at (120, 200)", "ScriptedARAdapter: drag start", "ScriptedARAdapter: drag by (20, 0)",
        "ScriptedARAdapter: drag by (20, 0)",   "ScriptedARAdapter: drag end"};
    EXPECT_EQ(inputs, expected) << err;
}

}  // namespace

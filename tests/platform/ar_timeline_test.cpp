// The AR timeline file: what it accepts, what it refuses and why, and how it answers over time.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Sensors.h"
#include "platform/ar/ArSession.h"
#include "platform/ar/InstantTracker.h"

#include <cmath>
#include <string>

#include "platform/ar/ArTimeline.h"
#include "platform/JsonLimit.h"
#include "platform/ArStandInFixture.h"

using platform::ar::ArTimeline;
using namespace arstandin;

namespace {

// Checks the timeline reader from both sides: broken text and files must be refused with a reason,
// and good ones must give the right phase, pose, image frame and sensor key for a given time. Most
// tests call Parse or Load directly and query the result; the last also runs the engine with an
// InstantTracker to see the keys reach the device's sensors. Nested supplies the depth tests: it
// wraps the given number of arrays in one object, so the text is depth + 1 levels deep.
std::string Nested(int depth) {
    std::string s = "{\"phases\": ";
    for (int i = 0; i < depth; ++i) s += "[";
    for (int i = 0; i < depth; ++i) s += "]";
    return s + "}";
}

}  // namespace

// Every refusal names its reason; nothing half-read comes back.
TEST_F(ArStandInTest, TimelineRefusesBadInputWithItsReason) {
    // "seq" holds a frame so that the fps cases can only fail on fps, and "empty" exists so that
    // its refusal is about the absent 0.png.
    WritePng(dir_ / "seq" / "0.png", {1, 2, 3, 255});
    fs::create_directories(dir_ / "empty");
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each text carries one fault. Times must rise strictly: with "at" 0, 2, 1 the entry at index
    // 2 is refused because 1 does not follow 2, and two equal times are refused as well. An
    // all-zero quaternion is no rotation because it has no length to normalise.
    const Case cases[] = {
        {"not json at all", "not valid JSON"},
        {"{\"phases\": [", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"phases\": {\"at\": 0}}", "\"phases\" is not an array"},
        {"{\"phases\": [{\"at\": -0.5, \"state\": \"tracked\"}]}", "phases[0].at is negative"},
        {"{\"phases\": [{\"state\": \"tracked\"}]}", "phases[0] has no \"at\""},
        {"{\"phases\": [{\"at\": \"1\", \"state\": \"tracked\"}]}", "phases[0].at is not a number"},
        {"{\"phases\": [{\"at\": 0, \"state\": \"tracked\"}, {\"at\": 2, \"state\": \"lost\"}, {\"at\": 1, \"state\": \"tracked\"}]}",
         "phases[2].at (1) is not after the previous entry (2)"},
        {"{\"phases\": [{\"at\": 1, \"state\": \"tracked\"}, {\"at\": 1, \"state\": \"lost\"}]}", "phases[1].at (1) is not after"},
        {"{\"phases\": [{\"at\": 0, \"state\": \"found\"}]}", "phases[0].state is not \"tracked\" or \"lost\""},
        {"{\"device\": [{\"at\": 0, \"position\": [0, 1]}]}", "device[0].position is not an array of 3 numbers"},
        {"{\"device\": [{\"at\": 0, \"position\": [0, 1, \"x\"]}]}", "device[0].position[2] is not a number"},
        {"{\"device\": [{\"at\": 0, \"rotation\": [0, 0, 0, 0]}]}", "device[0].rotation is not a rotation"},
        {"{\"device\": [{\"at\": 1}, {\"at\": 0.5}]}", "device[1].at (0.5) is not after"},
        {"{\"device\": [{\"at\": -1}]}", "device[0].at is negative"},
        {"{\"cameraImage\": {\"color\": [0, 2, 0]}}", "channel outside 0..1"},
        {"{\"cameraImage\": {\"color\": [0, 0, 0], \"folder\": \"seq\"}}", "exactly one of"},
        {"{\"cameraImage\": {}}", "exactly one of"},
        {"{\"cameraImage\": {\"folder\": \"../seq\"}}", "not a folder name inside"},
        {"{\"cameraImage\": {\"folder\": \"/tmp\"}}", "not a folder name inside"},
        {"{\"cameraImage\": {\"folder\": 3}}", "not a folder name inside"},
        {"{\"cameraImage\": {\"folder\": \"empty\"}}", "holds no 0.png"},
        {"{\"cameraImage\": {\"folder\": \"seq\", \"fps\": 0}}", "cameraImage.fps is not above 0"},
        {"{\"cameraImage\": {\"folder\": \"seq\", \"fps\": 1000}}", "at most 240"},
        {"{\"platformAssistedTracking\": \"yes\"}", "not true or false"},
        {"{\"accelerometer\": {\"at\": 0}}", "\"accelerometer\" is not an array"},
        {"{\"accelerometer\": [{\"at\": 0}]}", "accelerometer[0] has no \"acceleration\""},
        {"{\"accelerometer\": [{\"at\": 0, \"acceleration\": [0, -1]}]}", "accelerometer[0].acceleration is not an array of 3"},
        {"{\"accelerometer\": [{\"at\": 0, \"acceleration\": [0, -1, 0], \"gravity\": [0, \"x\", 0]}]}", "accelerometer[0].gravity[1] is not a number"},
        {"{\"accelerometer\": [{\"at\": 1, \"acceleration\": [0, -1, 0]}, {\"at\": 1, \"acceleration\": [0, -1, 0]}]}", "accelerometer[1].at (1) is not after"},
        {"{\"accelerometer\": [{\"at\": -2, \"acceleration\": [0, -1, 0]}]}", "accelerometer[0].at is negative"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the search below.
        std::string why;
        EXPECT_FALSE(ArTimeline::Parse(c.text, dir_.string(), why).has_value()) << c.text;
        // The expected reason is only a part of the message, so the wording around it may change
        // without breaking the table.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " gave: " << why;
    }
    // The nesting limit holds before parsing; a document within it is read.
    std::string why;
    // The surrounding object adds a level, so this text is kMaxDepth + 1 deep, the smallest depth
    // that must fail.
    EXPECT_FALSE(ArTimeline::Parse(Nested(ArTimeline::kMaxDepth), "", why));
    EXPECT_EQ(why, "JSON nested too deeply");
    // Exactly kMaxDepth levels, which still pass. The depth check is asked directly because nested
    // arrays are not valid phase entries.
    EXPECT_TRUE(platform::JsonDepthWithin(Nested(ArTimeline::kMaxDepth - 1), ArTimeline::kMaxDepth));
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(ArTimeline::Parse("{\"note\": \"" + std::string(100, '[') + "\"}", "", why)) << why;
}

TEST_F(ArStandInTest, TimelineFilesMissingOrOversizedAreRefused) {
    std::string why;
    EXPECT_FALSE(ArTimeline::Load((dir_ / "nope.json").string(), why));
    EXPECT_EQ(why, "no such file");
    EXPECT_FALSE(ArTimeline::Load(dir_.string(), why)) << "a folder is not a timeline";
    // The padding alone fills the limit and the JSON around it adds 11 bytes. The text is
    // well-formed, so its size is the only ground for refusal.
    WriteText(dir_ / "big.json", "{\"pad\": \"" + std::string(ArTimeline::kMaxFileBytes, 'x') + "\"}");
    EXPECT_FALSE(ArTimeline::Load((dir_ / "big.json").string(), why));
    EXPECT_NE(why.find("larger than"), std::string::npos);
}

// Phases, device keys and image frames answer by time, at and between their edges.
TEST_F(ArStandInTest, TimelineAnswersOverTime) {
    WritePng(dir_ / "cam" / "0.png", {10, 0, 0, 255});
    WritePng(dir_ / "cam" / "1.png", {20, 0, 0, 255});
    WritePng(dir_ / "cam" / "2.png", {30, 0, 0, 255});
    WritePng(dir_ / "cam" / "4.png", {40, 0, 0, 255});  // after a gap: not part of the run
    // Written beside "cam", since the folder name in a loaded timeline is taken relative to the
    // timeline file.
    WriteText(dir_ / "t.json", R"({
        "phases": [{"at": 0.5, "state": "tracked"}, {"at": 2, "state": "lost"}, {"at": 3, "state": "tracked"}],
        "device": [{"at": 1, "position": [0, 1, 0], "rotation": [0, 0, 0]},
                   {"at": 3, "position": [2, 1, -4], "rotation": [0, 90, 0]}],
        "cameraImage": {"folder": "cam", "fps": 10},
        "platformAssistedTracking": true})");
    std::string why;
    auto t = ArTimeline::Load((dir_ / "t.json").string(), why);
    ASSERT_TRUE(t) << why;
    // A phase starts at its own "at" and ends just before the next: 1.99 is tracked, 2 is already
    // lost. Time before the first phase counts as not tracked, and the last phase has no end.
    const std::pair<double, bool> tracked[] = {{0, false}, {0.49, false}, {0.5, true}, {1.99, true}, {2, false},
                                              {2.99, false}, {3, true}, {100, true}};
    for (auto [time, want] : tracked) EXPECT_EQ(t->TrackedAt(time), want) << "t = " << time;

    EXPECT_EQ(t->PoseAt(0).position, (platform::Vector3{0, 1, 0})) << "before the first key it holds";
    EXPECT_EQ(t->PoseAt(9).position, (platform::Vector3{2, 1, -4})) << "after the last key it holds";
    // Halfway between the keys at 1 and 3: x goes from 0 to 2 and gives 1, z from 0 to -4 gives
    // -2, and the yaw from 0 to 90 gives 45.
    const auto mid = t->PoseAt(2);
    EXPECT_NEAR(mid.position.x, 1, 1e-5);
    EXPECT_NEAR(mid.position.z, -2, 1e-5);
    EXPECT_NEAR(mid.rotation.eulerAngles().y, 45, 1e-3);

    EXPECT_EQ(t->imageFrameCount(), 3);
    // The frame is the whole part of time * fps, wrapped at the frame count. At 10 fps with 3
    // frames, 0.25 gives 2, 0.3 gives 3 and wraps to 0, and 0.41 gives 4 and wraps to 1. A time on
    // an edge belongs to the later frame.
    const std::pair<double, int> frames[] = {{0, 0}, {0.099, 0}, {0.1, 1}, {0.25, 2}, {0.3, 0}, {0.41, 1}};
    for (auto [time, want] : frames) EXPECT_EQ(t->FrameAt(time), want) << "t = " << time;
    EXPECT_TRUE(t->platformAssistedTrackingSupported());

    // The default: tracked from 0, the device still 2 m up looking along +z, a grey picture.
    ArTimeline d;
    EXPECT_TRUE(d.TrackedAt(0));
    EXPECT_EQ(d.PoseAt(5).position, (platform::Vector3{0, 2, 0}));
    EXPECT_EQ(d.PoseAt(5).rotation, platform::Quaternion::identity());
    EXPECT_EQ(d.imageFrameCount(), 0);
    EXPECT_FALSE(d.platformAssistedTrackingSupported());
    // An empty phase list is never tracked.
    auto never = ArTimeline::Parse("{\"phases\": []}", "", why);
    // A list that is present but empty replaces the default phase, unlike a list that is left out.
    ASSERT_TRUE(never);
    EXPECT_FALSE(never->TrackedAt(3));
}

// Accelerometer keys hold from their time to the next (the first also before it); gravity defaults to the
// acceleration; the tracker's step sets the device's sensors from them, and leaves them alone without keys.
TEST_F(ArStandInTest, TimelineAccelerometerKeysDriveTheSensors) {
    using platform::Engine;
    using platform::GameObject;
    std::string why;
    auto t = ArTimeline::Parse(R"({"accelerometer": [
        {"at": 0.5, "acceleration": [0, -1, 0]},
        {"at": 1.0, "acceleration": [0, -0.4, -0.5], "gravity": [0.1, -0.4, -0.9]}]})", dir_.string(), why);
    ASSERT_TRUE(t) << why;
    // Unlike device poses, readings are not blended: 0.99 still gives the first key unchanged, and
    // 1.0 gives the second. The first key names no gravity, so its acceleration is expected in
    // both columns.
    struct Case {
        double at;
        platform::Vector3 acceleration, gravity;
    } cases[] = {{0.0, {0, -1, 0}, {0, -1, 0}},
                 {0.99, {0, -1, 0}, {0, -1, 0}},
                 {1.0, {0, -0.4f, -0.5f}, {0.1f, -0.4f, -0.9f}},
                 {50, {0, -0.4f, -0.5f}, {0.1f, -0.4f, -0.9f}}};
    for (const Case& c : cases) {
        const auto* k = t->SensorsAt(c.at);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->acceleration, c.acceleration) << c.at;
        EXPECT_EQ(k->gravity, c.gravity) << c.at;
    }
    // Null means the timeline has no keys at all, which is how a caller can tell that the sensors
    // should be left alone.
    EXPECT_EQ(ArTimeline().SensorsAt(1), nullptr);

    UseTimeline(R"({"accelerometer": [{"at": 0, "acceleration": [0, -1, 0]}, {"at": 0.5, "acceleration": [0.2, -0.3, -0.6]}]})");
    Engine::Boot();
    // A value found in no key, so the reading after one step can only have come from the tracker.
    platform::Sensors::SetAcceleration({9, 9, 9});
    GameObject::Create("Tracker")->AddComponent<platform::ar::InstantTracker>();
    Engine::Step();
    EXPECT_EQ(platform::Sensors::acceleration(), (platform::Vector3{0, -1, 0}));
    // The session clock decides when the second key is due, so the test waits on it instead of
    // counting frames; 30 bounds the wait. That key has no gravity either, so both sensors must
    // read the same.
    Engine::StepUntil([] { return platform::ar::ArSession::time() >= 0.5; }, 30);
    EXPECT_EQ(platform::Sensors::acceleration(), (platform::Vector3{0.2f, -0.3f, -0.6f}));
    EXPECT_EQ(platform::Sensors::gravity(), (platform::Vector3{0.2f, -0.3f, -0.6f}));
    Engine::Shutdown();
    // Read before the next Boot, so the last key's values must be gone by the time Shutdown
    // returns.
    EXPECT_EQ(platform::Sensors::acceleration(), (platform::Vector3{0, -1, 0})) << "a new boot starts upright";

    // The session is shared by both halves of the test; the second must not start from the first
    // one's time and keys.
    platform::ar::ArSession::Reset();
    UseTimeline("{}");
    Engine::Boot();
    // Differs from the upright value a boot starts with, so a reading that was kept can be told
    // from one that was reset.
    platform::Sensors::SetAcceleration({0, 0, -1});
    GameObject::Create("Tracker")->AddComponent<platform::ar::InstantTracker>();
    Engine::StepFrames(3);
    EXPECT_EQ(platform::Sensors::acceleration(), (platform::Vector3{0, 0, -1})) << "no keys: left as set";
    // One bad component rejects the whole vector: y and z are finite here, yet z stays -1 instead
    // of becoming 0.
    platform::Sensors::SetAcceleration({NAN, 0, 0});
    EXPECT_EQ(platform::Sensors::acceleration(), (platform::Vector3{0, 0, -1})) << "not finite: refused";
}

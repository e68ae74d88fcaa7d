// The body-tracking stand-in: the joint table, the recording's reading and refusals, the manager's added,
// updated and removed lists over a replay, reset and disable, and the generated motion.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/SceneManager.h"
#include "platform/ar/HumanBodies.h"

using namespace platform;
using namespace platform::ar;

namespace {

// Replays short hand-written takes through a recording run and a body manager, one engine step at
// a time, and checks what the manager reports. SetUp prepares an empty scene; a test then calls
// Start with text built by Frame and Body, steps the engine and reads `events` and `last`. Nothing
// is replayed until the engine steps, so a test can still change the run after Start. The plain
// tests beside the fixture check the joint table, the recording's text form and the generated
// motion without an engine.
class BodyStandInTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The path is static and outlives a test, so it is set to the same value before and after
        // each one.
        BodyTrackingRun::SetRecordingPath("");
        const auto empty = dir_ / "empty.json";
        std::ofstream(empty) << R"({"objects": []})";
        SceneManager::RegisterScene("Body", empty.string());
        ASSERT_TRUE(SceneManager::LoadScene("Body"));
    }
    void TearDown() override {
        BodyTrackingRun::SetRecordingPath("");
        // The base class goes last here and first in SetUp, so the engine fixture surrounds
        // everything this class does.
        EngineTest::TearDown();
    }

    // A run and a manager replaying `text` (written to a file); every event is kept as "a:id", "u:id", "r:id".
    void Start(const std::string& text) {
        const auto file = dir_ / "take.jsonl";
        // The temporary stream closes at the end of the statement, so the take is complete on disk
        // before the run exists.
        std::ofstream(file) << text;
        run = GameObject::Create("AR Session")->AddComponent<BodyTrackingRun>();
        // Set before the first step, after which the run replays this file.
        run->recordingPath = file.string();
        manager = GameObject::Create("AR Session Origin")->AddComponent<HumanBodyManager>();
        manager->session = run;
        // One string per notification, with added before updated before removed, so the size of
        // `events` counts notifications and not bodies.
        manager->humanBodiesChanged.Subscribe([this](const HumanBodiesChanged& c) {
            std::string step;
            for (auto* b : c.added) step += "a:" + b->trackableId + " ";
            for (auto* b : c.updated) step += "u:" + b->trackableId + " ";
            for (auto* b : c.removed) step += "r:" + b->trackableId + " ";
            events.push_back(step);
            // Copies the lists but not the bodies they point to; tests read them before a later
            // step can remove a body.
            last = c;
        });
    }
    // Builds one line of the take, newline included, so frames are joined with a plain +.
    static std::string Frame(double t, const std::vector<std::string>& bodies) {
        std::string out = "{\"t\": " + std::to_string(t) + ", \"bodies\": [";
        for (size_t i = 0; i < bodies.size(); ++i) out += (i ? ", " : "") + bodies[i];
        return out + "]}\n";
    }
    // A row holds a joint's position and then its rotation, seven numbers in all; hipsY goes into
    // the y of row 1. With joints false the key is left out, which the reader takes as a body
    // whose joints are not created yet.
    static std::string Body(const std::string& id, float x, bool joints = true, float hipsY = 0) {
        std::string s = "{\"id\": \"" + id + "\", \"position\": [" + std::to_string(x) + ", 1, 2], \"rotation\": [0, 0, 0, 1]";
        if (joints) {
            s += ", \"joints\": [";
            for (int i = 0; i < kBodyJointCount; ++i)
                s += std::string(i ? ", " : "") + "[0, " + (i == 1 ? std::to_string(hipsY) : "0") + ", 0, 0, 0, 0, 1]";
            s += "]";
        }
        return s + "}";
    }

    BodyTrackingRun* run = nullptr;
    HumanBodyManager* manager = nullptr;
    std::vector<std::string> events;
    HumanBodiesChanged last;
};

TEST(BodyJoints, NamesParentsAndIndicesFormOneTree) {
    ASSERT_EQ(kBodyJointNames.size(), 91u);
    std::set<std::string> names;
    for (int i = 0; i < kBodyJointCount; ++i) {
        // A set drops duplicates, so its final size of 91 proves that the names are all different.
        names.insert(kBodyJointNames[size_t(i)]);
        EXPECT_EQ(BodyJointIndex(kBodyJointNames[size_t(i)]), i);
        // Parents come before their children, so one pass in joint order builds the skeleton.
        const int p = BodyJointParents()[size_t(i)];
        if (i == 0) {
            EXPECT_EQ(p, -1);
        } else {
            EXPECT_TRUE(p >= 0 && p < i) << kBodyJointNames[size_t(i)];
        }
    }
    EXPECT_EQ(names.size(), 91u);
    const std::pair<const char*, int> fixed[] = {{"Root", 0},  {"Hips", 1},     {"Spine7", 18},     {"LeftEye", 54},
                                                 {"Nose", 58}, {"RightEye", 59}, {"RightHandThumbEnd", 90}};
    for (auto [name, index] : fixed) EXPECT_EQ(BodyJointIndex(name), index) << name;
    // The lookup is exact: case and a trailing space both matter, and an unknown name gives -1.
    for (const char* bad : {"Spine8", "root", "", "Hips "}) EXPECT_EQ(BodyJointIndex(bad), -1) << bad;
    // The neutral pose: soles 0.807 below the anchor, LeftUpLeg where the framework has it.
    const BodyPose n = NeutralBodyPose();
    EXPECT_NEAR(n[2].localPosition.x, 0.1005f, 1e-6f);
    EXPECT_NEAR(n[2].localPosition.y, -0.02498f, 1e-6f);
    // Adds the local y offsets of three joints down one leg; a plain sum is enough while the pose
    // has no rotations along it.
    const float ankle = n[2].localPosition.y + n[3].localPosition.y + n[4].localPosition.y;
    EXPECT_NEAR(ankle, -0.765f, 1e-4f);
}

TEST(BodyRecordingText, ReadsBackWhatItWrites) {
    // Two seconds at 10 frames per second, so frame i is at i / 10 s.
    BodyRecording r = GenerateBodyMotion(NeutralBodyPose(), {0.7f, 0.807f, 2.5f}, 2, 10);
    // One body without joints between normal ones shows that the flag is kept per frame.
    r.frames[3].bodies[0].jointsCreated = false;
    std::string why;
    auto back = BodyRecording::Parse(r.ToText(), why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->frames.size(), r.frames.size());
    EXPECT_FALSE(back->frames[3].bodies[0].jointsCreated);
    EXPECT_TRUE(back->frames[4].bodies[0].jointsCreated);
    const auto& a = r.frames[5].bodies[0].joints[20], &b = back->frames[5].bodies[0].joints[20];
    // Compared with a tolerance, because numbers written as text lose digits.
    EXPECT_NEAR(a.localRotation.z, b.localRotation.z, 1e-5f);
    EXPECT_NEAR(a.localPosition.x, b.localPosition.x, 1e-5f);
    EXPECT_EQ(back->FrameAt(-0.1), -1);
    EXPECT_EQ(back->FrameAt(0), 0);
    // FrameAt gives the last frame at or before the time: 0.25 s lies between frames 2 (0.2) and 3
    // (0.3). Before the first frame it gives -1.
    EXPECT_EQ(back->FrameAt(0.25), 2);
}

TEST(BodyRecordingText, RefusesBrokenTakesWhole) {
    // One row short of the 91 a body needs, with each row valid in itself, so only the count can
    // be refused.
    const std::string joints90 = [] {
        std::string s = "[";
        for (int i = 0; i < 90; ++i) s += std::string(i ? "," : "") + "[0,0,0,0,0,0,1]";
        return s + "]";
    }();
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"t\": 0}\n{oops\n", "line 2"},
        {"no time", "{\"bodies\": []}\n", "without a time"},
        {"time going back", "{\"t\": 1}\n{\"t\": 0.5}\n", "not increasing"},
        {"negative time", "{\"t\": -1}\n", "not increasing"},
        {"90 joints", "{\"t\": 0, \"bodies\": [{\"id\": \"a\", \"joints\": " + joints90 + "}]}\n", "91 rows"},
        {"id twice", "{\"t\": 0, \"bodies\": [{\"id\": \"a\"}, {\"id\": \"a\"}]}\n", "twice"},
        {"empty id", "{\"t\": 0, \"bodies\": [{\"id\": \"\"}]}\n", "empty or too long"},
        {"long id", "{\"t\": 0, \"bodies\": [{\"id\": \"" + std::string(65, 'x') + "\"}]}\n", "empty or too long"},
        {"short position", "{\"t\": 0, \"bodies\": [{\"id\": \"a\", \"position\": [1, 2]}]}\n", "3 numbers"},
        {"infinite number", "{\"t\": 0, \"bodies\": [{\"id\": \"a\", \"position\": [1, 2, 1e999]}]}\n", ""},
        {"too deep", "{\"t\": 0, \"x\": [[[[[[[[[[1]]]]]]]]]]}\n", "deeply"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(BodyRecording::Parse(c.text, why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
    std::string why;
    // Blank lines, lines of spaces, a carriage return before the newline and a frame without
    // "bodies" are all accepted.
    EXPECT_TRUE(BodyRecording::Parse("\n{\"t\": 0}\r\n   \n{\"t\": 0.5, \"bodies\": []}\n", why)) << why;
}

TEST_F(BodyStandInTest, ReplayAddsUpdatesAndRemovesBodiesFrameByFrame) {
    // 30 fps steps: frames at 0, 0.1 (a second body), 0.2 (the first gone), 0.3 (nobody).
    Start(Frame(0, {Body("p1", 1)}) + Frame(0.1, {Body("p1", 1.5f), Body("p2", -1, false)}) + Frame(0.2, {Body("p2", -1, true, 0.25f)}) +
          Frame(0.3, {}));
    // 14 steps are about 0.47 s, past the last frame at 0.3. Only four notifications come, since
    // steps between recorded frames report nothing.
    Engine::StepFrames(14);
    const std::vector<std::string> expected = {"a:p1 ", "a:p2 u:p1 ", "u:p2 r:p1 ", "r:p2 "};
    EXPECT_EQ(events, expected);
    // The take does not loop, and its last frame is not reported again.
    Engine::StepFrames(5);
    EXPECT_EQ(events.size(), expected.size()) << "nothing changes after the last frame";
}

TEST_F(BodyStandInTest, BodiesCarryPoseAnchorAndJointFlag) {
    Start(Frame(0, {Body("p1", 1, false)}) + Frame(0.1, {Body("p1", 1.5f, true, 0.25f)}));
    Engine::Step();
    ASSERT_EQ(last.added.size(), 1u);
    const HumanBody* b = last.added[0];
    EXPECT_FALSE(b->jointsCreated);
    EXPECT_EQ(b->anchorParent.get(), manager->transform());
    ASSERT_TRUE(b->anchor);
    EXPECT_EQ(b->anchor->name(), "HumanBody p1");
    EXPECT_EQ(b->anchor->transform().parent(), manager->transform());
    // Three more steps of 1/30 s reach the frame at 0.1 s.
    Engine::StepFrames(3);
    ASSERT_EQ(last.updated.size(), 1u);
    b = last.updated[0];
    EXPECT_TRUE(b->jointsCreated);
    EXPECT_FLOAT_EQ(b->position.x, 1.5f);
    // The manager's object was never moved, so the anchor's world position equals the recorded
    // one.
    EXPECT_FLOAT_EQ(b->anchor->transform().position().x, 1.5f);
    EXPECT_FLOAT_EQ(b->joints[1].localPosition.y, 0.25f);
}

TEST_F(BodyStandInTest, ResetRemovesEveryBodyThenReplaysFromTheStart) {
    Start(Frame(0, {Body("p1", 1)}) + Frame(0.1, {Body("p1", 2)}));
    Engine::StepFrames(5);
    // Taken before the reset, while the body still exists. A Ref tests false once its object is
    // destroyed, which a raw pointer could not show.
    Ref<GameObject> anchor = manager->trackables().at(0).anchor;
    run->Reset();
    // The removal takes a step of its own and the body comes back in the next, so listeners never
    // see both in one notification.
    Engine::Step();
    EXPECT_EQ(events.back(), "r:p1 ");
    Engine::Step();
    EXPECT_FALSE(anchor) << "the removed body's anchor is destroyed";
    EXPECT_EQ(events.back(), "a:p1 ");
    // The body was at x 2 before the reset; x 1 belongs to the first frame.
    EXPECT_FLOAT_EQ(manager->trackables().at(0).position.x, 1) << "the replay starts again";
    EXPECT_EQ(run->resetCount(), 1);
}

TEST_F(BodyStandInTest, DisabledRunReportsNothing) {
    Start(Frame(0, {Body("p1", 1)}) + Frame(0.1, {Body("p1", 2)}));
    // Disabled before any step, so not even the first frame gets through, although six steps cover
    // the whole take.
    run->Disable();
    Engine::StepFrames(6);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(run->enabled());
}

TEST_F(BodyStandInTest, RefusedRecordingIsLoggedAndTheGeneratedPersonPlays) {
    // Created before Start so that it is listening when the refusal is logged.
    LogCapture log;
    Start("{\"t\": 0, \"bodies\": 3}\n");
    Engine::Step();
    EXPECT_NE(run->refusal().find("not a list"), std::string::npos) << run->refusal();
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 1);
    ASSERT_EQ(events.size(), 1u);
    // The refused file does not leave the scene empty: in the same step the generated person is
    // added under its own id.
    EXPECT_EQ(events[0], "a:body-1 ");
}

TEST(BodyMotion, HopsLiftTheHipsStepsOneLegAndWalksAway) {
    const BodyPose rest = NeutralBodyPose();
    // 12 s at 30 frames per second give the 360 frames checked below; the last argument is the hop
    // height.
    const BodyRecording r = GenerateBodyMotion(rest, {0.7f, 0.807f, 2.5f}, 12, 30, 0.4f);
    ASSERT_EQ(r.frames.size(), 360u);
    EXPECT_TRUE(r.frames.back().bodies.empty()) << "the person has left at the end";
    float highest = 0, farthest = 0;
    bool leftLegAloneTurned = false;
    for (const auto& f : r.frames) {
        if (f.bodies.empty()) continue;
        const auto& b = f.bodies[0];
        // A hop is measured at the hips joint against the rest pose, because the body's own
        // position stays at height 0.807 throughout.
        highest = std::max(highest, b.joints[1].localPosition.y - rest[1].localPosition.y);
        farthest = std::max(farthest, b.position.x - 0.7f);
        // The values are quaternion components: 0.2 is the sine of half the angle, so a leg counts
        // as turned from about 23 degrees.
        const bool left = std::fabs(b.joints[2].localRotation.x) > 0.2f, right = std::fabs(b.joints[7].localRotation.x) > 0.2f;
        // Only frames at the exact starting x count, so a stride of the walk away cannot pass for
        // the step on the spot.
        if (left && !right && b.position.x == 0.7f) leftLegAloneTurned = true;
        EXPECT_FLOAT_EQ(b.position.y, 0.807f);
    }
    EXPECT_NEAR(highest, 0.4f, 0.01f);
    EXPECT_GT(farthest, 3.5f);
    EXPECT_TRUE(leftLegAloneTurned);
}

}  // namespace

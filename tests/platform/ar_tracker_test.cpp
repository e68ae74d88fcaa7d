// Instant tracking of the AR stand-in over a scripted timeline: states, recognition events, device height,
// the support query and refused timelines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/SceneData.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/ar/ArSession.h"
#include "platform/ar/InstantTracker.h"
#include "platform/ArStandInFixture.h"

using namespace arstandin;
using platform::Engine;
using platform::GameObject;
using platform::Time;
using platform::ar::ArSession;
using platform::ar::InstantTracker;
using platform::ar::InstantTrackingState;

namespace {

constexpr const char* kTrackedLostTracked = R"({
    "phases": [{"at": 0, "state": "tracked"}, {"at": 1.0, "state": "lost"}, {"at": 1.6, "state": "tracked"}]})";

// One event as heard: what, the frame, and the session time of that frame.
struct Heard {
    std::string what;
    int frame;
    double time;
    bool operator==(const Heard& o) const { return what == o.what && frame == o.frame; }
};

// A tracker on a new object that asks for Tracking whenever it reports another state, as the scenes do.
InstantTracker* MakeTracker(std::vector<Heard>& log) {
    auto* t = GameObject::Create("Tracker")->AddComponent<InstantTracker>();
    auto note = [&log](std::string what) { log.push_back({std::move(what), Time::frameCount(), ArSession::time()}); };
    t->onStateChanged.AddListener([t, note](InstantTrackingState s) {
        note("state " + platform::ar::ToString(s));
        if (s != InstantTrackingState::Tracking) t->SetState(InstantTrackingState::Tracking);
    });
    t->onSceneRecognized.AddListener([note] { note("recognized"); });
    t->onSceneLost.AddListener([note] { note("lost"); });
    t->onFailedStateChange.AddListener([note](platform::ar::FailedStateChange f) {
        note("failed " + platform::ar::ToString(f.state) + " (" + std::to_string(f.error.code) + ")");
    });
    t->onError.AddListener([note](platform::ar::ArError e) { note("error " + e.message); });
    return t;
}

}  // namespace

// A tracked-lost-tracked timeline: the events come in the same order at the same frames on a second run,
// and each phase edge is heard in the first frame whose session time has reached it.
TEST_F(ArStandInTest, TrackedLostTrackedReplaysTheSameEventsAtTheSameFrames) {
    UseTimeline(kTrackedLostTracked);
    std::vector<Heard> runs[2];
    for (auto& log : runs) {
        Engine::Shutdown();
        ArSession::Reset();
        ArSession::SetTimelinePath((dir_ / "timeline.json").string());
        Engine::Boot();
        MakeTracker(log);
        Engine::StepFrames(75);  // 2.5 s
    }
    ASSERT_EQ(runs[0], runs[1]);
    const auto& log = runs[0];
    std::vector<std::string> order;
    for (const auto& h : log) order.push_back(h.what);
    EXPECT_EQ(order, (std::vector<std::string>{"state Initializing", "state Tracking", "recognized", "lost", "recognized"}));
    const double dt = 1.0 / 30.0;
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].frame, log[0].frame + 1) << "a state asked for changes at the next step";
    EXPECT_EQ(log[2].frame, log[1].frame) << "recognition follows the change in the same step";
    EXPECT_GE(log[3].time, 1.0);
    EXPECT_LT(log[3].time - dt, 1.0) << "lost in the first frame past 1.0 s";
    EXPECT_GE(log[4].time, 1.6);
    EXPECT_LT(log[4].time - dt, 1.6);
}

// The state changes at the next step, not inside SetState; asking for the state it is in, or for no
// state, fails with the reason and changes nothing.
TEST_F(ArStandInTest, StateChangesAndFailedChanges) {
    std::vector<Heard> log;
    InstantTracker* t = MakeTracker(log);
    EXPECT_EQ(t->state(), InstantTrackingState::Initializing);
    Engine::StepFrames(2);
    ASSERT_EQ(t->state(), InstantTrackingState::Tracking);
    log.clear();

    t->SetState(InstantTrackingState::Tracking);
    t->SetState(static_cast<InstantTrackingState>(7));
    t->SetState(InstantTrackingState::Initializing);
    EXPECT_EQ(t->state(), InstantTrackingState::Tracking) << "nothing changes before the next step";
    EXPECT_TRUE(log.empty());
    Engine::Step();
    std::vector<std::string> order;
    for (const auto& h : log) order.push_back(h.what);
    // The listener's own request for Tracking waits for the step after.
    EXPECT_EQ(order, (std::vector<std::string>{"failed Tracking (" + std::to_string(platform::ar::kErrorAlreadyInState) + ")",
                                               "failed State 7 (" + std::to_string(platform::ar::kErrorUnknownState) + ")",
                                               "state Initializing", "lost"}));
    EXPECT_EQ(t->state(), InstantTrackingState::Initializing);
    EXPECT_FALSE(t->sceneRecognized()) << "re-planting the ground loses the scene";
    Engine::Step();
    EXPECT_EQ(t->state(), InstantTrackingState::Tracking);
    EXPECT_TRUE(t->sceneRecognized());
    EXPECT_EQ(log.back().what, "recognized");
}

// Entering Tracking plants the ground the device height below the device: the scene camera then stands at
// that height and follows the device's moves from there. Bad heights are refused.
TEST_F(ArStandInTest, DeviceHeightPlantsTheGroundBelowTheDevice) {
    UseTimeline(R"({"device": [{"at": 0, "position": [0, 1.2, 0]}, {"at": 3, "position": [0, 2.2, 0]}]})");
    auto* rigObject = GameObject::Create("Rig");
    auto* rig = rigObject->AddComponent<platform::ar::ArCameraRig>();
    auto* t = GameObject::Create("Tracker")->AddComponent<InstantTracker>();
    EXPECT_FLOAT_EQ(t->deviceHeight, 2.0f);
    Engine::StepFrames(3);
    EXPECT_NEAR(rig->sceneCamera()->transform()->localPosition().y, ArSession::timeline().PoseAt(ArSession::time()).position.y, 1e-5)
        << "before tracking the device stands where the timeline says";

    platform::LogCapture capture;
    for (float bad : {-1.0f, std::nanf(""), INFINITY}) t->SetDeviceHeight(bad);
    EXPECT_EQ(capture.Count(platform::LogLevel::Warning, "device height"), 3);
    t->SetDeviceHeight(1.5f);
    EXPECT_FLOAT_EQ(t->deviceHeight, 1.5f);
    t->SetState(InstantTrackingState::Tracking);
    Engine::Step();
    ASSERT_EQ(t->state(), InstantTrackingState::Tracking);
    const double plantedAt = ArSession::time();
    Engine::Step();  // the rig poses its camera in its own step of this frame and the next
    const double now = ArSession::time();
    const float rise = static_cast<float>((now - plantedAt) / 3.0);  // the track rises 1 m in 3 s
    EXPECT_NEAR(rig->sceneCamera()->transform()->localPosition().y, 1.5f + rise, 1e-4);
}

// The support query is answered by callback at the next step, with the timeline's answer.
TEST_F(ArStandInTest, PlatformAssistedSupportIsAnsweredByCallback) {
    for (bool supported : {true, false}) {
        Engine::Shutdown();
        ArSession::Reset();
        UseTimeline(std::string("{\"platformAssistedTracking\": ") + (supported ? "true" : "false") + "}");
        Engine::Boot();
        auto* t = GameObject::Create("Tracker")->AddComponent<InstantTracker>();
        int answers = 0;
        bool answer = !supported;
        t->IsPlatformAssistedTrackingSupported([&](bool a) {
            ++answers;
            answer = a;
        });
        EXPECT_EQ(answers, 0) << "not answered inside the call";
        Engine::Step();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, supported);
        Engine::Step();
        EXPECT_EQ(answers, 1) << "answered once";
    }
}

// A timeline that cannot be used is refused with a clear error line and reported through onError once; the
// session runs on the default (tracked from the start).
TEST_F(ArStandInTest, RefusedTimelineFallsBackToTheDefault) {
    struct Case {
        std::string text;  // empty: the file is missing
        const char* reason;
    };
    const Case cases[] = {{"", "no such file"},
                          {"{ not json", "not valid JSON"},
                          {"{\"phases\": [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]}", "nested too deeply"},
                          {R"({"phases": [{"at": -1, "state": "lost"}]})", "negative"},
                          {R"({"phases": [{"at": 2, "state": "lost"}, {"at": 1, "state": "tracked"}]})", "is not after"}};
    for (const auto& c : cases) {
        Engine::Shutdown();
        ArSession::Reset();
        const std::string path = (dir_ / "bad.json").string();
        fs::remove(path);
        if (c.text.empty()) ArSession::SetTimelinePath(path);
        else UseTimeline(c.text, "bad.json");
        Engine::Boot();
        platform::LogCapture capture;
        std::vector<Heard> log;
        MakeTracker(log);
        EXPECT_EQ(capture.Count(platform::LogLevel::Error, "AR timeline " + path + " refused: "), 1) << c.text;
        EXPECT_EQ(capture.Count(platform::LogLevel::Error, c.reason), 1) << c.text;
        Engine::StepFrames(3);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().what, "error AR timeline " + path + " refused: " + ArSession::refusal()) << c.text;
        int errors = 0;
        for (const auto& h : log) errors += h.what.rfind("error", 0) == 0;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(log.back().what, "recognized") << "the default timeline is tracked";
    }
}

// A second scene load starts the session again: its clock restarts and a timeline named meanwhile is read.
TEST_F(ArStandInTest, SessionRestartsWhenItsComponentsComeBack) {
    UseTimeline(kTrackedLostTracked);
    auto* g = GameObject::Create("Tracker");
    g->AddComponent<InstantTracker>();
    Engine::StepFrames(40);
    EXPECT_GT(ArSession::time(), 1.0);
    EXPECT_FALSE(ArSession::SceneTracked());
    platform::DestroyImmediate(g);
    EXPECT_FALSE(ArSession::running());
    EXPECT_EQ(ArSession::time(), 0);
    UseTimeline(R"({"phases": [{"at": 0, "state": "lost"}]})", "other.json");
    GameObject::Create("Tracker")->AddComponent<InstantTracker>();
    EXPECT_TRUE(ArSession::running());
    EXPECT_EQ(ArSession::time(), 0);
    EXPECT_FALSE(ArSession::SceneTracked());
    EXPECT_EQ(ArSession::timeline().phases().size(), 1u);
}

namespace {
// Hears persistent calls by name.
class CallRecorder : public platform::Component {
public:
    void Note(const std::string& text) { notes.push_back(text); }
    std::vector<std::string> notes;
};
}  // namespace

// Scene data holds the tracker with its fields and its persistent event calls (the state's name as text).
TEST_F(ArStandInTest, TrackerFromSceneData) {
    platform::TypeRegistry::Register<CallRecorder>("ArCallRecorder").Method("Note", &CallRecorder::Note);
    auto objects = platform::SceneData::Instantiate(platform::Json::parse(R"({"objects": [
        {"name": "Tracker", "id": 1, "components": [{"type": "InstantTracker", "id": 2, "fields": {
            "deviceHeight": 1.25, "platformAssistedTracking": true,
            "onStateChanged": [{"target": {"ref": 5}, "method": "Note"}],
            "onSceneRecognized": [{"target": {"ref": 5}, "method": "Note", "argument": "seen"}]}},
            {"type": "ArCallRecorder", "id": 5}]},
        {"name": "Rig", "id": 3, "components": [{"type": "ArCameraRig", "id": 4, "fields": {"livePreview": false}}]}]})"));
    ASSERT_EQ(objects.size(), 2u);
    auto* t = objects[0]->GetComponent<InstantTracker>();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->deviceHeight, 1.25f);
    EXPECT_TRUE(t->platformAssistedTracking);
    EXPECT_EQ(t->onStateChanged.GetPersistentEventCount(), 1);
    auto* heard = objects[0]->GetComponent<CallRecorder>();
    ASSERT_NE(heard, nullptr);
    auto* rig = objects[1]->GetComponent<platform::ar::ArCameraRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_FALSE(rig->livePreview);
    // The host-style call by name reaches SetState.
    platform::Engine::DeliverHostMessage("Tracker", "SetState", "Tracking");
    Engine::StepFrames(2);
    EXPECT_EQ(t->state(), InstantTrackingState::Tracking);
    EXPECT_EQ(heard->notes, (std::vector<std::string>{"Initializing", "Tracking", "seen"}));
}

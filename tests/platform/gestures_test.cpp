// The touch-gesture kit driven by scripted touch sequences, one engine frame per step: tap against drag
// thresholds, the order of drag events, one- and two-finger drags, pinch and twist values, the picked object,
// the mouse as a finger, and that listeners run inside the frame's update step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Input.h"
#include "platform/gestures/Gestures.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {

struct Seen {
    std::string kind;
    Gesture g;
};

class GesturesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Gestures::Enable();
        App::SetScreenSize(200, 400);
        auto rec = [this](const char* kind) { return [this, kind](const Gesture& g) { seen.push_back({kind, g}); }; };
        tokens = {Gestures::On_SimpleTap.Subscribe(rec("tap")), Gestures::On_DragStart.Subscribe(rec("dragStart")),
                  Gestures::On_Drag.Subscribe(rec("drag")),     Gestures::On_DragEnd.Subscribe(rec("dragEnd")),
                  Gestures::On_Twist.Subscribe(rec("twist")),   Gestures::On_Pinch.Subscribe(rec("pinch"))};
    }
    void TearDown() override {
        Gestures::On_SimpleTap.Unsubscribe(tokens[0]);
        Gestures::On_DragStart.Unsubscribe(tokens[1]);
        Gestures::On_Drag.Unsubscribe(tokens[2]);
        Gestures::On_DragEnd.Unsubscribe(tokens[3]);
        Gestures::On_Twist.Unsubscribe(tokens[4]);
        Gestures::On_Pinch.Unsubscribe(tokens[5]);
        Input::Reset();
        EngineTest::TearDown();
    }
    // One frame with these fingers down ({id, x, y}).
    struct F {
        int id;
        float x, y;
    };
    void Frame(std::vector<F> down, std::vector<F> ended = {}) {
        std::vector<Touch> t;
        for (auto& f : down) t.push_back({f.id, {f.x, f.y}, {}, TouchPhase::Moved});
        for (auto& f : ended) t.push_back({f.id, {f.x, f.y}, {}, TouchPhase::Ended});
        Input::SetTouches(t);
        Engine::Step();
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (auto& s : seen) out.push_back(s.kind);
        return out;
    }
    std::vector<Gesture> Of(const std::string& kind) const {
        std::vector<Gesture> out;
        for (auto& s : seen)
            if (s.kind == kind) out.push_back(s.g);
        return out;
    }
    std::vector<Seen> seen;
    std::vector<int> tokens;
};

using V = std::vector<std::string>;

TEST_F(GesturesTest, TapIsShortAndStillElseADragOrNothing) {
    struct Case {
        std::string name;
        float moveX;      // movement before release
        int heldFrames;   // frames the finger stays down (1/30 s each)
        V expect;
    };
    const Case cases[] = {
        {"down and up", 0, 1, {"tap"}},
        {"small wobble", Gestures::kDragStartPixels - 1, 2, {"tap"}},
        {"moved past the drag threshold", Gestures::kDragStartPixels, 2, {"dragStart", "dragEnd"}},
        {"held 0.47 s", 0, 14, {"tap"}},
        {"held 0.6 s", 0, 18, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        for (int i = 0; i < c.heldFrames; ++i) Frame({{1, 50 + (i == c.heldFrames - 1 ? c.moveX : 0), 60}});
        Frame({}, {{1, 50 + c.moveX, 60}});
        Frame({});
        EXPECT_EQ(Kinds(), c.expect);
        if (!c.expect.empty() && c.expect[0] == "tap") {
            EXPECT_EQ(seen[0].g.position, (Vector2{50 + c.moveX, 60}));
            EXPECT_EQ(seen[0].g.touchCount, 1);
            EXPECT_EQ(seen[0].g.fingerIndex, 1);
        }
    }
}

TEST_F(GesturesTest, OneFingerDragStartsThenStepsThenEndsWithTheMovements) {
    Frame({{3, 10, 10}});
    Frame({{3, 13, 10}});  // 3 px: still nothing
    EXPECT_TRUE(seen.empty());
    Frame({{3, 20, 10}});  // 10 px from the start: the drag starts
    Frame({{3, 20, 10}});  // still: no step
    Frame({{3, 30, 15}});
    Frame({{3, 30, 25}});
    Frame({}, {{3, 31, 25}});
    Frame({});
    EXPECT_EQ(Kinds(), (V{"dragStart", "drag", "drag", "dragEnd"}));
    EXPECT_EQ(seen[0].g.position, (Vector2{20, 10}));
    EXPECT_EQ(seen[0].g.touchCount, 1);
    EXPECT_EQ(seen[0].g.fingerIndex, 3);
    EXPECT_EQ(seen[1].g.deltaPosition, (Vector2{10, 5}));
    EXPECT_EQ(seen[2].g.deltaPosition, (Vector2{0, 10}));
    EXPECT_EQ(seen[2].g.position, (Vector2{30, 25}));
    EXPECT_EQ(seen[3].g.position, (Vector2{31, 25}));
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(seen[i].g.touchCount, 1);
    // A finger that simply disappears from the input ends the drag too.
    seen.clear();
    Frame({{4, 0, 0}});
    Frame({{4, 20, 0}});
    Frame({});
    EXPECT_EQ(Kinds(), (V{"dragStart", "dragEnd"}));
}

TEST_F(GesturesTest, ASecondFingerDuringADragMakesStepsOfTwoAndNoTap) {
    Frame({{1, 0, 0}});
    Frame({{1, 20, 0}});
    Frame({{1, 30, 0}, {2, 100, 100}});
    Frame({{1, 40, 0}, {2, 100, 100}});
    Frame({{1, 40, 0}}, {{2, 100, 100}});  // the second lifts: neither a tap nor the drag's end
    Frame({{1, 50, 0}});
    Frame({}, {{1, 50, 0}});
    // The drag finger moving against the still one also changes their distance and angle: in that frame the
    // drag step comes first, then the pinch and the twist.
    EXPECT_EQ(Kinds(), (V{"dragStart", "drag", "drag", "pinch", "twist", "drag", "dragEnd"}));
    EXPECT_EQ(seen[1].g.touchCount, 2);
    EXPECT_EQ(seen[2].g.touchCount, 2);
    EXPECT_EQ(seen[5].g.touchCount, 1);
    EXPECT_EQ(seen[6].g.fingerIndex, 1);
}

TEST_F(GesturesTest, TwoFingersMovingTogetherStartATwoFingerDrag) {
    Frame({{1, 50, 50}, {2, 150, 50}});
    Frame({{1, 50, 60}, {2, 150, 60}});   // midpoint 10 px up, both the same way
    Frame({{1, 50, 70}, {2, 150, 70}});
    Frame({{1, 50, 70}}, {{2, 150, 70}});
    Frame({{1, 50, 90}});                 // the one left starts afresh: 20 px from where it was
    EXPECT_EQ(Kinds(), (V{"dragStart", "drag", "dragEnd", "dragStart"}));
    EXPECT_EQ(seen[0].g.touchCount, 2);
    EXPECT_EQ(seen[0].g.position, (Vector2{100, 60}));
    EXPECT_EQ(seen[1].g.touchCount, 2);
    EXPECT_EQ(seen[1].g.deltaPosition, (Vector2{0, 10}));
    EXPECT_EQ(seen[3].g.touchCount, 1);
}

TEST_F(GesturesTest, PinchReportsTheDistanceChangeSinceTheLastEvent) {
    Frame({{1, 100, 100}, {2, 200, 100}});   // 100 apart
    Frame({{1, 98, 100}, {2, 202, 100}});    // 104: below the start threshold
    EXPECT_TRUE(seen.empty());
    Frame({{1, 90, 100}, {2, 210, 100}});    // 120: starts, the whole change so far
    Frame({{1, 80, 100}, {2, 220, 100}});    // 140
    Frame({{1, 80, 100}, {2, 220, 100}});    // no change: no event
    Frame({{1, 85, 100}, {2, 215, 100}});    // 130: closing
    auto p = Of("pinch");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[0].deltaPinch, 20);
    EXPECT_FLOAT_EQ(p[1].deltaPinch, 20);
    EXPECT_FLOAT_EQ(p[2].deltaPinch, -10);
    EXPECT_EQ(p[1].touchCount, 2);
    EXPECT_EQ(p[1].position, (Vector2{150, 100}));
    EXPECT_TRUE(Of("twist").empty());
    EXPECT_TRUE(Of("dragStart").empty());  // the fingers went apart, not together
}

TEST_F(GesturesTest, TwistReportsDegreesSinceTheLastEventAnticlockwisePositive) {
    auto at = [](float deg) {
        const float r = deg * 3.14159265f / 180;
        return std::vector<F>{{1, 100 - 50 * std::cos(r), 100 - 50 * std::sin(r)}, {2, 100 + 50 * std::cos(r), 100 + 50 * std::sin(r)}};
    };
    Frame(at(0));
    Frame(at(1));     // below the threshold
    Frame(at(4));     // starts: 4 so far
    Frame(at(10));    // 6 more
    Frame(at(7));     // 3 back (clockwise)
    Frame(at(7));
    auto t = Of("twist");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(t[0].twistAngle, 4, 1e-3f);
    EXPECT_NEAR(t[1].twistAngle, 6, 1e-3f);
    EXPECT_NEAR(t[2].twistAngle, -3, 1e-3f);
    EXPECT_TRUE(Of("pinch").empty());  // the distance stayed 100
    // Across the half turn the angle does not jump by 360.
    seen.clear();
    Frame({}, at(7));
    Frame(at(178));
    Frame(at(183));
    Frame(at(190));
    t = Of("twist");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].twistAngle, 5, 1e-3f);
    EXPECT_NEAR(t[1].twistAngle, 7, 1e-3f);
}

TEST_F(GesturesTest, PickedObjectIsTheColliderUnderTheFingerSeenFromTheMainCamera) {
    // Camera at the origin looking +z; screen 200 x 400. A unit box 5 m ahead covers the screen centre.
    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<Camera>();
    auto* box = GameObject::Create("box");
    box->transform().SetPosition({0, 0, 5});
    box->AddComponent<BoxCollider>();
    struct Case {
        std::string name;
        Vector2 at;
        bool picked;
    };
    const Case cases[] = {{"centre", {100, 200}, true}, {"corner", {5, 5}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Frame({{1, c.at.x, c.at.y}});
        Frame({}, {{1, c.at.x, c.at.y}});
        ASSERT_EQ(Kinds(), V{"tap"});
        EXPECT_EQ(seen[0].g.pickedObject.get(), c.picked ? box : nullptr);
    }
    EXPECT_EQ(Gestures::PickObject({100, 200}), box);
    // Without a main camera nothing is picked.
    camObj->SetTag("Untagged");
    EXPECT_EQ(Gestures::PickObject({100, 200}), nullptr);
}

TEST_F(GesturesTest, TheMouseButtonActsAsOneFinger) {
    Input::SetMousePosition({40, 40});
    Input::SetMouseButton(0, true);
    Engine::Step();
    Input::SetMouseButton(0, false);
    Engine::Step();
    Input::SetMouseButton(0, true);
    Engine::Step();
    Input::SetMousePosition({60, 40});
    Engine::Step();
    Input::SetMouseButton(0, false);
    Engine::Step();
    EXPECT_EQ(Kinds(), (V{"tap", "dragStart", "dragEnd"}));
    EXPECT_EQ(seen[0].g.fingerIndex, 0);
}

TEST_F(GesturesTest, ListenersRunInTheFrameUpdateBeforeComponentsUpdate) {
    struct Probe : Component {
        int tappedFrame = -1;
        int sawInUpdate = -1;
        void Update() override {
            if (tappedFrame == Time::frameCount()) sawInUpdate = Time::frameCount();
        }
    };
    auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
    int token = Gestures::On_SimpleTap.Subscribe([probe](const Gesture&) { probe->tappedFrame = Time::frameCount(); });
    Frame({{1, 10, 10}});
    Frame({}, {{1, 10, 10}});
    Gestures::On_SimpleTap.Unsubscribe(token);
    ASSERT_GE(probe->tappedFrame, 0);
    EXPECT_EQ(probe->sawInUpdate, probe->tappedFrame);
}

TEST_F(GesturesTest, ANewBootNeedsEnableAgainAndForgetsTheFingers) {
    Frame({{1, 0, 0}});
    Frame({{1, 20, 0}});  // a drag under way
    ASSERT_EQ(Kinds(), V{"dragStart"});
    Engine::Shutdown();
    EngineConfig config;
    Engine::Boot(config);
    EXPECT_FALSE(Gestures::enabled());
    Frame({{1, 40, 0}});
    EXPECT_EQ(Kinds(), V{"dragStart"});  // not running
    Gestures::Enable();
    EXPECT_TRUE(Gestures::enabled());
    Frame({{1, 60, 0}});  // a fresh finger, not a step of the old drag
    Frame({}, {{1, 60, 0}});
    EXPECT_EQ(Kinds(), (V{"dragStart", "tap"}));
}

}  // namespace

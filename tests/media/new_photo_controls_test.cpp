// The new photo's touch controls on bare objects: pinch clamps and steps, twist halving, the flags, drags
// bound to one finger, the background's press over a user-interface control, and origins.
#include <gtest/gtest.h>

#include <cmath>

#include "media/MediaBoot.h"
#include "media/NewPhotoControls.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/gestures/Gestures.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "tests/platform/EngineFixture.h"

using namespace platform;

namespace {

class NewPhotoControlsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drag and button positions below are pixels on this 200 x 400 screen, with y growing
        // upwards.
        App::SetScreenSize(200, 400);
        ui::RegisterUiTypes();
        Input::Reset();
        bg = GameObject::Create("BackGround")->AddComponent<NewPhotoBgControl>();
        still = GameObject::Create("ImgTemplate")->AddComponent<NewPhotoCharacterControl>();
        // One frame lets both controls start, so that they are listening before the first gesture
        // is sent.
        Engine::Step();
    }
    void TearDown() override {
        Input::Reset();
        EngineTest::TearDown();
    }
    // Raises the gesture event directly instead of simulating two fingers. The handlers run inside
    // Invoke, so callers can check the result without stepping a frame.
    static void Pinch(float d) {
        Gesture g;
        g.deltaPinch = d;
        g.touchCount = 2;
        Gestures::On_Pinch.Invoke(g);
    }
    static void Twist(float a) {
        Gesture g;
        g.twistAngle = a;
        g.touchCount = 2;
        Gestures::On_Twist.Invoke(g);
    }
    // The phase defaults to Moved, so only the first and the last touch of a finger need to name
    // theirs.
    struct F {
        int id;
        float x, y;
        TouchPhase phase = TouchPhase::Moved;
    };
    // The list replaces all touches of the frame before. A finger that is left out is no longer on
    // the screen, and an empty list lifts everything.
    static void Frame(std::vector<F> touches) {
        std::vector<Touch> t;
        for (auto& f : touches) t.push_back({f.id, {f.x, f.y}, {}, f.phase});
        Input::SetTouches(t);
        Engine::Step();
    }
    static Vector3 Pos(Component* c) { return c->transform()->position(); }
    NewPhotoBgControl* bg = nullptr;
    NewPhotoCharacterControl* still = nullptr;
};

TEST_F(NewPhotoControlsTest, PinchStepsAndClampsTwistHalves) {
    struct Case {
        std::string name;
        std::vector<float> pinches;
        float bgScale, stillScale;
    };
    // Scale changes by pinch / 800: 400 gives 1 + 0.5 = 1.5, and -740 gives 1 - 0.925 = 0.075.
    // That last value lies between the two floors, so the background stops at 0.1 while the still,
    // whose floor is 0.05, keeps 0.075.
    const Case cases[] = {
        {"open 400 units", {400}, 1.5f, 1.5f},
        {"open then close", {400, -400}, 1.0f, 1.0f},
        {"far below", {-100000}, 0.1f, 0.05f},
        {"just above the still's floor", {-740}, 0.1f, 0.075f},
        {"no change", {0}, 1.0f, 1.0f},
    };
    bg->bgCanMove = still->characterCanMove = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Steps add to the current scale, so every case has to begin at 1 again.
        bg->transform()->SetLocalScale({1, 1, 1});
        still->transform()->SetLocalScale({1, 1, 1});
        for (float p : k.pinches) Pinch(p);
        EXPECT_NEAR(bg->transform()->localScale().x, k.bgScale, 1e-5);
        EXPECT_NEAR(bg->transform()->localScale().z, k.bgScale, 1e-5);
        EXPECT_NEAR(still->transform()->localScale().y, k.stillScale, 1e-5);
        EXPECT_NEAR(still->CurrentlocalScale().x, k.stillScale, 1e-5);
    }
    Twist(30);
    Twist(-10);
    // Half of each twist is applied and they add up: 30 / 2 - 10 / 2 = 10 degrees.
    EXPECT_NEAR(bg->transform()->localEulerAngles().z, 10, 1e-3);
    EXPECT_NEAR(still->rotationOffsetY(), 10, 1e-4);
    EXPECT_NEAR(bg->rotationOffsetY(), 10, 1e-4);
    // Flags clear: nothing moves.
    bg->bgCanMove = still->characterCanMove = false;
    Pinch(400);
    Twist(30);
    EXPECT_FLOAT_EQ(bg->transform()->localScale().x, 1.0f);
    EXPECT_NEAR(still->rotationOffsetY(), 10, 1e-4);
}

TEST_F(NewPhotoControlsTest, StillDragFollowsOnlyTheFingerThatBeganIt) {
    still->characterCanMove = true;
    Frame({{3, 50, 50, TouchPhase::Began}});
    // From (50, 50) to (60, 55): the finger's way in pixels is added to the position one to one,
    // giving (10, 5).
    Frame({{3, 60, 55}});
    EXPECT_EQ(Pos(still), (Vector3{10, 5, 0}));
    // A second finger joins: while two are down, nothing follows.
    Frame({{3, 70, 55}, {4, 150, 300, TouchPhase::Began}});
    Frame({{3, 80, 60}, {4, 160, 300}});
    EXPECT_EQ(Pos(still), (Vector3{10, 5, 0}));
    // The second finger alone does not take the drag over.
    Frame({{4, 160, 300}, {3, 80, 60, TouchPhase::Ended}});
    Frame({{4, 170, 320}});
    EXPECT_EQ(Pos(still), (Vector3{10, 5, 0}));
    // -1 stands for no finger bound, so a new drag needs a new press.
    EXPECT_EQ(still->fingerId, -1);
    // Lifting the finger and then running an empty frame leaves no touch behind that could disturb
    // the next press.
    Frame({{4, 170, 320, TouchPhase::Ended}});
    Frame({});
    // Origins: remember, move, put back.
    still->transform()->SetLocalScale({2, 2, 2});
    // Remembers position (10, 5) and scale 2. The drag of (30, 20) then leads to (40, 25), and
    // ResetOrigin has to bring back both values, not just the position.
    still->SetOrigin();
    Frame({{5, 10, 10, TouchPhase::Began}});
    Frame({{5, 40, 30}});
    Frame({{5, 40, 30, TouchPhase::Ended}});
    Pinch(400);
    EXPECT_EQ(Pos(still), (Vector3{40, 25, 0}));
    still->ResetOrigin();
    EXPECT_EQ(Pos(still), (Vector3{10, 5, 0}));
    EXPECT_FLOAT_EQ(still->transform()->localScale().x, 2.0f);
}

TEST_F(NewPhotoControlsTest, BackgroundDragsWithOneFingerAndNotFromTheInterface) {
    bg->bgCanMove = true;
    // A button at the top of the screen.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    GameObject* button = GameObject::Create("Button", &canvas->transform());
    auto* rt = button->AddComponent<ui::RectTransform>();
    // Measured from the middle of the screen at (100, 200): the centre is at y = 350, and the
    // height of 100 covers y from 300 to 400 over the full width.
    rt->anchoredPosition = {0, 150};
    rt->sizeDelta = {200, 100};
    button->AddComponent<ui::Image>();
    // A frame has to pass so that the new interface objects are started before the first press is
    // tested against them.
    Engine::Step();
    struct Case {
        std::string name;
        std::vector<std::vector<F>> frames;
        Vector3 moved;
    };
    // What counts is where the press begins. The second case starts at (100, 350), on the button,
    // and stays ignored while the finger moves. In the third, two fingers are down from the start,
    // so neither of them drags.
    const Case cases[] = {
        {"one finger", {{{1, 50, 50, TouchPhase::Began}}, {{1, 70, 80}}, {{1, 70, 80, TouchPhase::Ended}}}, {20, 30, 0}},
        {"pressed on the button", {{{1, 100, 350, TouchPhase::Began}}, {{1, 120, 300}}, {{1, 120, 300, TouchPhase::Ended}}}, {0, 0, 0}},
        {"two fingers", {{{1, 50, 50, TouchPhase::Began}, {2, 90, 90, TouchPhase::Began}}, {{1, 70, 80}, {2, 110, 120}}}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        bg->transform()->SetPosition({0, 0, 0});
        for (const auto& f : k.frames) Frame(f);
        // The two-finger case never lifts its fingers, so this empty frame does it before the next
        // case presses again.
        Frame({});
        EXPECT_EQ(Pos(bg), k.moved);
        EXPECT_FALSE(bg->isDragging);
    }
    // A twist ends a running drag.
    Frame({{1, 50, 50, TouchPhase::Began}});
    EXPECT_TRUE(bg->isDragging);
    // The event arrives while the finger is still down. The drag must end for good: the later move
    // to (60, 50) comes without a new press and must not pick it up again.
    Twist(4);
    EXPECT_FALSE(bg->isDragging);
    Frame({{1, 60, 50}});
    EXPECT_EQ(Pos(bg), (Vector3{0, 0, 0}));
}

}  // namespace

// The avatar controller and the adapters: the pinch and twist tables, drags of the avatar's centre with one
// and two fingers, what blocks input, hiding while tracking is lost, the debug adapter's clip planes, the
// focus reload, the two-avatar scenes, and the controller driven end to end through the gesture kit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ar/ARDebugAdapter.h"
#include "avatar/InitAssembleCharacter.h"
#include "platform/gestures/Gestures.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "tests/ar/ArFixture.h"

using namespace platform;
using Tavimo::AR::ARDebugAdapter;
using Tavimo::AR::CharacterController;
using Tavimo::Characters::Character;
using V = std::vector<std::string>;

namespace artest {
namespace {

// Only these three fields are filled in; the others keep the defaults of Gesture. That includes
// the position, so a tap built here without setting one reaches the adapter as "click 0,0".
Gesture G(int touchCount, GameObject* picked = nullptr, Vector2 delta = {}) {
    Gesture g;
    g.touchCount = touchCount;
    g.pickedObject = picked;
    g.deltaPosition = delta;
    return g;
}
// Carries a two-finger touch count and no picked object; px is the change in finger distance for
// this one event, positive when the fingers move apart.
Gesture Pinch(float px) {
    Gesture g = G(2);
    g.deltaPinch = px;
    return g;
}
Gesture Twist(float deg) {
    Gesture g = G(2);
    g.twistAngle = deg;
    return g;
}

// Each event adds px / 350 * initScale to the root's scale, and the result is held between 0.3 and
// 5 times initScale. With initScale 2, 350 px adds 2, and the limits are 0.6 and 10.
TEST_F(ArTest, PinchScalesByInitScaleOver350PixelsWithinTheClamps) {
    struct Case {
        std::string name;
        float startScale;
        std::vector<float> pinches;
        float expect;
    };
    // The last row shows that the clamp acts on the stored scale after each event: 1 - 1000/350 is
    // below zero and becomes 0.3, then 35 px adds 0.1 and gives 0.4. Clamping only the final sum
    // would leave it at 0.3.
    const Case cases[] = {
        {"350 out on 1 adds 1", 1, {350}, 2},
        {"175 out and back", 1, {175, -175}, 1},
        {"far in stops at 0.3", 1, {-300}, 0.3f},
        {"in past zero stops at 0.3", 1, {-700}, 0.3f},
        {"far out stops at 5", 1, {350 * 3, 350 * 3}, 5},
        {"350 out on 2 adds 2", 2, {350}, 4},
        {"on 2 stops at 0.6", 2, {-1000}, 0.6f},
        {"on 2 stops at 10", 2, {5000}, 10},
        {"out from the floor", 1, {-1000, 35}, 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start scale has to be given to Build, because the controller takes its initScale
        // from it and both the step size and the limits follow from that value.
        Build(Home::SCENE_TEST_AR_SINGLE, c.startScale);
        EXPECT_FLOAT_EQ(controller->initScale, c.startScale);
        for (float p : c.pinches) Gestures::On_Pinch.Invoke(Pinch(p));
        const Vector3 s = controller->transform()->localScale();
        EXPECT_NEAR(s.x, c.expect, 1e-4f);
        EXPECT_NEAR(s.y, c.expect, 1e-4f);
        EXPECT_NEAR(s.z, c.expect, 1e-4f);
        // Run by hand so that the next row starts with a fresh fixture. The pair must stay in this
        // order: gtest calls TearDown once more when the test ends, which matches the SetUp of the
        // last row.
        TearDown();
        SetUp();
    }
}

TEST_F(ArTest, TwistTurnsMinus2Point5TimesAboutTheRootsOwnUpAxis) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    // The root is tilted first because on an upright root a turn about its own axis and one about
    // the world's up axis look the same. With 30 degrees of tilt, only tilt * turn gives the
    // expected rotation, and the reverse product does not.
    const Quaternion tilt = Quaternion::Euler(30, 0, 0);
    controller->transform()->SetLocalRotation(tilt);
    Gestures::On_Twist.Invoke(Twist(10));
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), -25);
    const Quaternion expect = tilt * Quaternion::Euler(0, -25, 0);
    const Quaternion got = controller->transform()->localRotation();
    // A quaternion and its negative describe the same rotation, so the test takes the absolute
    // value of the dot product, which is 1 for equal rotations of either sign, rather than
    // comparing components.
    EXPECT_NEAR(std::fabs(got.x * expect.x + got.y * expect.y + got.z * expect.z + got.w * expect.w), 1, 1e-5f);
    // Turns accumulate without bound.
    for (int i = 0; i < 20; ++i) Gestures::On_Twist.Invoke(Twist(-8));
    // Twenty twists of -8 make -160 degrees, and -160 * -2.5 is +400. The sum of 375 also shows
    // that the offset is not wrapped at 360.
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), -25 + 400);
}

TEST_F(ArTest, DragsOfTheAvatarCentreTable) {
    // Each step is one gesture event; the adapter's calls, isDragging, scale and turn are checked after all.
    enum Kind { Start, Step, End, Tap, TwistEv, PinchEv };
    // One scripted event. The delta matters only for Step; TwistEv and PinchEv use fixed amounts
    // set in the loop below.
    struct Ev {
        Kind kind;
        int touches;
        bool onCentre;  // picked object: the avatar's centre, else the "prop" object
        Vector2 delta;
    };
    // The expected state after the whole script: calls is the exact, ordered list the adapter
    // recorded, so an extra or a missing call fails the row too.
    struct Case {
        std::string name;
        std::vector<Ev> events;
        V calls;
        bool dragging;
        float scale;
        float turn;
    };
    // The rows follow one flag, isDragging. An accepted start or one-finger step sets it, a
    // two-finger step or a tap clears it, and the end is passed on only while it is set. Twist and
    // pinch work only while it is clear, which is why the same two events change nothing in one
    // row and give scale 2 and turn -25 in another.
    const Case cases[] = {
        {"one-finger drag",
         {{Start, 1, true, {}}, {Step, 1, true, {5, 0}}, {Step, 1, true, {0, -3}}, {End, 1, true, {}}},
         {"dragStart", "drag 5,0", "drag 0,-3", "dragEnd"}, false, 1, 0},
        {"twist and pinch during a one-finger drag change nothing",
         {{Start, 1, true, {}}, {Step, 1, true, {5, 0}}, {TwistEv, 2, true, {}}, {PinchEv, 2, true, {}}},
         {"dragStart", "drag 5,0"}, true, 1, 0},
        {"two-finger drag: accepted at start, its steps clear the flag and send nothing",
         {{Start, 2, true, {}}, {Step, 2, true, {5, 0}}, {End, 2, true, {}}},
         {"dragStart"}, false, 1, 0},
        {"after a two-finger step, twist and pinch work",
         {{Start, 2, true, {}}, {Step, 2, true, {5, 0}}, {TwistEv, 2, true, {}}, {PinchEv, 2, true, {}}},
         {"dragStart"}, false, 2, -25},
        {"a one-finger step after two sets the flag again",
         {{Start, 2, true, {}}, {Step, 2, true, {5, 0}}, {Step, 1, true, {1, 1}}, {End, 1, true, {}}},
         {"dragStart", "drag 1,1", "dragEnd"}, false, 1, 0},
        {"drag over another object is ignored",
         {{Start, 1, false, {}}, {Step, 1, false, {5, 0}}, {End, 1, false, {}}}, {}, false, 1, 0},
        {"steps leaving the centre are skipped",
         {{Start, 1, true, {}}, {Step, 1, false, {5, 0}}, {Step, 1, true, {2, 0}}, {End, 1, false, {}}},
         {"dragStart", "drag 2,0", "dragEnd"}, false, 1, 0},
        {"a tap clears the drag",
         {{Start, 1, true, {}}, {Tap, 1, true, {}}, {End, 1, true, {}}}, {"dragStart", "click 7,9"}, false, 1, 0},
        {"end without a drag sends nothing", {{End, 1, true, {}}}, {}, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Home::SCENE_TEST_AR_SINGLE);
        GameObject* centre = Center();
        // ASSERT rather than EXPECT: with a null centre the events would carry no picked object,
        // and the rows would no longer test what their names say.
        ASSERT_NE(centre, nullptr);
        GameObject* prop = controller->transform()->Find("prop")->gameObject();
        for (const Ev& e : c.events) {
            // An event off the centre picks "prop", another child of the same root, so being part
            // of the avatar's hierarchy is not enough to be dragged.
            Gesture g = G(e.touches, e.onCentre ? centre : prop, e.delta);
            switch (e.kind) {
            case Start: Gestures::On_DragStart.Invoke(g); break;
            case Step: Gestures::On_Drag.Invoke(g); break;
            case End: Gestures::On_DragEnd.Invoke(g); break;
            case Tap: g.position = {7, 9}; Gestures::On_SimpleTap.Invoke(g); break;
            // Ten degrees would turn the root by -25, and the 350 px pinch below would take its
            // scale from 1 to 2. A row expecting turn 0 and scale 1 therefore proves that both
            // were refused.
            case TwistEv: g.twistAngle = 10; Gestures::On_Twist.Invoke(g); break;
            case PinchEv: g.deltaPinch = 350; Gestures::On_Pinch.Invoke(g); break;
            }
        }
        EXPECT_EQ(adapter->calls, c.calls);
        EXPECT_EQ(controller->isDragging, c.dragging);
        EXPECT_NEAR(controller->transform()->localScale().x, c.scale, 1e-4f);
        EXPECT_FLOAT_EQ(controller->rotationOffsetY(), c.turn);
        TearDown();
        SetUp();
    }
}

TEST_F(ArTest, BlockInputBlocksEveryGestureAndInputBlockersOnlyTaps) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    GameObject* centre = Center();
    // The order matters: a tap clears a drag, so it comes first, and twist and pinch are ignored
    // during a drag, so they come after its end. In this order each gesture would take effect if
    // nothing blocked it.
    auto everything = [&] {
        Gestures::On_SimpleTap.Invoke(G(1, centre));
        Gestures::On_DragStart.Invoke(G(1, centre));
        Gestures::On_Drag.Invoke(G(1, centre, {4, 4}));
        Gestures::On_DragEnd.Invoke(G(1, centre));
        Gestures::On_Twist.Invoke(Twist(10));
        Gestures::On_Pinch.Invoke(Pinch(350));
    };
    controller->blockInput = true;
    controller->isDragging = true;  // a drag under way when the grid opened
    everything();
    EXPECT_TRUE(adapter->calls.empty());
    EXPECT_TRUE(controller->isDragging);  // not even the end touches it
    EXPECT_FLOAT_EQ(controller->transform()->localScale().x, 1);
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), 0);

    controller->blockInput = false;
    // Reset by hand, since the blocked drag end above left the flag set. If it stayed set, the
    // second run would not start from a clean state.
    controller->isDragging = false;
    // The adapter merely serves as a component to put in the list. One entry is enough to hold
    // back taps, while drag, twist and pinch go through as usual.
    controller->inputBlockers.push_back(Ref<Component>(adapter));
    everything();
    EXPECT_EQ(adapter->calls, (V{"dragStart", "drag 4,4", "dragEnd"}));  // no click
    EXPECT_FLOAT_EQ(controller->transform()->localScale().x, 2);
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), -25);
    controller->inputBlockers.clear();
    // With the list empty the tap arrives again, although this gesture has no picked object: a tap
    // need not hit the avatar.
    Gestures::On_SimpleTap.Invoke(G(1));
    EXPECT_EQ(adapter->calls.back(), "click 0,0");
}

TEST_F(ArTest, TheAvatarIsMadeUnderTheRootAssembledAndHiddenWhileTrackingIsLost) {
    Build(Home::SCENE_TEST_AR_SINGLE, 2);
    Character* user = Character::user.get();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->transform()->parent(), controller->transform());
    EXPECT_EQ(user->transform()->localPosition(), (Vector3{0, 0.5f, 0}));  // its own local values kept
    auto* assembler = user->gameObject()->GetComponent<Tavimo::Characters::InitAssembleCharacter>();
    ASSERT_NE(assembler, nullptr);
    EXPECT_TRUE(static_cast<bool>(assembler->mAssembleCreaterEnd));  // started with a completion action
    Transform* prop = controller->transform()->Find("prop");
    // A scale other than 1 shows that hiding does not remember the earlier value: the prop goes
    // from 3 to 0 when tracking is lost and comes back as 1. Children of the root should not rely
    // on a local scale of their own here.
    prop->SetLocalScale({3, 3, 3});

    struct Case {
        bool tracking;
        float expect;
    };
    // Tracking is lost, regained and lost again, with a single engine step after each change, so
    // the children must follow within one frame in both directions.
    for (Case c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.tracking ? "tracking" : "lost");
        adapter->tracking = c.tracking;
        Engine::Step();
        EXPECT_EQ(prop->localScale(), (Vector3{c.expect, c.expect, c.expect}));
        EXPECT_EQ(user->transform()->localScale(), (Vector3{c.expect, c.expect, c.expect}));
        EXPECT_EQ(controller->transform()->localScale(), (Vector3{2, 2, 2}));  // the root keeps its own
    }
    // Without a user avatar the hiding still scales the children and nothing fails.
    DestroyImmediate(user->gameObject());
    adapter->tracking = true;
    // Cleared so that the error count below covers only the frame that runs without the user
    // avatar.
    log.Clear();
    Engine::Step();
    EXPECT_EQ(prop->localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

TEST_F(ArTest, DoubleScenesMakeNoAvatarDoNoHidingAndDragAnythingButTheHitPlane) {
    Build(Home::SCENE_AR_MULTI_ARKIT);
    EXPECT_FALSE(Character::user);
    // In the single scene this would bring the prop to scale 0 in the next frame; here it must
    // stay at 1.
    adapter->tracking = false;
    Engine::Step();
    EXPECT_EQ(controller->transform()->Find("prop")->localScale(), (Vector3{1, 1, 1}));

    auto* plane = GameObject::Create("Hit Plane");
    auto* other = GameObject::Create("Avatar 2");
    Gestures::On_DragStart.Invoke(G(1, plane));
    EXPECT_TRUE(adapter->calls.empty());
    // The line is logged at error level for refused picks as well, so it is no sign of a failure.
    EXPECT_EQ(log.Count(LogLevel::Error, "gesture.pickedObject====Hit Plane"), 1);
    Gestures::On_DragStart.Invoke(G(1, other));
    // A step over the plane is skipped but does not end the drag: the next step over the other
    // object is sent, and so is the end.
    Gestures::On_Drag.Invoke(G(1, plane, {1, 0}));
    Gestures::On_Drag.Invoke(G(1, other, {2, 0}));
    Gestures::On_DragEnd.Invoke(G(1, other));
    EXPECT_EQ(adapter->calls, (V{"dragStart", "drag 2,0", "dragEnd"}));
    // One line for the start and one for the step over this object; the drag end logs none.
    EXPECT_EQ(log.Count(LogLevel::Error, "gesture.pickedObject====Avatar 2"), 2);
    // Nothing picked is not the ground plane: accepted, and named "null" in the line.
    adapter->calls.clear();
    Gestures::On_DragStart.Invoke(G(1));
    Gestures::On_Drag.Invoke(G(1, nullptr, {3, 0}));
    EXPECT_EQ(adapter->calls, (V{"dragStart", "drag 3,0"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "gesture.pickedObject====null"), 2);
}

// The planes lie 1.5 times the root's scale before and behind the centre: at 10 m and scale 1 that
// is 8.5 and 11.5. At 3 m and scale 2 the near plane would fall at 3 - 3 = 0, so it is raised to
// 0.01, while the far plane stays at 6.
TEST_F(ArTest, DebugAdapterFitsTheClipPlanesAroundTheAvatarCentre) {
    // Must be set before Build, so that the fixture adds no adapter of its own and the debug
    // adapter becomes ARAdapter::instance().
    withAdapter = false;
    struct Case {
        std::string name;
        float distance, rootScale;
        float nearClip, farClip;
    };
    const Case cases[] = {
        {"3 m at scale 2: near raised to 0.01", 3, 2, 0.01f, 6},
        {"10 m at scale 1", 10, 1, 8.5f, 11.5f},
        {"2 m at scale 0.5", 2, 0.5f, 1.25f, 2.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Home::SCENE_TEST_AR_SINGLE, c.rootScale);
        auto* camObj = GameObject::Create("AR Camera");
        // The centre's local height of 0.5 grows with the root's scale, so at scale 2 it sits at
        // 1. Matching the height leaves c.distance as the whole distance between camera and
        // centre.
        camObj->transform().SetPosition({0, 0.5f * c.rootScale, -c.distance});  // level with the centre
        auto* cam = camObj->AddComponent<Camera>();
        auto* debug = camObj->AddComponent<ARDebugAdapter>();
        Engine::StepFrames(2);
        EXPECT_EQ(debug->mCamera.get(), cam);
        EXPECT_TRUE(debug->IsTracking());
        EXPECT_NEAR(cam->nearClipPlane, c.nearClip, 1e-4f);
        EXPECT_NEAR(cam->farClipPlane, c.farClip, 1e-4f);
        EXPECT_EQ(ARAdapter::instance(), debug);
        EXPECT_FALSE(log.Contains("Camera is missing!"));
        TearDown();
        SetUp();
        // Set again after each SetUp, for the next row and also for the case without a camera
        // after the loop.
        withAdapter = false;
    }
    // No camera: the error once at start, and the frames go on without clip planes.
    Build(Home::SCENE_TEST_AR_SINGLE);
    GameObject::Create("no camera")->AddComponent<ARDebugAdapter>();
    Engine::StepFrames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Camera is missing!"), 1);
    // A lost state would have scaled the avatar to 0, so a scale of 1 shows that the adapter
    // reports tracking even without a camera.
    EXPECT_EQ(Character::user->transform()->localScale(), (Vector3{1, 1, 1}));  // it reports tracking
}

TEST_F(ArTest, RegainingFocusReloadsTheSceneUnlessStopRestartIsSet) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    // Asking Home for the scene already current repeats its host notice.
    auto loads = [this] {
        int n = 0;
        // The whole argument list is compared, so only notices naming exactly this scene count;
        // each match adds 1.
        for (const auto& c : host.CallsOf("_loadSceneComplete")) n += c.texts == V{Home::SCENE_TEST_AR_SINGLE};
        return static_cast<int>(n);
    };
    // logLine holds the flag as it was when the event arrived, stopRestartAfter what is left of it
    // afterwards. loadsAfter is a running total, since the host's calls are not cleared between
    // steps.
    struct Step {
        bool focus;
        bool stopRestartBefore;
        const char* logLine;
        int loadsAfter;
        bool stopRestartAfter;
    };
    // stopRestart works once: gaining focus with it set skips the reload and clears it, so the
    // next gain reloads again. Losing focus neither reloads nor uses it up, as the fourth row
    // shows: the flag survives and still stops the reload in the fifth.
    const Step steps[] = {
        {true, false, "ARAdapter::OnFocusChanged invoked, focus : True, stopRestart : False", 1, false},
        {true, true, "ARAdapter::OnFocusChanged invoked, focus : True, stopRestart : True", 1, false},
        {true, false, "ARAdapter::OnFocusChanged invoked, focus : True, stopRestart : False", 2, false},
        {false, true, "ARAdapter::OnFocusChanged invoked, focus : False, stopRestart : True", 2, true},
        {true, true, "ARAdapter::OnFocusChanged invoked, focus : True, stopRestart : True", 2, false},
        {true, false, "ARAdapter::OnFocusChanged invoked, focus : True, stopRestart : False", 3, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        adapter->stopRestart = s.stopRestartBefore;
        log.Clear();
        home->onFocus.Invoke(s.focus);
        EXPECT_EQ(log.Count(s.logLine), 1);
        EXPECT_EQ(adapter->stopRestart, s.stopRestartAfter);
        EXPECT_EQ(loads(), s.loadsAfter);
    }
    // The listener ends with the adapter: a later focus reaches nothing.
    DestroyImmediate(adapter->gameObject());
    EXPECT_EQ(home->onFocus.Count(), 0);
    log.Clear();
    home->onFocus.Invoke(true);
    EXPECT_FALSE(log.Contains("OnFocusChanged"));
}

TEST_F(ArTest, TheControllerLeavesTheGestureEventsWhenDestroyed) {
    // The events are static and may have other listeners, so the test compares counts with this
    // starting value instead of expecting zero.
    const int before = Gestures::On_Pinch.Count() + Gestures::On_Twist.Count() + Gestures::On_SimpleTap.Count() +
                       Gestures::On_DragStart.Count() + Gestures::On_Drag.Count() + Gestures::On_DragEnd.Count();
    Build(Home::SCENE_TEST_AR_SINGLE);
    const int during = Gestures::On_Pinch.Count() + Gestures::On_Twist.Count() + Gestures::On_SimpleTap.Count() +
                       Gestures::On_DragStart.Count() + Gestures::On_Drag.Count() + Gestures::On_DragEnd.Count();
    // One listener for each of the six events; a controller that subscribes to a further event
    // needs this number and the three sums changed together.
    EXPECT_EQ(during, before + 6);
    DestroyImmediate(controller->gameObject());
    const int after = Gestures::On_Pinch.Count() + Gestures::On_Twist.Count() + Gestures::On_SimpleTap.Count() +
                      Gestures::On_DragStart.Count() + Gestures::On_Drag.Count() + Gestures::On_DragEnd.Count();
    EXPECT_EQ(after, before);
}

TEST_F(ArTest, TouchesOnTheScreenReachTheAdapterThroughTheGestureKit) {
    // Sets where the touches land: the middle of a 200 by 400 screen is (100, 200), the point used
    // below to hit the avatar's centre.
    App::SetScreenSize(200, 400);
    Build(Home::SCENE_TEST_AR_SINGLE);
    // A main camera 5 m in front of the avatar's centre, which sits at (0, 0.5, 0).
    auto* camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0.5f, -5});
    camObj->AddComponent<Camera>();
    // Each call is one engine frame with exactly the touches given; an empty list means no finger
    // on the screen, which separates one gesture from the next.
    auto frame = [](std::vector<platform::Touch> t) {
        Input::SetTouches(std::move(t));
        Engine::Step();
    };
    auto at = [](int id, float x, float y, TouchPhase p = TouchPhase::Moved) { return platform::Touch{id, {x, y}, {}, p}; };
    // A drag from the screen centre (over the centre's collider), then a tap beside the avatar.
    frame({at(1, 100, 200, TouchPhase::Began)});
    frame({at(1, 110, 200)});
    frame({at(1, 112, 204)});
    frame({at(1, 112, 204, TouchPhase::Ended)});
    frame({});
    frame({at(2, 20, 30, TouchPhase::Began)});
    frame({at(2, 20, 30, TouchPhase::Ended)});
    frame({});
    // The first move of 10 px only starts the drag and is not sent as a step. The second, from
    // (110, 200) to (112, 204), gives "drag 2,4". Finger 2 goes down and up at one place, which
    // makes a tap at that position.
    EXPECT_EQ(adapter->calls, (V{"dragStart", "drag 2,4", "dragEnd", "click 20,30"}));
    // A pinch with two fingers scales the root.
    frame({at(3, 60, 200, TouchPhase::Began), at(4, 140, 200, TouchPhase::Began)});
    frame({at(3, 50, 200), at(4, 150, 200)});
    frame({at(3, 40, 200), at(4, 160, 200)});
    // The fingers start 80 px apart and move to 100 and then 120, so both moves together add 40
    // px, which is 40/350 of initScale 1.
    EXPECT_NEAR(controller->transform()->localScale().x, 1 + 40.0f / 350, 1e-4f);
    // While tracking is lost the avatar is scaled to nothing and cannot be picked.
    adapter->tracking = false;
    // The step is needed before picking, because the controller hides the avatar during a frame
    // and not when the tracking flag changes. The same holds for bringing it back below.
    frame({});
    EXPECT_EQ(Gestures::PickObject({100, 200}), nullptr);
    adapter->tracking = true;
    frame({});
    EXPECT_EQ(Gestures::PickObject({100, 200}), Center());
}

}  // namespace
}  // namespace artest

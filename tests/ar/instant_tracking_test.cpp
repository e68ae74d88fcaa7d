// Instant-tracking placement: the content hidden until a tap places it on the ground 0.2 s after Tracking,
// the pending tap, the tap hint by the accelerometer, lost and recognized, drags with their 15 m limit,
// twists and pinches over the avatar's centre with their clamps, the back key, the error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ar/ArCharacterLoad.h"
#include "ar/ArInstantTrackingController.h"
#include "avatar/Character.h"
#include "frame/Singletons.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/Sensors.h"
#include "platform/TypeRegistry.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/ar/ArSession.h"
#include "platform/ar/InstantTracker.h"
#include "tests/ar/ArSceneFixture.h"

namespace {

using namespace arscene;
using platform::Engine;
using platform::GameObject;
using platform::Gesture;
using platform::Gestures;
using platform::Vector2;
using platform::Vector3;
using platform::ar::ArSession;
using platform::ar::InstantTracker;
using platform::ar::InstantTrackingState;
using Tavimo::Characters::Character;

// The device 2 m over the ground looking 45 degrees down: the screen's centre sees the ground 2 m ahead.
constexpr const char* kLookingDown = R"({"device": [{"at": 0, "position": [0, 2, 0], "rotation": [45, 0, 0]}]})";

void ExpectNear(Vector3 a, Vector3 b, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Stands in for the scene's user interface: counts the back requests it gets by name.
struct BackReceiver : platform::Component {
    static inline int backs = 0;
    void OnBack() { ++backs; }
};

class InstantTest : public ArSceneTest {
protected:
    void Build(const std::string& timeline, float controllerScale = 1, bool platformAssisted = false) {
        UseTimeline(timeline);
        MakeSpawner();
        rig = GameObject::Create("ARCameraRig")->AddComponent<platform::ar::ArCameraRig>();
        tracker = GameObject::Create("Tracker")->AddComponent<InstantTracker>();
        tracker->deviceHeight = 1.5f;
        tracker->platformAssistedTracking = platformAssisted;
        content = GameObject::Create("ARCharacter");
        content->AddComponent<ArCharacterLoad>();
        hint = GameObject::Create("RawImageTap");
        hint->SetActive(false);
        auto* go = GameObject::Create("Controller");
        go->transform().SetLocalScale({controllerScale, controllerScale, controllerScale});
        controller = go->AddComponent<ArInstantTrackingController>();
        controller->Tracker = tracker;
        controller->Characterobj = content;
        controller->RawImageTap = hint;
        controller->arCameraRig = rig;
        tracker->onStateChanged.AddListener([this](InstantTrackingState s) {
            states.push_back({s, ArSession::time()});
            controller->OnStateChanged(s);
        });
        tracker->onSceneRecognized.AddListener([this] { controller->OnSceneRecognized(); });
        tracker->onSceneLost.AddListener([this] { controller->OnSceneLost(); });
        tracker->onError.AddListener([this](platform::ar::ArError e) { controller->OnError(e); });
        tracker->onFailedStateChange.AddListener([this](platform::ar::FailedStateChange f) { controller->OnFailedStateChange(f); });
        Engine::Step();
    }
    // Until the avatar is assembled and its content hangs under the controller.
    void WaitReady() {
        ASSERT_TRUE(Engine::StepUntil([&] { return content->transform().parent() == controller->transform(); }, 90));
    }
    void Tap(Vector2 p) {
        Gesture g;
        g.position = p;
        g.touchCount = 1;
        Gestures::On_SimpleTap.Invoke(g);
    }
    // Taps and runs until the placement step has ended.
    void TapAndPlace(Vector2 p) {
        Tap(p);
        ASSERT_TRUE(Engine::StepUntil([&] { return !controller->isSimpleTap; }, 30));
    }
    Gesture Over(GameObject* picked, Vector2 p = {}) {
        Gesture g;
        g.position = p;
        g.touchCount = 1;
        g.pickedObject = picked;
        return g;
    }
    GameObject* Centre() const { return Character::user->characterCenter->gameObject(); }
    Vector2 ScreenCentre() const {
        return {platform::App::screenWidth() / 2.0f, platform::App::screenHeight() / 2.0f};
    }
    Vector3 Scale() const { return content->transform().localScale(); }

    struct StateAt {
        InstantTrackingState state;
        double time;
    };
    std::vector<StateAt> states;
    platform::ar::ArCameraRig* rig = nullptr;
    InstantTracker* tracker = nullptr;
    GameObject* content = nullptr;
    GameObject* hint = nullptr;
    ArInstantTrackingController* controller = nullptr;
};

// Start: the flag, the device height, the hint shown, the content hidden; the support check a frame later.
TEST_F(InstantTest, StartSetsTheSceneUp) {
    Singleton::GetInstance()->mIsWikitube = false;
    Build(kLookingDown);
    EXPECT_TRUE(Singleton::GetInstance()->mIsWikitube);
    EXPECT_EQ(tracker->deviceHeight, 2);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(Scale(), Vector3::zero());
    EXPECT_EQ(controller->currentlocalScale, Vector3::one());
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ar slam Tracker.SMARTEnabled1111111111False"), 0) << "one frame later";
    Engine::Step();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ar slam Tracker.SMARTEnabled1111111111False"), 1);
    EXPECT_EQ(log.Count("ar slam Tracker.SMARTEnabledTrue"), 0);
    EXPECT_FALSE(controller->isCharacter) << "not before the first recognition";
    ASSERT_TRUE(Engine::StepUntil([&] { return controller->isCharacter; }, 30));
    // The first state report (Initializing) asks for Tracking 0.2 s later; the first recognition makes the avatar.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].state, InstantTrackingState::Initializing);
    EXPECT_EQ(states[1].state, InstantTrackingState::Tracking);
    EXPECT_GE(states[1].time - states[0].time, 0.2 - 1e-9);
    EXPECT_LT(states[1].time - states[0].time, 0.2 + 2.0 / 30 + 1e-6);
    EXPECT_EQ(controller->CurrentState(), InstantTrackingState::Tracking);
    EXPECT_TRUE(Character::user);
    WaitReady();
    EXPECT_TRUE(content->activeSelf());
    EXPECT_EQ(Scale(), Vector3::zero()) << "hidden until the first placement";
}

TEST_F(InstantTest, PlatformAssistedFlagLogsTrue) {
    Build(R"({"platformAssistedTracking": true})", 1, true);
    Engine::Step();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ar slam Tracker.SMARTEnabledTrue"), 1);
    EXPECT_EQ(log.Count("SMARTEnabled1111111111"), 0);
}

// The ground cast: where the main camera's ray meets y = 0, and no hit for rays that never reach it.
TEST_F(InstantTest, GroundCastMeetsThePlaneYZero) {
    Build(kLookingDown);
    Vector3 hit;
    ASSERT_TRUE(ArInstantTrackingController::RaycastGround(ScreenCentre(), hit));
    ExpectNear(hit, {0, 0, 2}, "45 degrees down from 2 m");
    // The top edge looks 15 degrees down (field of view 60): 2 / tan 15 ahead.
    ASSERT_TRUE(ArInstantTrackingController::RaycastGround({ScreenCentre().x, float(platform::App::screenHeight())}, hit));
    EXPECT_NEAR(hit.z, 2 / std::tan(15 * 3.14159265f / 180), 1e-2);
    // Far above the screen the ray points at the sky.
    EXPECT_FALSE(ArInstantTrackingController::RaycastGround({ScreenCentre().x, platform::App::screenHeight() * 3.0f}, hit));
}

// A tap re-plants the ground; 0.2 s after Tracking the content stands where the tap's ray meets the ground.
TEST_F(InstantTest, TapPlacesTheContentOnTheGround02SecondsAfterTracking) {
    Build(kLookingDown);
    WaitReady();
    content->transform().SetLocalRotation(platform::Quaternion::Euler(0, 40, 0));
    Character::user->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    states.clear();
    Tap(ScreenCentre());
    EXPECT_TRUE(controller->isSimpleTap);
    EXPECT_TRUE(controller->isfristtap);
    double placedAt = -1;
    for (int i = 0; i < 30 && placedAt < 0; ++i) {
        Engine::Step();
        if (Scale() != Vector3::zero()) placedAt = ArSession::time();
    }
    ASSERT_GT(placedAt, 0) << "placed";
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].state, InstantTrackingState::Initializing);
    EXPECT_EQ(states[1].state, InstantTrackingState::Tracking);
    EXPECT_GE(placedAt - states[1].time, 0.2 - 1e-9);
    EXPECT_LT(placedAt - states[1].time, 0.2 + 1.0 / 30 + 1e-6);
    EXPECT_EQ(Scale(), Vector3::one());
    ExpectNear(content->transform().position(), {0, 0, 2}, "at the tap's ground point");
    EXPECT_EQ(content->transform().localRotation(), platform::Quaternion::identity());
    EXPECT_EQ(Character::user->transform()->localScale(), Vector3::one());
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(controller->isSimpleTap);
    EXPECT_FALSE(controller->isinitCharacter);
}

// Two taps within 0.5 s: one re-plant, the second tap's position used; the pending flag clears after 0.5 s
// even when no placement runs.
TEST_F(InstantTest, TwoTapsWithinHalfASecond) {
    Build(kLookingDown);
    WaitReady();
    states.clear();
    const Vector2 first = ScreenCentre() + Vector2{0, -150};
    const Vector2 second = ScreenCentre() + Vector2{80, 40};
    Tap(first);
    Engine::Step();
    Tap(second);
    EXPECT_EQ(controller->gestureposition, second);
    ASSERT_TRUE(Engine::StepUntil([&] { return Scale() != Vector3::zero(); }, 30));
    Vector3 expected;
    ASSERT_TRUE(ArInstantTrackingController::RaycastGround(second, expected));
    ExpectNear(content->transform().position(), expected, "the second tap's point");
    int initializing = 0;
    for (auto& s : states) initializing += s.state == InstantTrackingState::Initializing;
    EXPECT_EQ(initializing, 1) << "the second tap does not re-plant";
}

TEST_F(InstantTest, ATapBeforeTheAvatarExistsPlacesNothingAndThePendingFlagClearsAfterHalfASecond) {
    Build(kLookingDown);
    ASSERT_FALSE(controller->isCharacter);
    const double tappedAt = ArSession::time();
    Tap(ScreenCentre());
    ASSERT_TRUE(Engine::StepUntil([&] { return !controller->isSimpleTap; }, 30));
    EXPECT_GE(ArSession::time() - tappedAt, 0.5 - 1e-9);
    EXPECT_LT(ArSession::time() - tappedAt, 0.5 + 1.0 / 30 + 1e-6);
    WaitReady();
    Engine::StepFrames(30);
    EXPECT_EQ(Scale(), Vector3::zero()) << "shown only after a later tap";
    TapAndPlace(ScreenCentre());
    EXPECT_EQ(Scale(), Vector3::one());
}

// The tap hint by the accelerometer's z: hidden only strictly between -0.9 and 0; the gravity's x logged.
TEST_F(InstantTest, TapHintByAccelerometerZ) {
    Build(kLookingDown);
    WaitReady();
    struct Case {
        float z;
        bool hint;
    } cases[] = {{-0.5f, false}, {-0.95f, true}, {0.2f, true}, {0.0f, true}, {-0.9f, true}, {-0.89f, false}, {-0.01f, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Engine::StepUntil([&] { return !controller->isSimpleTap; }, 30));
        hint->SetActive(false);
        platform::Sensors::SetAcceleration({0, -0.3f, c.z});
        platform::Sensors::SetGravity({0.25f, -0.3f, c.z});
        Tap(ScreenCentre());
        EXPECT_EQ(hint->activeSelf(), c.hint) << "z " << c.z;
        EXPECT_EQ(Scale(), Vector3::zero()) << "hidden until placed again";
    }
    EXPECT_EQ(log.Count("gyro x:0.25"), 7);
}

// Lost hides the content; recognized again shows it at the last pinched scale. Without a first tap it stays hidden.
TEST_F(InstantTest, LostAndRecognized) {
    Build(R"({"phases": [{"at": 0, "state": "tracked"}, {"at": 3.0, "state": "lost"}, {"at": 4.0, "state": "tracked"}],
              "device": [{"at": 0, "position": [0, 2, 0], "rotation": [45, 0, 0]}]})");
    WaitReady();
    ASSERT_LT(ArSession::time(), 2.0);
    TapAndPlace(ScreenCentre());
    Gestures::On_Pinch.Invoke([&] { Gesture g = Over(Centre()); g.deltaPinch = 150; return g; }());
    ExpectNear(Scale(), Vector3::one() * 1.5f, "pinched");
    ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= 3.0; }, 120));
    EXPECT_FALSE(controller->_isTracking);
    EXPECT_EQ(Scale(), Vector3::zero());
    ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= 4.0; }, 60));
    EXPECT_TRUE(controller->_isTracking);
    ExpectNear(Scale(), Vector3::one() * 1.5f, "the last pinched scale");
    EXPECT_TRUE(content->activeSelf());
}

TEST_F(InstantTest, RecognizedWithoutATapKeepsTheContentHidden) {
    Build(R"({"phases": [{"at": 0, "state": "tracked"}, {"at": 2.0, "state": "lost"}, {"at": 2.5, "state": "tracked"}],
              "device": [{"at": 0, "position": [0, 2, 0], "rotation": [45, 0, 0]}]})");
    WaitReady();
    ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= 2.6; }, 120));
    EXPECT_TRUE(controller->_isTracking);
    EXPECT_EQ(Scale(), Vector3::zero());
}

// A tap while the scene is lost leaves the content hidden; the recognition after it shows the content where
// it stands (a tap came before); the next tap places it.
TEST_F(InstantTest, ATapWhileLostPlacesNothing) {
    Build(R"({"phases": [{"at": 0, "state": "tracked"}, {"at": 2.0, "state": "lost"}, {"at": 3.0, "state": "tracked"}],
              "device": [{"at": 0, "position": [0, 2, 0], "rotation": [45, 0, 0]}]})");
    WaitReady();
    ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= 2.1; }, 120));
    TapAndPlace(ScreenCentre());
    EXPECT_EQ(Scale(), Vector3::zero());
    ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= 3.1; }, 60));
    EXPECT_EQ(Scale(), Vector3::one()) << "shown again after a first tap";
    const Vector3 unplaced = content->transform().position();
    TapAndPlace(ScreenCentre());
    EXPECT_EQ(Scale(), Vector3::one());
    ExpectNear(content->transform().position(), {0, 0, 2}, "placed now");
    EXPECT_GT((unplaced - Vector3{0, 0, 2}).magnitude(), 0.1f);
}

// Pinches over the centre: 1/300 of initScale a pixel, within [0.9, 3] x initScale; anything else is ignored.
TEST_F(InstantTest, PinchClampsTable) {
    Build(kLookingDown, 2);
    EXPECT_EQ(controller->initScale, 2) << "the controller's own x scale";
    WaitReady();
    TapAndPlace(ScreenCentre());
    struct Case {
        float initScale;
        std::vector<float> pinches;
        float expected;
    } cases[] = {
        {1, {30}, 1.1f},         {1, {-15}, 0.95f},       {1, {-60}, 0.9f},       {1, {600, 300}, 3},
        {1, {900, -30}, 2.9f},   {2, {0}, 1.8f},          {2, {150}, 2},          {2, {3000}, 6},
    };
    for (const Case& c : cases) {
        controller->initScale = c.initScale;
        content->transform().SetLocalScale(Vector3::one());
        for (float p : c.pinches) {
            Gesture g = Over(Centre());
            g.deltaPinch = p;
            Gestures::On_Pinch.Invoke(g);
        }
        ExpectNear(Scale(), Vector3::one() * c.expected, "initScale " + std::to_string(c.initScale), 1e-4f);
        ExpectNear(controller->currentlocalScale, Vector3::one() * c.expected, "kept for the next show", 1e-4f);
    }
    const Vector3 before = Scale();
    for (GameObject* picked : {static_cast<GameObject*>(nullptr), hint}) {
        Gesture g = Over(picked);
        g.deltaPinch = 300;
        Gestures::On_Pinch.Invoke(g);
        g.twistAngle = 10;
        Gestures::On_Twist.Invoke(g);
    }
    EXPECT_EQ(Scale(), before);
    EXPECT_EQ(controller->rotationOffsetY(), 0);
}

TEST_F(InstantTest, TwistTurnsTheContentAboutItsUpAxis) {
    Build(kLookingDown);
    WaitReady();
    TapAndPlace(ScreenCentre());
    Gesture g = Over(Centre());
    g.twistAngle = 10;
    Gestures::On_Twist.Invoke(g);
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), -25);
    const Vector3 forward = content->transform().localRotation() * Vector3{0, 0, 1};
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 180 / 3.14159265f, -25, 1e-3);
    controller->blockInput = true;
    Gestures::On_Twist.Invoke(g);
    EXPECT_FLOAT_EQ(controller->rotationOffsetY(), -25) << "blocked";
}

// Drags of the centre move the content a quarter of the way to the finger's ground point, each axis within 15 m.
TEST_F(InstantTest, DragMovesAQuarterTowardsTheClampedGroundPoint) {
    Build(kLookingDown);
    WaitReady();
    TapAndPlace(ScreenCentre());
    const Vector2 start = ScreenCentre() + Vector2{10, 10};
    Gestures::On_DragStart.Invoke(Over(Centre(), start));
    ASSERT_TRUE(controller->isDragging);
    ExpectNear({controller->_touchOffset.x, controller->_touchOffset.y, 0}, {ScreenCentre().x, ScreenCentre().y, 0}, "the content on screen", 0.05f);
    struct Case {
        Vector2 move;
        bool clamped;
    } cases[] = {{{60, 40}, false}, {{0, float(platform::App::screenHeight()) * 0.8f}, true}, {{-12000, 300}, true}};
    for (const Case& c : cases) {
        Vector3 raw;
        ASSERT_TRUE(ArInstantTrackingController::RaycastGround(controller->_touchOffset + c.move, raw));
        const Vector3 target{std::clamp(raw.x, -15.f, 15.f), 0, std::clamp(raw.z, -15.f, 15.f)};
        EXPECT_EQ(raw != target, c.clamped) << raw.x << " " << raw.z;
        for (int i = 0; i < 3; ++i) {
            const Vector3 before = content->transform().position();
            Gestures::On_Drag.Invoke(Over(Centre(), start + c.move));
            ExpectNear(content->transform().position(), before + (target - before) * 0.25f, "a quarter of the way");
        }
    }
    // Two fingers down: ignored; after the drag ends nothing moves.
    const Vector3 held = content->transform().position();
    Gesture two = Over(Centre(), start);
    two.touchCount = 2;
    Gestures::On_Drag.Invoke(two);
    EXPECT_EQ(content->transform().position(), held);
    Gestures::On_DragEnd.Invoke(Over(nullptr));
    EXPECT_FALSE(controller->isDragging);
    Gestures::On_Drag.Invoke(Over(Centre(), start));
    EXPECT_EQ(content->transform().position(), held);
    // A drag that starts off the centre never starts.
    Gestures::On_DragStart.Invoke(Over(hint, start));
    EXPECT_FALSE(controller->isDragging);
}

// The back key goes to the interface's OnBack by name; without it the miss is logged.
TEST_F(InstantTest, BackKeyGoesToTheInterface) {
    platform::TypeRegistry::Register<BackReceiver>("TestBackReceiver").Method("OnBack", &BackReceiver::OnBack);
    BackReceiver::backs = 0;
    Build(kLookingDown);
    platform::Input::SetKey(platform::KeyCode::Escape, true);
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::Escape, false);
    Engine::Step();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "no active scene object named 'UIRoot'"), 1);
    GameObject::Create("UIRoot")->AddComponent<BackReceiver>();
    platform::Input::SetKey(platform::KeyCode::Escape, true);
    Engine::Step();
    Engine::Step();  // held: no second back
    platform::Input::SetKey(platform::KeyCode::Escape, false);
    Engine::Step();
    EXPECT_EQ(BackReceiver::backs, 1);
}

// Tracker errors and failed state changes are printed with their texts; the camera preview can be stopped.
TEST_F(InstantTest, ErrorTextsAndRelseCamera) {
    Build(kLookingDown);
    WaitReady();
    tracker->onError.Invoke({7, "camera busy"});
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Instant Tracker error! camera busy"), 1);
    tracker->SetState(InstantTrackingState::Tracking);  // already tracking
    Engine::Step();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Failed to change state to Tracking"), 1);
    ASSERT_EQ(controller->errorConsole.size(), 2u);
    EXPECT_EQ(controller->errorConsole[0], "Instant Tracker error! camera busy");
    EXPECT_EQ(controller->errorConsole[1].rfind("Failed to change state to Tracking", 0), 0u);
    EXPECT_TRUE(rig->livePreview);
    EXPECT_TRUE(Engine::DeliverHostMessage("Controller", "RelseCamera", ""));
    EXPECT_FALSE(rig->livePreview);
}

}  // namespace

namespace {

// In a scene named with "Double" a drag starts over anything but "Hit Plane" (nothing under the finger too).
TEST_F(InstantTest, DragStartInADoubleSceneRefusesOnlyTheHitPlane) {
    const auto empty = root / "double_scene.json";
    std::ofstream(empty) << R"({"objects": []})";
    platform::SceneManager::RegisterScene("AR ARKit Double", empty.string());
    ASSERT_TRUE(platform::SceneManager::LoadScene("AR ARKit Double"));
    Engine::Step();
    Build(kLookingDown);
    GameObject* plane = GameObject::Create("Hit Plane");
    GameObject* other = GameObject::Create("Prop");
    struct Case {
        GameObject* picked;
        bool drags;
    } cases[] = {{plane, false}, {other, true}, {nullptr, true}};
    for (const Case& c : cases) {
        controller->isDragging = false;
        Gestures::On_DragStart.Invoke(Over(c.picked, {5, 5}));
        EXPECT_EQ(controller->isDragging, c.drags) << (c.picked ? c.picked->name() : "nothing");
    }
}

// Without a scenario player the switch is logged and nothing else happens.
TEST_F(InstantTest, MusicSwitchWithoutAPlayer) {
    auto* audio = GameObject::Create("ARaudioControl")->AddComponent<ARaudioControl>();
    audio->OnMusicValueSet("0");
    EXPECT_EQ(log.Count(platform::LogLevel::Info, "OnMusicValueSet 0"), 1);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ARaudioControl: ScenarioPlayer is missing!"), 1);
}

}  // namespace

// The instant-tracking scene from its scene data on the sample instant-tracking timeline: tap, placement,
// drag, pinch, loss and recovery, and the music switch of the scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "ar/ArInstantTrackingController.h"
#include "ar/ArUi.h"
#include "ar/ScenarioPlayer.h"
#include "avatar/Character.h"
#include "frame/Home.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/ar/ArSession.h"
#include "tests/ar/ArSceneFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::Engine;
using platform::GameObject;
using platform::Gesture;
using platform::Gestures;
using platform::Vector2;
using platform::Vector3;
using platform::ar::ArSession;

class InstantSceneTest : public arscene::ArSceneTest {
protected:
    void Load() {
        const fs::path data = TAVIMO_DATA_DIR;
        ArSession::SetTimelinePath((data / "content" / "ar" / "instant.json").string());
        platform::SceneManager::RegisterScene(Home::SCENE_AR_WIKITUBE, (data / "scenes" / "Ar wikitube single.json").string());
        auto* homeObject = GameObject::Create("Home");
        platform::DontDestroyOnLoad(homeObject);
        homeObject->AddComponent<Home>()->currentScene = Home::SCENE_AR_WIKITUBE;
        ASSERT_TRUE(platform::SceneManager::LoadScene(Home::SCENE_AR_WIKITUBE));
        Engine::Step();
        controller = platform::FindObjectOfType<ArInstantTrackingController>();
        ASSERT_NE(controller, nullptr);
        content = controller->Characterobj.get();
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(controller->Tracker);
        ASSERT_TRUE(controller->RawImageTap);
    }
    void RunUntil(double t) {
        ASSERT_TRUE(Engine::StepUntil([&] { return ArSession::time() >= t; }, 600)) << t;
    }
    Gesture At(Vector2 p) {
        Gesture g;
        g.position = p;
        g.touchCount = 1;
        g.pickedObject = Gestures::PickObject(p);
        return g;
    }
    Vector2 OnScreen(Vector3 world) {
        const Vector3 s = platform::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector3 Scale() const { return content->transform().localScale(); }

    ArInstantTrackingController* controller = nullptr;
    GameObject* content = nullptr;
};

TEST_F(InstantSceneTest, TapPlaceDragPinchLoseAndRecover) {
    Load();
    EXPECT_TRUE(log.Count("AR timeline") == 0) << "the sample timeline is read";
    EXPECT_TRUE(controller->RawImageTap->activeSelf());
    RunUntil(1.5);
    ASSERT_TRUE(controller->isCharacter);
    ASSERT_EQ(content->transform().parent(), controller->transform()) << "assembled and hung under the controller";
    EXPECT_EQ(Scale(), Vector3::zero());

    // Tap: the start's hint goes when the re-planted ground is tracked; the avatar stands at the tap.
    const Vector2 tap{platform::App::screenWidth() * 0.5f, platform::App::screenHeight() * 0.4f};
    Gestures::On_SimpleTap.Invoke(At(tap));
    ASSERT_TRUE(Engine::StepUntil([&] { return Scale() != Vector3::zero(); }, 30));
    EXPECT_FALSE(controller->RawImageTap->activeSelf());
    // Held tilted (accelerometer z -0.7) a further tap brings no hint back.
    RunUntil(ArSession::time() + 0.6);
    Gestures::On_SimpleTap.Invoke(At(tap));
    EXPECT_FALSE(controller->RawImageTap->activeSelf());
    ASSERT_TRUE(Engine::StepUntil([&] { return Scale() != Vector3::zero(); }, 30));
    Vector3 ground;
    ASSERT_TRUE(ArInstantTrackingController::RaycastGround(tap, ground));
    EXPECT_NEAR(content->transform().position().y, 0, 1e-3);
    EXPECT_NEAR((content->transform().position() - ground).magnitude(), 0, 0.05f) << "at the tap's ground point";
    EXPECT_EQ(Scale(), Vector3::one());

    // Drag the avatar by its centre: it picks through its collider and moves towards the finger's ground point.
    auto* user = Tavimo::Characters::Character::user.get();
    ASSERT_TRUE(user && user->characterCenter);
    const Vector2 centre = OnScreen(user->characterCenter->position());
    Gestures::On_DragStart.Invoke(At(centre));
    ASSERT_TRUE(controller->isDragging) << "picked the avatar's centre";
    const Vector3 before = content->transform().position();
    for (int i = 0; i < 12; ++i) {
        Gestures::On_Drag.Invoke(At(centre + Vector2{120, 0}));
        Engine::Step();
    }
    Gestures::On_DragEnd.Invoke(At(centre + Vector2{120, 0}));
    EXPECT_GT(OnScreen(content->transform().position()).x - OnScreen(before).x, 20.0f) << "moved to the right on the screen";
    EXPECT_NEAR(content->transform().position().y, 0, 1e-3) << "on the ground";

    // Pinch over the centre, past the top: held at 3.
    const Vector2 centreNow = OnScreen(user->characterCenter->position());
    Gesture pinch = At(centreNow);
    ASSERT_EQ(pinch.pickedObject.get(), user->characterCenter->gameObject());
    pinch.deltaPinch = 900;
    Gestures::On_Pinch.Invoke(pinch);
    EXPECT_NEAR(Scale().x, 3, 1e-4);
    pinch.deltaPinch = -330;
    Gestures::On_Pinch.Invoke(pinch);
    EXPECT_NEAR(Scale().x, 1.9f, 1e-4);

    // Lost from 4 s: hidden; tracked again from 5.5 s: shown at the pinched scale.
    RunUntil(4.05);
    EXPECT_EQ(Scale(), Vector3::zero());
    RunUntil(5.55);
    EXPECT_NEAR(Scale().x, 1.9f, 1e-4);
    EXPECT_TRUE(content->activeInHierarchy());
    // After 6 s the phone is upright: a tap shows the hint until the placement.
    RunUntil(6.1);
    Gestures::On_SimpleTap.Invoke(At(tap));
    EXPECT_TRUE(controller->RawImageTap->activeSelf());
    ASSERT_TRUE(Engine::StepUntil([&] { return Scale() != Vector3::zero(); }, 30));
    EXPECT_NEAR(Scale().x, 1.9f, 1e-4) << "placed again at the kept scale";
    EXPECT_FALSE(controller->RawImageTap->activeSelf());
    EXPECT_TRUE(Singleton::GetInstance()->mIsWikitube);
}

// The host's music switch: "0" mutes the scenario music, anything else turns it on.
TEST_F(InstantSceneTest, MusicSwitch) {
    Load();
    auto* player = Tavimo::AR::ScenarioPlayer::instance();
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* text;
        float volume;
    } cases[] = {{"0", 0}, {"1", 1}, {"0", 0}, {"", 1}, {"0", 0}, {"off", 1}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Engine::DeliverHostMessage("ARaudioControl", "OnMusicValueSet", c.text));
        EXPECT_EQ(player->volume(), c.volume) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(log.Count("OnMusicValueSet 0"), 3);
}

}  // namespace

namespace {

// The scene data wires the tracker's failure and error events to the controller's error print.
TEST_F(InstantSceneTest, TrackerFailuresReachTheErrorPrint) {
    Load();
    RunUntil(1.0);
    controller->Tracker->SetState(platform::ar::InstantTrackingState::Tracking);  // already tracking
    Engine::Step();
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Failed to change state to Tracking"), 1);
    controller->Tracker->onError.Invoke({9, "sensor gone"});
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Instant Tracker error! sensor gone"), 1);
    EXPECT_EQ(controller->errorConsole.size(), 2u);
}

}  // namespace

namespace {

// The scene's interface asks the timeline's adapter: lost from 4 s, the tip shows 1 s later and stays until
// tracking is back at 5.5 s.
TEST_F(InstantSceneTest, TheTipShowsOneSecondIntoTheLoss) {
    Load();
    GameObject* rootObject = GameObject::Find("UIRoot");
    ASSERT_TRUE(rootObject);
    auto* ui = rootObject->GetComponent<Tavimo::UI::AR::UIRoot>();
    ASSERT_TRUE(ui && ui->tip && ui->grid);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "is missing!"), 0);
    RunUntil(4.9);
    EXPECT_FALSE(ui->tip->activeSelf()) << "lost for 0.9 s";
    RunUntil(5.05);
    EXPECT_TRUE(ui->tip->activeSelf());
    RunUntil(5.45);
    EXPECT_TRUE(ui->tip->activeSelf()) << "stays while lost";
    RunUntil(5.6);
    EXPECT_FALSE(ui->tip->activeSelf());
    // The back key goes through the interface to the host.
    host.calls.clear();
    platform::Input::SetKey(platform::KeyCode::Escape, true);
    Engine::Step();
    platform::Input::SetKey(platform::KeyCode::Escape, false);
    EXPECT_EQ(host.CallsOf("_wantToBack").size(), 1u);
}

}  // namespace

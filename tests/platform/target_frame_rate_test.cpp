// The engine's target frame rate: the fixed step in fixed-step mode, pacing in real-time mode, kept across
// scene loads until set again.
#include <fstream>

#include "platform/Engine.h"
#include "platform/SceneManager.h"
#include "tests/platform/EngineFixture.h"

namespace {

using platform::Engine;
using platform::Time;

class TargetFrameRateTest : public EngineTest {};

TEST_F(TargetFrameRateTest, InFixedStepModeItSetsTheStep) {
    EXPECT_EQ(Engine::targetFrameRate(), -1);
    Engine::Step();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 30);
    struct Case {
        int fps;
        int kept;
        float step;
    };
    for (const Case& c : {Case{24, 24, 1.0f / 24}, Case{60, 60, 1.0f / 60}, Case{0, -1, 1.0f / 60}, Case{-5, -1, 1.0f / 60},
                          Case{1, 1, 1.0f}}) {
        SCOPED_TRACE(c.fps);
        Engine::SetTargetFrameRate(c.fps);
        EXPECT_EQ(Engine::targetFrameRate(), c.kept);
        Engine::Step();
        EXPECT_FLOAT_EQ(Time::deltaTime(), c.step) << "0 or less clears the target and leaves the step";
    }
    // The fixed step set afterwards wins; the target is still reported.
    Engine::SetFixedDeltaTime(0.05);
    Engine::Step();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_EQ(Engine::targetFrameRate(), 1);
}

TEST_F(TargetFrameRateTest, ItStaysAfterASceneLoadAndABootClearsIt) {
    const auto file = dir_ / "Next.json";
    std::ofstream(file) << R"({"objects": [{"name": "Thing"}]})";
    platform::SceneManager::RegisterScene("Next", file.string());
    Engine::SetTargetFrameRate(24);
    ASSERT_TRUE(platform::SceneManager::LoadScene("Next"));
    Engine::StepFrames(3);
    EXPECT_EQ(platform::SceneManager::GetActiveScene()->name(), "Next");
    EXPECT_EQ(Engine::targetFrameRate(), 24);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 24);
    Engine::Boot();
    EXPECT_EQ(Engine::targetFrameRate(), -1);
}

// Only the lower bound is a promise: a frame never starts sooner than one period after the previous one.
TEST_F(TargetFrameRateTest, InRealTimeModeFramesWaitForTheirPeriod) {
    Engine::SetRealTime(true);
    Engine::SetTargetFrameRate(50);
    Engine::Step();
    for (int i = 0; i < 5; ++i) {
        Engine::Step();
        EXPECT_GE(Time::unscaledDeltaTime(), 0.02f - 1e-4f) << "frame " << i;
    }
    // Cleared: no waiting is asked for (the frame takes what it takes).
    Engine::SetTargetFrameRate(0);
    EXPECT_EQ(Engine::targetFrameRate(), -1);
}

}  // namespace

// Tweens over frames: values, easing, delay, loops, completion and kill. Frames are 1/30 s.
#include "ui/UiFixture.h"

#include <cmath>

namespace uitest {
namespace {

// Steps the engine frame by frame and compares what tweens pass to their setters with values
// worked out by hand. A frame is 1/30 s, so a linear tween of 0.1 s moves a third of its way per
// frame and ends on the third. Other tests check what ends a tween or keeps it from running on:
// completion, a kill, a destroyed target or a new boot. Setters and callbacks mostly write to
// locals captured by reference, so those locals must outlive the frames stepped in the test.
class Tweening : public UiTest {};

TEST_F(Tweening, ValuesOverFramesFollowTheCurveAndEndExactly) {
    struct Case {
        const char* name;
        Ease ease;
        float duration;
        float delay;
        // Its length sets how many frames are run. Some rows go one frame past the end to show
        // that the value stays there.
        std::vector<float> expected;  // value after each frame, from 10 to 20
    };
    auto outQuad = [](float t) { return 10 + 10 * (1 - (1 - t) * (1 - t)); };
    // In the delay row frame 1 is at 0.033 s, before the 0.05 s delay is over, so the setter is
    // not called and -1 remains. Frame 2 is at 0.067 s, 0.017 s into the tween, a sixth of the
    // way: 11.67.
    const Case cases[] = {
        {"linear over 0.1 s", Ease::Linear, 0.1f, 0, {10 + 10 / 3.0f, 10 + 20 / 3.0f, 20, 20}},
        {"out-quad over 0.1 s", Ease::OutQuad, 0.1f, 0, {outQuad(1 / 3.0f), outQuad(2 / 3.0f), 20, 20}},
        {"in-quad", Ease::InQuad, 0.1f, 0, {10 + 10 / 9.0f, 10 + 40 / 9.0f, 20}},
        {"a delay of 1.5 frames holds the setter, then time counts from the delay", Ease::Linear, 0.1f, 0.05f,
         {-1, 10 + 10 / 6.0f, 15, 10 + 50 / 6.0f, 20}},
        {"zero duration ends on the first frame", Ease::Linear, 0, 0, {20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lies outside the range 10 to 20, so it shows that the setter has not run yet.
        float value = -1;
        int completions = 0;
        auto t = Tween::To(10.0f, 20.0f, c.duration, [&](float v) { value = v; });
        t->SetEase(c.ease).SetDelay(c.delay).OnComplete([&] { ++completions; });
        EXPECT_EQ(value, -1) << "nothing is set before the first frame";
        for (size_t f = 0; f < c.expected.size(); ++f) {
            Engine::Step();
            EXPECT_NEAR(value, c.expected[f], 1e-3f) << "frame " << f + 1;
        }
        // Compared without tolerance: the last step has to deliver the end value itself, not a sum
        // that rounding leaves close to it.
        EXPECT_EQ(value, 20.0f) << "the end value is exact";
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(t->IsComplete());
        // A finished tween leaves the active list, although t still holds it and can be asked
        // about it.
        EXPECT_EQ(Tween::ActiveCount(), 0);
    }
}

TEST_F(Tweening, CompletionRunsOnceAfterTheLastValue) {
    std::vector<std::string> order;
    // Rounding turns 3.33, 6.67 and 10 into 3, 7 and 10, so the steps can be compared as text.
    auto t = Tween::To(Vector2{0, 0}, Vector2{10, -10}, 0.1f, [&](Vector2 v) { order.push_back("set " + std::to_string(static_cast<int>(std::lround(v.x)))); });
    t->SetEase(Ease::Linear).OnComplete([&] { order.push_back("done"); });
    // Twice the three frames needed, so a repeated last value or second completion would show in
    // the list.
    Engine::StepFrames(6);
    EXPECT_EQ(order, (std::vector<std::string>{"set 3", "set 7", "set 10", "done"}));
}

TEST_F(Tweening, KillStopsWithoutCompletionAndKillCompleteJumpsToTheEnd) {
    float a = 0, b = 0;
    int doneA = 0, doneB = 0;
    auto ta = Tween::To(0.0f, 1.0f, 1.0f, [&](float v) { a = v; });
    ta->SetEase(Ease::Linear).OnComplete([&] { ++doneA; });
    auto tb = Tween::To(0.0f, 1.0f, 1.0f, [&](float v) { b = v; });
    tb->SetEase(Ease::Linear).OnComplete([&] { ++doneB; });
    Engine::StepFrames(3);
    ta->Kill();
    // With true the tween sets its end value and runs its completion, where the plain Kill above
    // does neither.
    tb->Kill(true);
    float frozen = a;
    // 40 frames are 1.33 s, longer than the whole tween, so one that was still running would have
    // reached 1 by now.
    Engine::StepFrames(40);
    EXPECT_NEAR(frozen, 0.1f, 1e-4f);
    EXPECT_EQ(a, frozen);
    EXPECT_EQ(doneA, 0);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(doneB, 1);
    tb->Kill(true);  // a second kill changes nothing
    EXPECT_EQ(doneB, 1);
}

TEST_F(Tweening, TweenOfADestroyedTargetStopsSilently) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Fader", canvas, {0, 0}, {10, 10});
    int done = 0;
    auto t = Tweens::Fade(img, 0, 0.5f);
    t->SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Engine::StepFrames(3);
    // Three frames are 0.1 s of 0.5 s, so alpha has gone a fifth of the way from 1 to 0.
    EXPECT_NEAR(img->color.a, 1 - 0.2f, 1e-4f);
    Destroy(img->gameObject());
    Engine::StepFrames(30);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t->IsActive());
    // A null image gives a null tween, so a caller that may pass one must check before chaining
    // SetEase or the like.
    EXPECT_EQ(Tweens::Fade(nullptr, 0, 1), nullptr);
}

TEST_F(Tweening, LoopsYoyoAndKillByTarget) {
    GameObject* canvas = MakeCanvas();
    RectTransform* r = MakeRect("Mover", canvas, {0, 0}, {10, 10});
    auto t = Tweens::AnchorPos(r, {30, 0}, 0.1f);
    // The duration of 0.1 s is for one loop, so two loops take six frames.
    t->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        Engine::Step();
        xs.push_back(r->anchoredPosition.x);
    }
    // Out in three frames, back in three: a yoyo of two loops ends where it began.
    const float expected[] = {10, 20, 30, 20, 10, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3f) << "frame " << i + 1;
    EXPECT_TRUE(t->IsComplete());

    auto forever = Tweens::Scale(r->transform(), {2, 2, 2}, 0.1f);
    forever->SetLoops(-1);
    // 50 frames cover more than sixteen loops of 0.1 s.
    Engine::StepFrames(50);
    EXPECT_TRUE(forever->IsActive());
    // The count is 1 because the finished move on the same object is no longer active. The tween
    // was made on the transform, yet it is found through its game object.
    EXPECT_EQ(Tween::KillAll(r->gameObject()), 1);
    EXPECT_FALSE(forever->IsActive());
}

TEST_F(Tweening, TimeScaleAppliesUnlessTheTweenIgnoresIt) {
    float scaled = 0, unscaled = 0;
    // The returned handle is not kept, and the tween still runs.
    Tween::To(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; })->SetEase(Ease::Linear);
    Tween::To(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; })->SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.5f);
    // Six frames are 0.2 s of real time and 0.1 s at half speed, which gives the two values
    // expected below.
    Engine::StepFrames(6);
    Time::SetTimeScale(1);
    EXPECT_NEAR(scaled, 0.1f, 1e-4f);
    EXPECT_NEAR(unscaled, 0.2f, 1e-4f);
}

TEST_F(Tweening, ATweenMadeDuringAFrameStartsInTheNext) {
    GameObject* canvas = MakeCanvas();
    float v = -1;
    // Made inside Update: the animation phase of the same frame must not advance it.
    struct Maker : Component {
        std::function<void()> make;
        void Update() override {
            if (make) make();
            // Makes one tween only, and is reset after the call returns, since emptying a
            // std::function while it runs would destroy the lambda being executed.
            make = nullptr;
        }
    };
    auto* m = canvas->AddComponent<Maker>();
    m->make = [&] { Tween::To(0.0f, 3.0f, 0.1f, [&](float x) { v = x; })->SetEase(Ease::Linear); };
    Engine::Step();
    EXPECT_EQ(v, -1);
    Engine::Step();
    // The second frame is the first to advance the tween: a third of the way from 0 to 3.
    EXPECT_NEAR(v, 1, 1e-4f);
}

TEST_F(Tweening, EaseNamesAndCurveEnds) {
    Ease e;
    ASSERT_TRUE(EaseFromName("OutBack", e));
    EXPECT_EQ(e, Ease::OutBack);
    EXPECT_FALSE(EaseFromName("outback", e));
    for (Ease each : {Ease::Linear, Ease::InExpo, Ease::OutExpo, Ease::OutBounce, Ease::InOutElastic, Ease::OutBack}) {
        // Exact at both ends, also for the exponential curves, whose plain power of two would only
        // come near 0 or 1.
        EXPECT_EQ(Evaluate(each, 0), 0.0f);
        EXPECT_EQ(Evaluate(each, 1), 1.0f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-5f);
}

TEST_F(Tweening, ANewBootForgetsTheTweensOfTheOldOne) {
    float v = 0;
    Tween::To(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })->SetEase(Ease::Linear);
    Engine::Step();
    Engine::Shutdown();
    Engine::Boot();
    float w = 0;
    Tween::To(0.0f, 1.0f, 0.1f, [&](float x) { w = x; })->SetEase(Ease::Linear);
    // Read after the restart. If the old tween were still active, v would grow by 1/30 in each of
    // the next frames.
    float before = v;
    Engine::StepFrames(3);
    EXPECT_EQ(v, before);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
}  // namespace uitest

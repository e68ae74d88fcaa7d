// Frame-stepped and live play of a scenario on one avatar: which poses the capture callback sees, in which
// order, and what happens without eyes.
#include <gtest/gtest.h>

#include <cmath>

#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/EyeUpdaters.h"
#include "media/MediaBoot.h"
#include "media/Scenario.h"
#include "platform/EngineFixture.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/FakeHost.h"

namespace {

using namespace platform;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterAnimationPlayer;
using Tavimo::Characters::EyeShapeUpdater;
using Tavimo::Resources::Scenario;

// A clip moving `path` along x: x equals the clip time.
std::shared_ptr<AnimationClip> Ramp(const std::string& name, const std::string& path, float seconds) {
    // Two keys make x run from 0 to `seconds` over the same span. An empty `path` addresses the
    // object that carries the Animation, which is how the eye and stage clips move their own
    // objects.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = seconds;
    TransformCurve c;
    c.path = path;
    c.property = TransformProperty::Position;
    c.times = {0, seconds};
    c.values = {{0, 0, 0, 0}, {seconds, 0, 0, 0}};
    clip->transformCurves.push_back(c);
    return clip;
}

// Runs a call in its object's next Update, as a host message or a task would: before that frame's animation.
struct CallInUpdate : Component {
    std::function<void()> call;
    void Update() override {
        // `call` is emptied before it is invoked, so it runs once, and a new call assigned from
        // inside it is kept for the following Update.
        if (auto c = std::exchange(call, nullptr)) c();
    }
};

class AnimationStepping : public EngineTest {
protected:
    // Both sets of components are registered because the tests combine avatar types with
    // `Scenario` from the media side.
    void SetUp() override {
        EngineTest::SetUp();
        AvatarBoot::Register();
        MediaBoot::Register();
    }

    // Avatar root (Character, Animation, player) > Marker (moved by the body clip), Eyes (updater) > EyeModel.
    CharacterAnimationPlayer* MakeAvatar(bool withEyes = true) {
        // The object name "Marker" has to match the path given to the body clip in `SetClips`,
        // since the clip finds its target by that path below the avatar.
        avatar = GameObject::Create("Avatar");
        avatar->AddComponent<Animation>();
        marker = GameObject::Create("Marker", &avatar->transform());
        auto* player = avatar->AddComponent<CharacterAnimationPlayer>();
        auto* c = avatar->AddComponent<Character>();
        c->animationPlayer = player;
        if (withEyes) {
            GameObject* eyes = GameObject::Create("Eyes", &avatar->transform());
            auto* updater = eyes->AddComponent<EyeShapeUpdater>();
            eyeModel = GameObject::Create("EyeModel", &eyes->transform());
            eyeModel->AddComponent<Animation>();
            updater->eyeShapeAsset = std::make_shared<Tavimo::Resources::EyeShapeAsset>();
            // Index 1 rather than 0 makes the choice of eye clip visible: a player that simply
            // took the first variant would play "eye0" and fail the live-play test.
            updater->eyeShapeAsset->index = 1;
        }
        stage = GameObject::Create("Stage");
        stage->AddComponent<Animation>();
        scenario = stage->AddComponent<Scenario>();
        scenario->animationPlayer = stage->GetComponent<Animation>();
        // This comes after the whole hierarchy and the scenario are in place, so that Start sees
        // them complete.
        Engine::Step();  // Start
        return player;
    }
    // Needs `MakeAvatar` first, which creates `stage` and `scenario`. All clips get the same
    // length, so body, eyes and stage should show equal x values at every step.
    void SetClips(float bodySeconds) {
        Scenario::CharacterAnimation slot;
        slot.bodyClip = Ramp("body", "Marker", bodySeconds);
        slot.eyeAnimations = {Ramp("eye0", "", bodySeconds), Ramp("eye1", "", bodySeconds)};
        scenario->animations = {slot};
        auto stageClip = Ramp("stage", "", bodySeconds);
        stage->GetComponent<Animation>()->AddClip(stageClip, "stage");
        // The clip is both added under a name and set as the default one of the stage's Animation.
        stage->GetComponent<Animation>()->clip = stageClip;
    }
    // What each callback sees: the body marker's, the stage's and the eye model's x (each equals its clip time).
    struct Seen {
        std::vector<float> during, stageDuring, eyeDuring;
        std::vector<float> end;
    };
    // The callback keeps a reference to `seen`, which must therefore outlive the playback. A false
    // `hasNext` marks the closing call and goes into `end` alone; the three other lists grow
    // together, so equal indices belong to the same callback. An object that was not created is
    // recorded as NAN, which fails any later closeness check.
    Tavimo::Resources::OnUpdateFrame Recorder(Seen& seen) {
        return [this, &seen](bool hasNext) {
            const float x = marker ? marker->transform().localPosition().x : NAN;
            if (!hasNext) {
                seen.end.push_back(x);
                return;
            }
            seen.during.push_back(x);
            seen.stageDuring.push_back(stage->transform().localPosition().x);
            seen.eyeDuring.push_back(eyeModel ? eyeModel->transform().localPosition().x : NAN);
        };
    }

    Ref<GameObject> avatar, marker, eyeModel, stage;
    Ref<Scenario> scenario;
};

// Turns step numbers into seconds at 15 steps a second: {0, 1, 3} becomes 0, 0.0667 and 0.2.
std::vector<float> Times(std::initializer_list<int> steps) {
    std::vector<float> out;
    for (int s : steps) out.push_back(static_cast<float>(s) / 15.0f);
    return out;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    // The ASSERT returns from this helper when the sizes differ, so the loop cannot index past the
    // end of the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " #" << i;
}

// Fifteen steps a second, every third skipped; each callback sees the time set at the previous kept step.
TEST_F(AnimationStepping, FrameByFrameSeesTenPosesASecondInOrder) {
    struct Case {
        float seconds;
        std::vector<float> during;
        float end;
    };
    // In one second, steps 3, 6, 9 and 12 are skipped. Kept step 4 thus sees the pose of step 2,
    // and the closing call sees step 14. With 0.1 s, step 1 (0.067) still fits but step 2 (0.133)
    // does not, leaving one pose and a closing one. With 0.05 s not even step 1 fits, so the
    // closing call alone comes, at 0.
    const std::vector<Case> cases = {
        {1.0f, Times({0, 1, 2, 4, 5, 7, 8, 10, 11, 13}), 14 / 15.0f},
        {0.1f, Times({0}), 1 / 15.0f},
        {0.05f, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CharacterAnimationPlayer* player = MakeAvatar();
        SetClips(c.seconds);
        Seen seen;
        player->PlayFrameByFrame(scenario.get(), Recorder(seen), 15);
        // More frames than the longest case needs, so that a surplus callback would be caught as
        // well.
        Engine::StepFrames(40);
        ExpectNear(seen.during, c.during, "body");
        ExpectNear(seen.stageDuring, c.during, "the scenario's own clip steps in lock-step");
        ExpectNear(seen.eyeDuring, c.during, "the eye clip steps in lock-step");
        ExpectNear(seen.end, {c.end}, "one closing callback");
        // Avatar and stage are removed before the next case builds its own pair; otherwise earlier
        // ones would remain in the scene beside them.
        DestroyImmediate(avatar.get());
        DestroyImmediate(stage.get());
    }
}

TEST_F(AnimationStepping, SingleStepAndFirstPose) {
    CharacterAnimationPlayer* player = MakeAvatar();
    SetClips(1.0f);
    Seen one;
    // One step yields one callback on the starting pose and a closing one at 1/15 s, which also
    // leaves the marker away from 0 for the next part.
    player->PlayFrame(scenario.get(), Recorder(one), 15);
    Engine::StepFrames(10);
    ExpectNear(one.during, Times({0}), "single step");
    ExpectNear(one.end, Times({1}), "single step end");

    Seen first;
    auto* caller = avatar->AddComponent<CallInUpdate>();
    // Started from an Update, the new clip is sampled in the same frame. The expected 0 therefore
    // proves a restart, because the marker still stood at 1/15 s from the single step.
    caller->call = [&] { player->PlayOneFrame(scenario.get(), Recorder(first), 15); };
    Engine::StepFrames(10);
    EXPECT_TRUE(first.during.empty());
    ExpectNear(first.end, {0.0f}, "the freshly played clip's first pose");
}

TEST_F(AnimationStepping, FifteenFpsPassesCountAndRestart) {
    CharacterAnimationPlayer* player = MakeAvatar();
    SetClips(2.0f);
    Seen three;
    player->PlayFrameByFrameFor15FPS(scenario.get(), Recorder(three), 15);
    Engine::StepFrames(120);
    // No step is skipped here: 2 s at 15 steps a second make 30 callbacks, and three passes make
    // 90. This is an ASSERT because `during[1]` is read below.
    ASSERT_EQ(three.during.size(), 90u);
    EXPECT_EQ(three.end.size(), 1u);
    EXPECT_NEAR(three.during[1], 1 / 15.0f, 1e-4);

    Seen once;
    // The one-time variant makes a single pass of 30 callbacks, again with one closing call.
    player->PlayFrameByFrameFor15FPSOneTime(scenario.get(), Recorder(once), 15);
    Engine::StepFrames(60);
    EXPECT_EQ(once.during.size(), 30u);
    EXPECT_EQ(once.end.size(), 1u);
}

TEST_F(AnimationStepping, WithoutEyesEveryOperationEndsAtOnce) {
    CharacterAnimationPlayer* player = MakeAvatar(false);
    SetClips(1.0f);
    LogCapture log;
    using Op = void (CharacterAnimationPlayer::*)(Scenario*, Tavimo::Resources::OnUpdateFrame, int);
    // The five operations share a signature, so one loop over member pointers puts the same
    // demands on each.
    for (Op op : {&CharacterAnimationPlayer::PlayFrameByFrame, &CharacterAnimationPlayer::PlayFrame, &CharacterAnimationPlayer::PlayOneFrame,
                  &CharacterAnimationPlayer::PlayFrameByFrameFor15FPS, &CharacterAnimationPlayer::PlayFrameByFrameFor15FPSOneTime}) {
        Seen seen;
        (player->*op)(scenario.get(), Recorder(seen), 15);
        // Checked before any frame is stepped, which shows that the closing call is made inside
        // the operation itself and not by a later coroutine step. The check after the frames shows
        // that it is not repeated.
        EXPECT_EQ(seen.end.size(), 1u) << "false at once, before any frame";
        Engine::StepFrames(5);
        EXPECT_TRUE(seen.during.empty());
        EXPECT_EQ(seen.end.size(), 1u);
    }
    EXPECT_EQ(log.Count("gif generate Eye shape updater is missing!"), 1);
    // Five operations were tried, and five errors are expected.
    EXPECT_EQ(log.Count(LogLevel::Error, "Eye shape updater is missing!"), 5);
}

TEST_F(AnimationStepping, StopEndsSteppingWithoutTheClosingCallback) {
    CharacterAnimationPlayer* player = MakeAvatar();
    SetClips(1.0f);
    Seen seen;
    player->PlayFrameByFrame(scenario.get(), Recorder(seen), 15);
    Engine::StepFrames(4);
    // The count is taken just before stopping and must be above 0; otherwise the comparison below
    // would also pass for a playback that never began.
    const size_t before = seen.during.size();
    EXPECT_GT(before, 0u);
    player->StopPlayingFrameByFrame();
    Engine::StepFrames(20);
    EXPECT_EQ(seen.during.size(), before);
    // Stopping differs from reaching the end: whoever waits for the false callback will not get it
    // after a stop.
    EXPECT_TRUE(seen.end.empty());
}

TEST_F(AnimationStepping, LivePlayRunsBodyAndEyeVariantInRealTime) {
    CharacterAnimationPlayer* player = MakeAvatar();
    SetClips(2.0f);
    player->Play(scenario.get());
    // Sixteen frames are about 0.53 s, and the marker's x equals the clip time; the bounds of 0.3
    // and 0.7 leave room for a few frames of starting delay.
    Engine::StepFrames(16);  // about half a second at 30 frames a second
    const float x = marker->transform().localPosition().x;
    EXPECT_GT(x, 0.3f);
    EXPECT_LT(x, 0.7f);
    Animation* eyes = eyeModel->GetComponent<Animation>();
    ASSERT_TRUE(eyes->clip);
    EXPECT_EQ(eyes->clip->name, "eye1") << "the variant of the current eye shape";
    EXPECT_TRUE(stage->GetComponent<Animation>()->isPlaying());

    // Replacing the body clip while it plays starts the new clip at 0 without stopping.
    player->PlayBodyAnimation(Ramp("other", "Marker", 1.0f));
    EXPECT_EQ(player->GetPlayingState()->name(), "other");
    // No frame is stepped between the call and this check, so the time has to be exactly 0.
    EXPECT_FLOAT_EQ(player->GetPlayingState()->time, 0);
    EXPECT_TRUE(player->mBodyAnimation->isPlaying());
}

TEST_F(AnimationStepping, TheIdleScenarioIsCopiedOnceAndPlayed) {
    // The data path is set before the player is asked for its default animation, so that the idle
    // scenario can be found there.
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    testhost::FakeHost host;  // the profile is read from the host's user folder
    CharacterAnimationPlayer* player = MakeAvatar();
    player->PlayDefaultAnimation();
    // The profile decides which of the two fields is filled, so the test takes whichever is set
    // instead of assuming a sex.
    Ref<GameObject> idle = player->femaleDefaultAniObj ? player->femaleDefaultAniObj : player->maleDefaultAniObj;
    ASSERT_TRUE(idle) << "the idle scenario of the profile's sex was copied";
    ASSERT_TRUE(player->GetPlayingState());
    // The name is remembered before the second call, to show that repeating it neither makes
    // another copy nor switches to a different clip.
    const std::string clip = player->GetPlayingState()->name();
    player->PlayDefaultAnimation();
    Ref<GameObject> again = player->femaleDefaultAniObj ? player->femaleDefaultAniObj : player->maleDefaultAniObj;
    EXPECT_EQ(again.get(), idle.get()) << "the copy is kept";
    EXPECT_EQ(FindObjectsOfType<Scenario>(true).size(), 2u) << "the test stage and one idle copy";
    EXPECT_EQ(player->GetPlayingState()->name(), clip);
}

}  // namespace

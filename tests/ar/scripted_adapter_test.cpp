// The scripted AR adapter: tracking follows the timeline's phases from the scene's load; taps and drags are
// recorded and change nothing.
#include <gtest/gtest.h>

#include "ar/CharacterController.h"
#include "ar/ScriptedARAdapter.h"
#include "avatar/Character.h"
#include "platform/Engine.h"
#include "tests/ar/ArSceneFixture.h"

using namespace arscene;
using platform::Engine;
using platform::GameObject;
using platform::ar::ArSession;
using Tavimo::AR::ScriptedARAdapter;

namespace {

// One row of a timeline: from time `at`, on the clock that ArSession::time() reads, the state is
// `tracked` until a later row takes over.
struct Phase {
    double at;
    bool tracked;
};

// Whether a phase table says tracked at `t` (before the first phase: lost).
bool Expected(const std::vector<Phase>& phases, double t) {
    // The last row that has started wins, so rows must be in ascending order of `at`. With {0,
    // true}, {0.5, false}, {1.2, true} and t = 0.7, the first two rows match and the result is
    // false. An empty table stays lost.
    bool tracked = false;
    for (const auto& p : phases)
        if (p.at <= t) tracked = p.tracked;
    return tracked;
}

std::string TimelineOf(const std::vector<Phase>& phases) {
    // Builds the JSON that UseTimeline takes from the same rows Expected reads, so the adapter and
    // the expectation can't drift apart. Times get six decimals, so 0.5 becomes 0.500000, and an
    // empty table gives an empty phases array.
    std::string s = "{\"phases\": [";
    for (size_t i = 0; i < phases.size(); ++i)
        s += (i ? ", " : "") + std::string("{\"at\": ") + std::to_string(phases[i].at) + ", \"state\": \"" +
             (phases[i].tracked ? "tracked" : "lost") + "\"}";
    return s + "]}";
}

}  // namespace

TEST_F(ArSceneTest, ScriptedAdapterTracksAlongTheTimelinePhases) {
    const std::vector<std::vector<Phase>> timelines = {
        {{0, true}, {0.5, false}, {1.2, true}},
        {{0.3, true}, {0.4, false}},
        {{0, false}, {0.9, true}},
        {},
    };
    for (const auto& phases : timelines) {
        UseTimeline(TimelineOf(phases));
        auto* go = GameObject::Create("Adapter");
        auto* adapter = go->AddComponent<ScriptedARAdapter>();
        ASSERT_EQ(ARAdapter::instance(), adapter);
        ASSERT_TRUE(ArSession::running()) << "the adapter alone runs the session";
        int changes = 0;
        // Read before the first step, so a state already in force at time 0 is the baseline and
        // not a change.
        bool last = adapter->IsTracking();
        for (int frame = 0; frame < 60; ++frame) {
            Engine::Step();
            const bool now = adapter->IsTracking();
            // The clock is read after the step, so tracking must match the phase in that very
            // frame; a lag of one frame would fail here.
            EXPECT_EQ(now, Expected(phases, ArSession::time())) << TimelineOf(phases) << " at " << ArSession::time();
            changes += now != last;
            last = now;
        }
        // Counts the rows after time 0 that flip the state, with lost as the state before the
        // first row. The four tables give 2, 2, 1 and 0. Comparing this with `changes` also
        // catches flicker.
        int edges = 0;
        for (size_t i = 0; i < phases.size(); ++i)
            edges += phases[i].at > 0 && phases[i].at < 2 && phases[i].tracked != (i ? phases[i - 1].tracked : false);
        EXPECT_EQ(changes, edges) << TimelineOf(phases);
        // Must go before the next pass, which asserts that its own new adapter is the instance.
        platform::DestroyImmediate(go);
        EXPECT_FALSE(ArSession::running());
    }
    // No timeline: tracked from the start.
    platform::ar::ArSession::SetTimelinePath("");
    auto* adapter = GameObject::Create("Adapter")->AddComponent<ScriptedARAdapter>();
    EXPECT_TRUE(adapter->IsTracking());
    Engine::StepFrames(10);
    EXPECT_TRUE(adapter->IsTracking());
}

TEST_F(ArSceneTest, ScriptedAdapterRecordsTapsAndDragsWithoutChangingTracking) {
    // Lost throughout, so a tap or drag that switched tracking on would show in the IsTracking
    // check below.
    UseTimeline(R"({"phases": [{"at": 0, "state": "lost"}]})");
    auto* adapter = GameObject::Create("Adapter")->AddComponent<ScriptedARAdapter>();
    Engine::Step();
    adapter->OnClick({10, 20});
    // Puts the tap one frame ahead of the drag, which the frame comparison below relies on.
    Engine::Step();
    adapter->OnDragStart();
    adapter->OnDrag({3, -4});
    adapter->OnDragEnd();
    using K = ScriptedARAdapter::InputKind;
    const auto& in = adapter->inputs();
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0].kind, K::Click);
    EXPECT_EQ(in[0].value, (platform::Vector2{10, 20}));
    EXPECT_EQ(in[1].kind, K::DragStart);
    EXPECT_EQ(in[2].kind, K::Drag);
    EXPECT_EQ(in[2].value, (platform::Vector2{3, -4}));
    EXPECT_EQ(in[3].kind, K::DragEnd);
    EXPECT_EQ(in[1].frame, in[0].frame + 1);
    EXPECT_EQ(log.Count("ScriptedARAdapter: tap at (10, 20)"), 1);
    EXPECT_EQ(log.Count("ScriptedARAdapter: drag by (3, -4)"), 1);
    EXPECT_FALSE(adapter->IsTracking());
    // A second adapter is the single-instance check's to remove.
    platform::Ref<ScriptedARAdapter> second = GameObject::Create("Adapter2")->AddComponent<ScriptedARAdapter>();
    // The duplicate is gone only after a step. The Ref then tests false, while the first adapter
    // stays the instance and the session keeps running.
    Engine::Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(ARAdapter::instance(), adapter);
    EXPECT_TRUE(ArSession::running());
}

// Scene data holds the adapter by its type name.
TEST_F(ArSceneTest, ScriptedAdapterFromSceneData) {
    auto* go = GameObject::Create("Adapter");
    auto* c = go->AddComponent("ScriptedARAdapter");
    ASSERT_NE(c, nullptr);
    // The lookup by name returns a general component pointer, so the cast proves the concrete
    // type.
    EXPECT_NE(dynamic_cast<ScriptedARAdapter*>(c), nullptr);
    EXPECT_EQ(c->typeName(), "ScriptedARAdapter");
}

// With the avatar controller over it, the user's avatar hides while the timeline's scene is lost and comes
// back at its own size when it is tracked again.
TEST_F(ArSceneTest, ControllerHidesTheAvatarWhileTheTimelineIsLost) {
    // The table given to Expected in the loop repeats these phases by hand; change both together.
    UseTimeline(R"({"phases": [{"at": 0, "state": "tracked"}, {"at": 0.5, "state": "lost"}, {"at": 1.0, "state": "tracked"}]})");
    MakeSpawner();
    GameObject::Create("Adapter")->AddComponent<ScriptedARAdapter>();
    GameObject::Create("AvatarRoot")->AddComponent<Tavimo::AR::CharacterController>();
    Engine::Step();
    ASSERT_TRUE(Tavimo::Characters::Character::user);
    for (int frame = 0; frame < 45; ++frame) {
        Engine::Step();
        const bool tracked = Expected({{0, true}, {0.5, false}, {1.0, true}}, ArSession::time());
        // Exact scales, checked each frame: one while tracked, zero while lost.
        EXPECT_EQ(Tavimo::Characters::Character::user->transform()->localScale(),
                  tracked ? platform::Vector3::one() : platform::Vector3::zero())
            << "at " << ArSession::time();
    }
}

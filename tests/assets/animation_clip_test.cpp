/*
 * Checks the clip code with hand-computed numbers and no running engine. Wrapping folds a running
 * time into the clip, sampling reads curves at a time, validation rejects malformed keys, and the
 * event search takes an unwrapped interval and lists what it passed. Each test builds its own clip
 * or curve, so the tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/assets/AnimationClip.h"

using namespace platform;

// The length is 2 s throughout the table. A loop at exactly 4.0 gives 0, the start of the next
// pass, and -0.5 counts back from the end to 1.5. Ping-pong repeats every 4 s: 3.75 is on the way
// back, 4 - 3.75 = 0.25, while 4.5 is 0.5 into the next trip out.
TEST(AnimationClip, WrapTimeByMode) {
    struct Case {
        WrapMode mode;
        float t, expect;
    } cases[] = {
        {WrapMode::Once, 0.5f, 0.5f},          {WrapMode::Once, 2.5f, 2.0f},
        {WrapMode::Default, -1.0f, 0.0f},      {WrapMode::ClampForever, 7.0f, 2.0f},
        {WrapMode::Loop, 2.5f, 0.5f},          {WrapMode::Loop, 4.0f, 0.0f},
        {WrapMode::Loop, -0.5f, 1.5f},         {WrapMode::PingPong, 1.5f, 1.5f},
        {WrapMode::PingPong, 2.5f, 1.5f},      {WrapMode::PingPong, 3.75f, 0.25f},
        {WrapMode::PingPong, 4.5f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.t, 2.0f, c.mode), c.expect) << int(c.mode) << " t=" << c.t;
    // A clip of zero length has no range to wrap into; the answer must be 0, not the NaN that a
    // modulo by zero would give.
    EXPECT_EQ(WrapTime(5, 0, WrapMode::Loop), 0);
    // Once ends on reaching the length itself, so 2.0 of 2 already counts as finished, while
    // ClampForever still plays long after it.
    EXPECT_TRUE(WrapModePlays(1.9f, 2, WrapMode::Once));
    EXPECT_FALSE(WrapModePlays(2.0f, 2, WrapMode::Once));
    EXPECT_TRUE(WrapModePlays(9.0f, 2, WrapMode::ClampForever));
}

// Times before the first key or after the last hold that key's value. Linear at t = 2 is halfway
// between the keys at 1 and 3, so (2,4,6) and (4,4,4) give (3,4,5). Step changes exactly on the
// key: 0.99 still reads the first key, 1.0 the second.
TEST(AnimationClip, CurveSampling) {
    TransformCurve pos;
    pos.property = TransformProperty::Position;
    pos.times = {0, 1, 3};
    pos.values = {{0, 0, 0, 0}, {2, 4, 6, 0}, {4, 4, 4, 0}};
    struct Case {
        Interpolation interp;
        float t;
        glm::vec4 expect;
    } cases[] = {
        {Interpolation::Linear, -1, {0, 0, 0, 0}}, {Interpolation::Linear, 0.5f, {1, 2, 3, 0}},
        {Interpolation::Linear, 2, {3, 4, 5, 0}},  {Interpolation::Linear, 9, {4, 4, 4, 0}},
        {Interpolation::Step, 0.99f, {0, 0, 0, 0}}, {Interpolation::Step, 1.0f, {2, 4, 6, 0}},
        {Interpolation::Step, 2.9f, {2, 4, 6, 0}},
    };
    for (const auto& c : cases) {
        pos.interpolation = c.interp;
        EXPECT_EQ(SampleTransformCurve(pos, c.t), c.expect) << c.t;
    }
    // Cubic spline with zero tangents eases: the middle of a 0 -> 10 segment is 5, a quarter is 1.5625.
    BlendShapeCurve w;
    // Cubic keys hold three values in the order in-tangent, value, out-tangent, so two keys need
    // six. At 0.5 s of 2 s, u = 0.25 and 3u² - 2u³ = 0.15625, times 10 is 1.5625.
    w.interpolation = Interpolation::CubicSpline;
    w.times = {0, 2};
    w.values = {0, 0, 0, 0, 10, 0};
    EXPECT_FLOAT_EQ(SampleBlendShapeCurve(w, 1), 5);
    EXPECT_FLOAT_EQ(SampleBlendShapeCurve(w, 0.5f), 1.5625f);
    // A cubic segment with a slope: tangents scale with the segment length.
    w.values = {0, 0, 1, 1, 2, 1};  // value 0 -> 2 over 2 s with slope 1 at both ends: a straight line
    // With u = 0.25 the end value gives 0.3125 and the tangents, multiplied by the 2 s segment,
    // give 0.28125 and -0.09375: together 0.5. Without that scaling the result would be 0.40625.
    EXPECT_FLOAT_EQ(SampleBlendShapeCurve(w, 0.5f), 0.5f);

    // Rotation: slerp halfway between identity and 90 degrees about z is 45 degrees, and normalised.
    TransformCurve rot;
    rot.property = TransformProperty::Rotation;
    const glm::quat q90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    rot.times = {0, 1};
    // Keys store x, y, z, w, so identity is {0, 0, 0, 1}; glm's own constructor takes w first.
    rot.values = {{0, 0, 0, 1}, {q90.x, q90.y, q90.z, q90.w}};
    const glm::quat mid = SampleRotation(rot, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(mid)), 45.0f, 1e-3);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6);
    // An empty curve gives the property's rest value.
    TransformCurve none;
    none.property = TransformProperty::Scale;
    EXPECT_EQ(SampleTransformCurve(none, 0.3f), glm::vec4(1, 1, 1, 0));
}

TEST(AnimationClip, ValidateCatchesBadKeys) {
    // A valid clip comes first, so that each later failure is down to the one thing changed; times
    // and interpolation are put back before the next fault goes in.
    AnimationClip clip;
    clip.length = 1;
    TransformCurve c;
    c.times = {0, 1};
    c.values = {{}, {}};
    clip.transformCurves = {c};
    EXPECT_TRUE(clip.Validate());
    clip.transformCurves[0].times = {1, 0};
    EXPECT_FALSE(clip.Validate());
    clip.transformCurves[0].times = {0, 1};
    clip.transformCurves[0].interpolation = Interpolation::CubicSpline;  // needs 6 values
    EXPECT_FALSE(clip.Validate());
    clip.transformCurves[0].interpolation = Interpolation::Linear;
    // NaN compares false with everything, so an order check that merely looks for a smaller later
    // time would let it pass.
    clip.transformCurves[0].times = {0, NAN};
    EXPECT_FALSE(clip.Validate());
}

namespace {
AnimationEvent Ev(float t, const char* fn) {
    AnimationEvent e;
    e.time = t;
    e.functionName = fn;
    return e;
}
std::vector<std::string> Names(const std::vector<const AnimationEvent*>& v) {
    std::vector<std::string> out;
    for (auto* e : v) out.push_back(e->functionName);
    return out;
}
}  // namespace

// The interval leaves out its start and includes its end, so consecutive steps neither miss nor
// repeat an event; includeFrom adds the start for the first step. Loop from 0.7 to 1.6 passes C at
// 0.75, D and A both at 1.0, and B at 1.5. Ping-pong from 0.6 to 1.6 meets C at 0.75, D once at
// the turn, C again at 1.25 and B at 1.5.
TEST(AnimationClip, EventsCrossedByWrapMode) {
    AnimationClip clip;
    clip.length = 1;
    clip.AddEvent(Ev(0.75f, "C"));
    clip.AddEvent(Ev(0.0f, "A"));
    clip.AddEvent(Ev(0.5f, "B"));
    clip.AddEvent(Ev(1.0f, "D"));
    ASSERT_EQ(clip.events[0].functionName, "A");  // kept sorted
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        WrapMode mode;
        float from, to;
        bool includeFrom;
        V expect;
    } cases[] = {
        {"first step fires the event at the start", WrapMode::Loop, 0, 0.1f, true, {"A"}},
        {"later steps do not refire the start", WrapMode::Loop, 0, 0.1f, false, {}},
        {"event exactly at the step end fires", WrapMode::Once, 0.25f, 0.5f, false, {"B"}},
        {"and not again on the next step", WrapMode::Once, 0.5f, 0.6f, false, {}},
        {"loop wraps: end of pass then start of next", WrapMode::Loop, 0.7f, 1.6f, false, {"C", "D", "A", "B"}},
        {"loop over two passes", WrapMode::Loop, 0.9f, 2.1f, false, {"D", "A", "B", "C", "D", "A"}},
        {"once stops at the end", WrapMode::Once, 0.6f, 5.0f, false, {"C", "D"}},
        {"clamp forever past the end fires nothing", WrapMode::ClampForever, 1.5f, 3.0f, false, {}},
        {"ping-pong turns at the end without refiring", WrapMode::PingPong, 0.6f, 1.6f, false, {"C", "D", "C", "B"}},
        {"ping-pong back to the start and out again", WrapMode::PingPong, 1.6f, 2.6f, false, {"A", "B"}},
        {"backwards interval gives nothing", WrapMode::Loop, 0.6f, 0.4f, false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(EventsCrossed(clip, c.from, c.to, c.includeFrom, c.mode)), c.expect) << c.what;
}

// The jump spans 1e10 passes with one event in each; without a cap the list would exhaust memory.
// Some events must still fire.
TEST(AnimationClip, HugeJumpOnATinyLoopIsBounded) {
    AnimationClip clip;
    clip.length = 1e-4f;
    clip.AddEvent(Ev(0, "Tick"));
    auto fired = EventsCrossed(clip, 0, 1e6f, false, WrapMode::Loop);
    EXPECT_GT(fired.size(), 0u);
    EXPECT_LE(fired.size(), 100u);
}

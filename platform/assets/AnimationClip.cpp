/*
 * Holds the time arithmetic of clips: checking keys, wrapping a running time into the clip,
 * sampling curves, and finding the events a step passed. The samplers share one path, in which
 * FindSegment picks the keys around a time and the values between them are blended according to
 * the interpolation. They rely on key times being in ascending order, which Validate checks, while
 * event order is kept by AddEvent. Sampling works on a wrapped time, but EventsCrossed needs the
 * unwrapped one to count the passes in between.
 */
#include "platform/assets/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

void AnimationClip::AddEvent(AnimationEvent e) {
    // Inserts after events of equal time, so those keep the order in which they were added.
    // EventsCrossed returns events in list order and relies on this sorting.
    auto it = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(it, std::move(e));
}

namespace {
template <typename V>
bool CheckKeys(const std::vector<float>& times, const std::vector<V>& values, Interpolation interp,
               const std::string& what, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = what + ": " + reason;
        return false;
    };
    // A cubic key stores three values: incoming tangent, value, outgoing tangent. Four keys
    // therefore need 12 values, against 4 for the other modes.
    const size_t per = interp == Interpolation::CubicSpline ? 3 : 1;
    if (values.size() != times.size() * per) return fail("value count does not match key count");
    for (size_t i = 0; i < times.size(); ++i) {
        if (!std::isfinite(times[i]) || times[i] < 0) return fail("bad key time");
        // Equal neighbouring times are allowed; they make a jump in the curve.
        if (i > 0 && times[i] < times[i - 1]) return fail("key times not sorted");
    }
    return true;
}
}  // namespace

bool AnimationClip::Validate(std::string* why) const {
    if (!std::isfinite(length) || length < 0) {
        if (why) *why = "bad length";
        return false;
    }
    for (const auto& c : transformCurves)
        if (!CheckKeys(c.times, c.values, c.interpolation, "curve '" + c.path + "'", why)) return false;
    for (const auto& c : blendShapeCurves)
        if (!CheckKeys(c.times, c.values, c.interpolation, "blend shape curve '" + c.shapeName + "'", why))
            return false;
    for (const auto& e : events) {
        // An event time only has to be finite; one before 0 or past the length passes.
        if (!std::isfinite(e.time)) {
            if (why) *why = "bad event time";
            return false;
        }
    }
    return true;
}

float AnimationClip::MaxKeyTime() const {
    float m = 0;
    // The last key is the latest because times are sorted. Events do not count, and a clip without
    // keys gives 0.
    for (const auto& c : transformCurves)
        if (!c.times.empty()) m = std::max(m, c.times.back());
    for (const auto& c : blendShapeCurves)
        if (!c.times.empty()) m = std::max(m, c.times.back());
    return m;
}

float WrapTime(float time, float length, WrapMode mode) {
    // Written as a negated comparison so that a NaN length also returns 0.
    if (!(length > 0) || !std::isfinite(time)) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            // With length 1, time 2.5 gives 0.5, -0.25 gives 0.75, and exactly 1 gives 0. fmod
            // keeps the sign of time, hence the correction for negative results.
            float r = std::fmod(time, length);
            return r < 0 ? r + length : r;
        }
        case WrapMode::PingPong: {
            // One cycle is there and back. With length 2, time 3 lies on the way back and gives 4
            // - 3 = 1.
            float r = std::fmod(time, 2 * length);
            if (r < 0) r += 2 * length;
            return r <= length ? r : 2 * length - r;
        }
        default:
            return std::clamp(time, 0.0f, length);
    }
}

bool WrapModePlays(float time, float length, WrapMode mode) {
    if (mode == WrapMode::Once || mode == WrapMode::Default) return time < length;
    return true;
}

namespace {
// Segment index k and fraction u for t within keyed times (times non-empty).
bool FindSegment(const std::vector<float>& times, float t, size_t& k, float& u) {
    // False means no blending: the time is at or beyond an end, and key k alone gives the value.
    // This also covers a single key.
    if (t <= times.front()) {
        k = 0;
        u = 0;
        return false;
    }
    if (t >= times.back()) {
        k = times.size() - 1;
        u = 0;
        return false;
    }
    // Finds the last key at or before t; for times 0, 1, 3 and t = 2, k is 1 and u is 0.5. The end
    // checks above guarantee that k + 1 exists. Of two keys at the same time, the later one is
    // taken.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    k = static_cast<size_t>(it - times.begin()) - 1;
    const float dt = times[k + 1] - times[k];
    u = dt > 0 ? (t - times[k]) / dt : 0;
    return true;
}

template <typename V>
V Hermite(const V& p0, const V& m0, const V& p1, const V& m1, float u, float dt) {
    const float u2 = u * u, u3 = u2 * u;
    // The tangents are slopes per unit of time, so they are scaled by the segment's duration. At u
    // = 0 this gives p0, at u = 1 p1, and at 0.5 half of each plus 0.125 * dt * (m0 - m1).
    return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * dt * m0 + (-2 * u3 + 3 * u2) * p1 +
           (u3 - u2) * dt * m1;
}

template <typename V>
V SampleKeys(const std::vector<float>& times, const std::vector<V>& values, Interpolation interp, float t, V none) {
    if (times.empty()) return none;
    const bool cubic = interp == Interpolation::CubicSpline;
    const size_t per = cubic ? 3 : 1;
    // Too few values would be read out of bounds, so the neutral value is returned instead.
    if (values.size() < times.size() * per) return none;
    // For cubic curves the value is the middle one of each three: key 2 is at index 7.
    auto value = [&](size_t key) -> const V& { return values[key * per + (cubic ? 1 : 0)]; };
    size_t k;
    float u;
    if (!FindSegment(times, t, k, u) || interp == Interpolation::Step) return value(k);
    if (cubic) {
        const float dt = times[k + 1] - times[k];
        // Uses the outgoing tangent of key k and the incoming one of key k + 1; for k = 1 these
        // are indices 5 and 6.
        return Hermite(value(k), values[k * 3 + 2], value(k + 1), values[(k + 1) * 3], u, dt);
    }
    return value(k) + (value(k + 1) - value(k)) * u;
}
}  // namespace

glm::vec4 SampleTransformCurve(const TransformCurve& curve, float t) {
    // A curve without keys yields a neutral value: identity rotation, scale 1 or position 0.
    const glm::vec4 none = curve.property == TransformProperty::Rotation   ? glm::vec4(0, 0, 0, 1)
                           : curve.property == TransformProperty::Scale ? glm::vec4(1, 1, 1, 0)
                                                                          : glm::vec4(0);
    if (curve.property == TransformProperty::Rotation) {
        glm::quat q = SampleRotation(curve, t);
        return {q.x, q.y, q.z, q.w};
    }
    return SampleKeys(curve.times, curve.values, curve.interpolation, t, none);
}

glm::quat SampleRotation(const TransformCurve& curve, float t) {
    // Curve values are stored x, y, z, w, while this constructor takes w first.
    auto toQuat = [](const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); };
    auto norm = [](glm::quat q) {
        const float l = glm::length(q);
        // A quaternion of almost no length has no direction to normalize, so identity replaces the
        // division.
        return l > 1e-8f ? q / l : glm::quat(1, 0, 0, 0);
    };
    if (curve.times.empty()) return glm::quat(1, 0, 0, 0);
    if (curve.interpolation == Interpolation::Linear) {
        if (curve.values.size() < curve.times.size()) return glm::quat(1, 0, 0, 0);
        size_t k;
        float u;
        if (!FindSegment(curve.times, t, k, u)) return norm(toQuat(curve.values[k]));
        // slerp expects unit quaternions, so both keys are normalized before blending.
        return norm(glm::slerp(norm(toQuat(curve.values[k])), norm(toQuat(curve.values[k + 1])), u));
    }
    // Step and cubic curves are sampled per component. A cubic blend generally leaves unit length,
    // so the result is normalized again.
    return norm(toQuat(SampleKeys(curve.times, curve.values, curve.interpolation, t, glm::vec4(0, 0, 0, 1))));
}

float SampleBlendShapeCurve(const BlendShapeCurve& curve, float t) {
    return SampleKeys(curve.times, curve.values, curve.interpolation, t, 0.0f);
}

// Returns events in the order they are passed. The pointers refer into clip.events and hold only
// while that vector is unchanged.
std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom,
                                                 WrapMode mode) {
    std::vector<const AnimationEvent*> out;
    if (clip.events.empty() || !std::isfinite(from) || !std::isfinite(to) || to < from) return out;
    const float len = clip.length;
    const auto& ev = clip.events;
    // Collects events with positions between lo and hi, walked forwards or backwards.
    auto collect = [&](float start, float end, bool startInclusive) {
        if (start <= end) {
            for (const auto& e : ev) {
                if (e.time < start || e.time > end) continue;
                if (e.time == start && !startInclusive) continue;
                out.push_back(&e);
            }
        } else {
            // Walks the list in reverse, so a backward pass reports later events first.
            for (auto it = ev.rbegin(); it != ev.rend(); ++it) {
                if (it->time > start || it->time < end) continue;
                if (it->time == start && !startInclusive) continue;
                out.push_back(&*it);
            }
        }
    };
    const bool repeats = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && len > 0;
    if (!repeats) {
        const float a = std::clamp(from, 0.0f, std::max(len, 0.0f));
        const float b = std::clamp(to, 0.0f, std::max(len, 0.0f));
        // Past the end both bounds clamp to the length, so a held clip does not fire its end event
        // again. With includeFrom, an empty span still reports events exactly at its start.
        if (a < b || includeFrom) collect(a, b, includeFrom);
        return out;
    }
    // A pass is one run over the clip: forwards for Loop, alternating for PingPong. A large jump walks at
    // most kMaxPasses passes, so a tiny clip under a long step cannot stall the frame.
    constexpr double kMaxPasses = 64;
    // Passes are numbered by whole lengths. For length 1, from 0.8 to 2.3 in Loop, pass 0 covers
    // 0.8 to 1, pass 1 the whole clip, and pass 2 covers 0 to 0.3.
    const double ca = std::floor(static_cast<double>(from) / len);
    double cb = std::floor(static_cast<double>(to) / len);
    if (cb - ca > kMaxPasses) cb = ca + kMaxPasses;
    for (double c = ca; c <= cb; c += 1) {
        // When the cap cut cb short, the final pass is not the one containing to, so it runs to
        // the clip's end.
        const bool first = c == ca, last = c == cb && std::floor(static_cast<double>(to) / len) == cb;
        const float lo = first ? static_cast<float>(from - c * len) : 0.0f;
        const float hi = last ? static_cast<float>(to - c * len) : len;
        // Odd passes run backwards, and fabs makes this hold for negative ones: with length 1,
        // time -0.25 is in pass -1 at clip time 0.25, as WrapTime gives.
        const bool backward = mode == WrapMode::PingPong && std::fmod(std::fabs(c), 2.0) == 1.0;
        // Loop: a new pass starts at 0 and fires events at 0; PingPong turns at an end already fired.
        const bool startInclusive = first ? includeFrom : mode == WrapMode::Loop;
        if (backward)
            collect(len - lo, len - hi, startInclusive);
        else
            collect(lo, hi, startInclusive);
    }
    return out;
}

}  // namespace platform

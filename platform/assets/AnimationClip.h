#pragma once
// An animation clip: keyed curves on transform paths and blend-shape weights, plus events. Paths are
// "child/grandchild" relative to the object that plays the clip ("" is that object itself).
//
// Time model: a playing state's time grows without bound; `WrapTime` maps it into the clip by the wrap mode.
// Once (and Default) stop at the end, ClampForever holds the last pose, Loop repeats, PingPong runs forwards
// then backwards. Sampling clamps to the first/last key outside the keyed range.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/Asset.h"

namespace platform {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
enum class Interpolation { Linear, Step, CubicSpline };
enum class TransformProperty { Position, Rotation, Scale };

// Keys of one transform property. Values are xyz (position, scale) or a quaternion xyzw (rotation).
// CubicSpline keeps glTF's layout: for each key, in-tangent, value, out-tangent (3 entries per time).
struct TransformCurve {
    std::string path;
    TransformProperty property = TransformProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<glm::vec4> values;
};

// Keys of one blend-shape weight (0..100) on the skinned renderer at `path`.
struct BlendShapeCurve {
    std::string path;
    std::string shapeName;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<float> values;  // CubicSpline: in, value, out per key
};

// At `time`, the playing object's components are asked to run `functionName` with the parameter.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

class AnimationClip : public Asset {
public:
    AssetKind kind() const override { return AssetKind::AnimationClip; }

    float length = 0;       // seconds
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<TransformCurve> transformCurves;
    std::vector<BlendShapeCurve> blendShapeCurves;
    std::vector<AnimationEvent> events;  // kept sorted by time (AddEvent)

    void AddEvent(AnimationEvent e);
    // Every curve has sorted times and the right number of values, and no time is negative or NaN.
    bool Validate(std::string* why = nullptr) const;
    // The greatest key time of all curves (0 for none).
    float MaxKeyTime() const;
};

// Clip-local time for an unbounded state time. length <= 0 gives 0.
float WrapTime(float time, float length, WrapMode mode);
// True while a state in this mode still plays at `time` (Once/Default stop once time >= length).
bool WrapModePlays(float time, float length, WrapMode mode);

// Curve sampling at clip-local time t.
glm::vec4 SampleTransformCurve(const TransformCurve& curve, float t);
// Rotation curves give a normalised quaternion (slerp for Linear).
glm::quat SampleRotation(const TransformCurve& curve, float t);
float SampleBlendShapeCurve(const BlendShapeCurve& curve, float t);

// Events crossed when a state's (unbounded) time moves from `from` to `to` (from <= to): an event fires
// when the wrapped playback position passes over it, in order of crossing. `includeFrom` also fires events
// exactly at the start position (the first step after Play). Loop and PingPong fire once per pass; Once
// and ClampForever fire events up to the clip's end once.
std::vector<const AnimationEvent*> EventsCrossed(const AnimationClip& clip, float from, float to, bool includeFrom,
                                                 WrapMode mode);

}  // namespace platform

/*
 * Keeps a shared list of running tweens and moves each one forward once a frame. The To overloads
 * flatten their value into one to four floats and hand them to Make, which adds the tween to the
 * list and sees to the frame hook. StepAll then calls Step, which turns elapsed time into a
 * progress within the current loop, and ApplyAt eases that progress and passes the blended floats
 * to the setter. Finished tweens are only flagged at first; StepAll removes them from the list
 * after its pass, so other readers of the list have to check IsActive.
 */
#include "platform/ui/Tween.h"

#include <cstdint>  // tweeny needs it first
#include <tweeny/tweeny.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/FrameHooks.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

namespace {

// The list owns the tweens, so one keeps running even if the caller drops the returned pointer.
// The hook is held weakly and does not stay alive because of this state.
struct State {
    std::vector<std::shared_ptr<Tween>> list;
    std::weak_ptr<int> hook;
};
State& S() {
    static State s;
    return s;
}

const std::pair<const char*, Ease> kEaseNames[] = {
    {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint}, {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},   {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce}, {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},     {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
};

}  // namespace

// Names match exactly, including case: "OutQuad" is found, "outquad" is not. `out` is left
// untouched when nothing matches.
bool EaseFromName(const std::string& name, Ease& out) {
    for (auto& [n, e] : kEaseNames)
        if (name == n) {
            out = e;
            return true;
        }
    return false;
}

// The ends are returned directly, so rounding inside a curve cannot shift the first or last value,
// and progress outside 0..1 is clamped.
float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear: return E::linearEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuad: return E::quadraticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return E::quadraticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuad: return E::quadraticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCubic: return E::cubicInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return E::cubicOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return E::cubicInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuart: return E::quarticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuart: return E::quarticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuart: return E::quarticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuint: return E::quinticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuint: return E::quinticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuint: return E::quinticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InSine: return E::sinusoidalInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutSine: return E::sinusoidalOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutSine: return E::sinusoidalInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InExpo: return E::exponentialInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutExpo: return E::exponentialOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutExpo: return E::exponentialInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCirc: return E::circularInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCirc: return E::circularOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCirc: return E::circularInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBounce: return E::bounceInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBounce: return E::bounceOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBounce: return E::bounceInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InElastic: return E::elasticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return E::elasticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutElastic: return E::elasticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBack: return E::backInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBack: return E::backOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBack: return E::backInOutEasing::run(t, 0.0f, 1.0f);
    }
    // Reached only for a value outside the enum, which then behaves as linear.
    return t;
}

// Copies `lanes` floats from both arrays, so callers may pass locals. `lanes` must be 1 to 4, the
// size of the tween's own arrays.
std::shared_ptr<Tween> Tween::Make(float duration, std::function<void(const float*)> apply, const float* from, const float* to, int lanes) {
    auto& s = S();
    // When EnsureFrameHook returns true, tweens still in the list are discarded. This has to
    // happen before the new tween is added, or it would be lost as well.
    if (detail::EnsureFrameHook(s.hook, FramePhase::Animation, [] { Tween::StepAll(); })) s.list.clear();
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Tween> t(new Tween());
    t->duration_ = duration;
    t->apply_ = std::move(apply);
    t->lanes_ = lanes;
    for (int i = 0; i < lanes; ++i) {
        t->from_[i] = from[i];
        t->to_[i] = to[i];
    }
    // Step compares this with the current frame, so a tween made during a frame does not take in
    // that frame's delta time.
    t->createdFrame_ = Time::frameCount();
    s.list.push_back(t);
    return t;
}

std::shared_ptr<Tween> Tween::To(float from, float to, float duration, std::function<void(float)> setter) {
    return Make(duration, [setter = std::move(setter)](const float* v) { if (setter) setter(v[0]); }, &from, &to, 1);
}

std::shared_ptr<Tween> Tween::To(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> setter) {
    float a[2] = {from.x, from.y}, b[2] = {to.x, to.y};
    return Make(duration, [setter = std::move(setter)](const float* v) { if (setter) setter({v[0], v[1]}); }, a, b, 2);
}

std::shared_ptr<Tween> Tween::To(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter) {
    float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    return Make(duration, [setter = std::move(setter)](const float* v) { if (setter) setter({v[0], v[1], v[2]}); }, a, b, 3);
}

std::shared_ptr<Tween> Tween::To(Color from, Color to, float duration, std::function<void(Color)> setter) {
    float a[4] = {from.r, from.g, from.b, from.a}, b[4] = {to.r, to.g, to.b, to.a};
    return Make(duration, [setter = std::move(setter)](const float* v) { if (setter) setter({v[0], v[1], v[2], v[3]}); }, a, b, 4);
}

// A tween has one target at most: setting a component clears the object and the other way round.
// Null removes the target, and the tween then runs without any lifetime check.
Tween& Tween::SetTarget(Component* target) {
    hasTarget_ = target != nullptr;
    targetComponent_ = target ? target->weak_from_this() : std::weak_ptr<Component>();
    targetObject_.reset();
    return *this;
}

Tween& Tween::SetTarget(GameObject* target) {
    hasTarget_ = target != nullptr;
    targetObject_ = target ? target->weak_from_this() : std::weak_ptr<GameObject>();
    targetComponent_.reset();
    return *this;
}

// hasTarget_ tells a tween that never had a target from one whose weak pointer has expired. A
// target that is still in memory but marked destroyed also counts as gone.
bool Tween::TargetGone() const {
    if (!hasTarget_) return false;
    if (auto c = targetComponent_.lock()) return c->IsDestroyed();
    if (auto g = targetObject_.lock()) return g->IsDestroyed();
    return true;
}

void Tween::ApplyAt(float progress) {
    float e = Evaluate(ease_, progress);
    float v[4];
    for (int i = 0; i < lanes_; ++i) v[i] = from_[i] + (to_[i] - from_[i]) * e;
    Engine::Guard("tween", [&] { apply_(v); });
}

// The progress at which the last loop ends. Yoyo with 2 loops runs there and back and ends at 0,
// the start value; with 3 loops it ends at 1. Endless tweens have a negative count and give 1,
// which is where Kill(true) puts them.
static float FinalProgress(int loops, LoopType type) { return (type == LoopType::Yoyo && loops > 0 && loops % 2 == 0) ? 0.0f : 1.0f; }

void Tween::Finish(bool complete) {
    if (finished_) return;
    // Set before the callback runs, so a Kill from inside it returns at once and completion cannot
    // fire twice.
    finished_ = true;
    completed_ = complete;
    if (complete && onComplete_) {
        // Called through a copy, so the callback may replace onComplete_ without destroying the
        // function that is running.
        auto fn = onComplete_;
        Engine::Guard("tween completion", fn);
    }
}

void Tween::Kill(bool complete) {
    if (finished_) return;
    // With the target gone, even Kill(true) ends silently: no last value and no completion
    // callback.
    if (complete && !TargetGone()) {
        ApplyAt(FinalProgress(loops_, loopType_));
        Finish(true);
    } else {
        finished_ = true;
    }
}

void Tween::Step(float dt) {
    if (finished_ || paused_) return;
    // Checked before any time is added, so a destroyed target also ends a tween that is still in
    // its delay.
    if (TargetGone()) {
        finished_ = true;
        return;
    }
    if (Time::frameCount() == createdFrame_) return;
    elapsed_ += dt;
    if (elapsed_ < delay_) return;
    float t = elapsed_ - delay_;
    // Testing the duration first also keeps zero out of the division below. With a negative loop
    // count only the duration can end the tween here.
    if (duration_ <= 0 || (loops_ > 0 && t >= duration_ * loops_)) {
        ApplyAt(FinalProgress(loops_, loopType_));
        // If the setter killed the tween during the last ApplyAt, Finish returns early and the
        // completion callback is skipped.
        Finish(true);
        return;
    }
    // With duration 0.5, delay 0.2 and 1.0 elapsed, t is 0.8, loop is 1 and local is 0.6. Yoyo
    // plays that odd loop backwards, so progress becomes 0.4.
    auto loop = static_cast<long long>(std::floor(t / duration_));
    float local = (t - loop * duration_) / duration_;
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) local = 1 - local;
    ApplyAt(local);
}

void Tween::StepAll() {
    auto& s = S();
    // Setters and callbacks may make tweens, which would invalidate iterators into the live list.
    // New ones join s.list and are first visited in a later pass, while the copied pointers keep
    // the current ones alive.
    auto snapshot = s.list;
    for (auto& t : snapshot) t->Step(t->unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime());
    s.list.erase(std::remove_if(s.list.begin(), s.list.end(), [](auto& t) { return t->finished_; }), s.list.end());
}

// Works on a copy because Kill(true) runs user callbacks that can add tweens. IsActive is checked
// just before each kill, so a tween ended by an earlier callback is not counted.
template <class Pred>
static int KillWhere(Pred pred, bool complete) {
    int n = 0;
    auto snapshot = S().list;
    for (auto& t : snapshot)
        if (t->IsActive() && pred(*t)) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int Tween::KillAll(const Component* target, bool complete) {
    return KillWhere([&](const Tween& t) { return t.hasTarget_ && t.targetComponent_.lock().get() == target; }, complete);
}

// Wider than the component overload: it also matches tweens aimed at a component that sits on
// `target`.
int Tween::KillAll(const GameObject* target, bool complete) {
    return KillWhere(
        [&](const Tween& t) {
            if (!t.hasTarget_) return false;
            if (auto g = t.targetObject_.lock()) return g.get() == target;
            if (auto c = t.targetComponent_.lock()) return c->gameObject() == target;
            return false;
        },
        complete);
}

// Tweens without an id hold an empty one, so an empty argument matches nothing rather than all of
// those.
int Tween::KillById(const std::string& id, bool complete) {
    return KillWhere([&](const Tween& t) { return !id.empty() && t.id_ == id; }, complete);
}

int Tween::ActiveCount() {
    auto& l = S().list;
    return static_cast<int>(std::count_if(l.begin(), l.end(), [](auto& t) { return t->IsActive(); }));
}

namespace Tweens {

// The start value is read now, not when a delay ends, so a later change to the property is
// overwritten by the first step. The setter holds a Ref and tests it before writing.
std::shared_ptr<Tween> AnchorPos(RectTransform* rect, Vector2 to, float duration) {
    if (!rect) return nullptr;
    Ref<RectTransform> r = rect;
    auto t = Tween::To(rect->anchoredPosition, to, duration, [r](Vector2 v) { if (r) r->anchoredPosition = v; });
    t->SetTarget(rect);
    return t;
}

std::shared_ptr<Tween> SizeDelta(RectTransform* rect, Vector2 to, float duration) {
    if (!rect) return nullptr;
    Ref<RectTransform> r = rect;
    auto t = Tween::To(rect->sizeDelta, to, duration, [r](Vector2 v) { if (r) r->sizeDelta = v; });
    t->SetTarget(rect);
    return t;
}

std::shared_ptr<Tween> LocalMove(Transform* transform, Vector3 to, float duration) {
    if (!transform) return nullptr;
    Ref<Transform> r = transform;
    auto t = Tween::To(transform->localPosition(), to, duration, [r](Vector3 v) { if (r) r->SetLocalPosition(v); });
    t->SetTarget(transform);
    return t;
}

std::shared_ptr<Tween> Scale(Transform* transform, Vector3 to, float duration) {
    if (!transform) return nullptr;
    Ref<Transform> r = transform;
    auto t = Tween::To(transform->localScale(), to, duration, [r](Vector3 v) { if (r) r->SetLocalScale(v); });
    t->SetTarget(transform);
    return t;
}

// Writes only the alpha, so the other channels can change while the fade runs.
std::shared_ptr<Tween> Fade(Graphic* graphic, float alpha, float duration) {
    if (!graphic) return nullptr;
    Ref<Graphic> g = graphic;
    auto t = Tween::To(graphic->color.a, alpha, duration, [g](float a) { if (g) g->color.a = a; });
    t->SetTarget(graphic);
    return t;
}

// Writes all four channels including alpha; if a Fade runs on the same graphic, whichever is
// stepped later in the frame sets the alpha.
std::shared_ptr<Tween> ColorTo(Graphic* graphic, Color to, float duration) {
    if (!graphic) return nullptr;
    Ref<Graphic> g = graphic;
    auto t = Tween::To(graphic->color, to, duration, [g](Color c) { if (g) g->color = c; });
    t->SetTarget(graphic);
    return t;
}

}  // namespace Tweens

}  // namespace platform::ui

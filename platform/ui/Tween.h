#pragma once
// Tweens: one property (a float, a 2D or 3D vector, or a colour) moved from a start value to an end value
// over a duration with an easing curve, stepped once a frame by the frame loop (animation phase).
//
//   auto t = Tween::To(0.0f, 1.0f, 0.3f, [img = Ref<Image>(image)](float a) { if (img) img->color.a = a; });
//   t->SetEase(Ease::OutQuad).SetTarget(image).OnComplete([] { ... });
//   Tweens::Fade(image, 0, 0.3f);
//
// Timing: a tween first advances in the first frame that begins after it was made; each frame adds the
// frame's delta time (unscaled with SetUpdate(true)). Nothing is set during the delay; after it, each frame
// the setter gets the eased value at the time past the delay, and exactly the end value on the frame the
// duration is reached; the
// completion callback runs once, after that last value (after all loops). A duration of 0 or less ends on
// its first frame. A tween whose target (a component or object) is destroyed stops silently; Kill() stops
// it without completion, Kill(true) jumps to the end value and completes it. Easing curves come from tweeny.
#include <functional>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace platform::ui {

enum class Ease {
    Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
    InOutCirc, InBounce, OutBounce, InOutBounce, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack
};
// "Linear", "OutQuad", ...: false for an unknown name.
bool EaseFromName(const std::string& name, Ease& out);
// The curve at t in 0..1 (0 at 0, 1 at 1; overshooting curves leave 0..1 in between).
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // A new tween, running. The default curve is OutQuad.
    static std::shared_ptr<Tween> To(float from, float to, float duration, std::function<void(float)> setter);
    static std::shared_ptr<Tween> To(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> setter);
    static std::shared_ptr<Tween> To(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter);
    static std::shared_ptr<Tween> To(Color from, Color to, float duration, std::function<void(Color)> setter);

    Tween& SetEase(Ease e) { ease_ = e; return *this; }
    Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
    // `loops` < 0 repeats for ever; Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops == 0 ? 1 : loops; loopType_ = type; return *this; }
    Tween& SetUpdate(bool ignoreTimeScale) { unscaled_ = ignoreTimeScale; return *this; }
    Tween& SetTarget(Component* target);
    Tween& SetTarget(GameObject* target);
    Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    Tween& SetId(std::string id) { id_ = std::move(id); return *this; }

    void Kill(bool complete = false);
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }
    bool IsActive() const { return !finished_; }
    bool IsPlaying() const { return !finished_ && !paused_; }
    bool IsComplete() const { return completed_; }
    float Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    const std::string& id() const { return id_; }

    // Steps every live tween by one frame (the frame hook calls this).
    static void StepAll();
    // Kills every tween on `target` (or with the id); returns how many.
    static int KillAll(const Component* target, bool complete = false);
    static int KillAll(const GameObject* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int ActiveCount();

private:
    Tween() = default;
    static std::shared_ptr<Tween> Make(float duration, std::function<void(const float*)> apply, const float* from, const float* to, int lanes);
    void Step(float dt);
    void ApplyAt(float t);
    bool TargetGone() const;
    void Finish(bool complete);

    float from_[4]{}, to_[4]{};
    int lanes_ = 1;
    std::function<void(const float*)> apply_;
    float duration_ = 0, delay_ = 0, elapsed_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool unscaled_ = false, paused_ = false, finished_ = false, completed_ = false, started_ = false;
    int createdFrame_ = 0;
    bool hasTarget_ = false;
    std::weak_ptr<Component> targetComponent_;
    std::weak_ptr<GameObject> targetObject_;
    std::function<void()> onComplete_;
    std::string id_;
};

class RectTransform;
class Graphic;

// Tweens of common properties, each targeted at the component it moves.
namespace Tweens {
// A null target gives null.
std::shared_ptr<Tween> AnchorPos(RectTransform* rect, Vector2 to, float duration);
std::shared_ptr<Tween> SizeDelta(RectTransform* rect, Vector2 to, float duration);
std::shared_ptr<Tween> LocalMove(Transform* transform, Vector3 to, float duration);
std::shared_ptr<Tween> Scale(Transform* transform, Vector3 to, float duration);
std::shared_ptr<Tween> Fade(Graphic* graphic, float alpha, float duration);
std::shared_ptr<Tween> ColorTo(Graphic* graphic, Color to, float duration);
}  // namespace Tweens

}  // namespace platform::ui

/*
 * Scrolls a content rect inside a view by changing its anchoredPosition, with the limits measured
 * in the view's space. A drag records its starting point and recomputes the position from it on
 * each move. LateUpdate samples a velocity while the drag lasts and, once it ends, uses it for
 * gliding or for springing back to the edge. Position changes from drags, code and motion all pass
 * through SetContentAnchoredPosition, which holds locked axes still and notifies listeners.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"

namespace platform::ui {

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Compresses a pull past the edge so that it approaches viewSize without reaching it: 100 over in
// a view of 200 becomes about 43. The sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring step, where e approximates exp(-x). The caller must keep velocity
// between frames, since it is both read and updated here.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step passed the target, or when it started there; it then lands exactly on the
    // target with zero velocity, so the spring does not oscillate.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (auto* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return {};
    Rect r = c->rect();
    Placement2D m = c->LocalToScreen();
    // The corners go through screen space because content and view may have different parents and
    // scales.
    Vector2 a = v->ScreenToLocal(m.Apply({r.x, r.y}));
    Vector2 b = v->ScreenToLocal(m.Apply({r.x + r.width, r.y + r.height}));
    Bounds out{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = (At(view.max, axis) - At(view.min, axis)) - (At(out.max, axis) - At(out.min, axis));
        // Content smaller than the view is treated as filling it, growing away from its pivot.
        // With a view of 300, content of 100 and pivot 0, the minimum stays and the maximum moves
        // by 200, so the limits hold the pivot side in place.
        if (excess > 0) {
            At(out.min, axis) -= excess * At(c->pivot, axis);
            At(out.max, axis) += excess * (1 - At(c->pivot, axis));
        }
    }
    return out;
}

// Returns the correction that closes a gap between content and view after moving by delta. With a
// view of 0 to 100 and content of 10 to 210, the x or y offset is -10. Locked axes give 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds(), c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float lo = At(c.min, axis) + At(delta, axis), hi = At(c.max, axis) + At(delta, axis);
        float minOffset = At(view.min, axis) - lo;
        float maxOffset = At(view.max, axis) - hi;
        if (minOffset < -0.001f) At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f) At(offset, axis) = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    // An unchanged position returns early, so listeners are not called on frames without movement.
    if (p == c->anchoredPosition) return;
    c->anchoredPosition = p;
    onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() const {
    Vector2 out{};
    if (!content) return out;
    Bounds view = ViewBounds(), c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (At(c.max, axis) - At(c.min, axis)) - (At(view.max, axis) - At(view.min, axis));
        // With nothing hidden there is no fraction to compute, so the answer is just one end or
        // the other.
        if (hidden <= 0.001f) At(out, axis) = At(view.min, axis) > At(c.min, axis) + 0.001f ? 1.0f : 0.0f;
        else At(out, axis) = (At(view.min, axis) - At(c.min, axis)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPositionAxis(v.x, 0);
    SetNormalizedPositionAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds view = ViewBounds(), cb = ContentBounds();
    float hidden = (At(cb.max, axis) - At(cb.min, axis)) - (At(view.max, axis) - At(view.min, axis));
    float contentMin = At(view.min, axis) - value * hidden;
    // The other axis keeps its current value, so lifting both locks below moves only the requested
    // one.
    Vector2 p = c->anchoredPosition;
    float target = At(p, axis) + contentMin - At(cb.min, axis);
    if (std::fabs(At(p, axis) - target) > 0.01f) {
        At(p, axis) = target;
        // Leftover velocity would carry the content away from the position just set.
        At(velocity_, axis) = 0;
        bool h = horizontal, vv = vertical;
        // Code may move an axis the user cannot drag.
        horizontal = vertical = true;
        SetContentAnchoredPosition(p);
        horizontal = h;
        vertical = vv;
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* v = viewRect();
    if (!isActiveAndEnabled() || !v || !content) return;
    // Measured from the press point, so pointer travel since the press counts in the first OnDrag.
    pointerStart_ = v->ScreenToLocal(data.pressPosition);
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!dragging_ || !isActiveAndEnabled() || !v || !c) return;
    Vector2 local = v->ScreenToLocal(data.position);
    // Computed from the drag's start rather than by increments, so limits applied on earlier moves
    // do not accumulate.
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(position - c->anchoredPosition);
    position = position + offset;
    // The offset has already put the content at the edge; this gives back part of the pull.
    // Dragged 100 too far in a view of 200, it rests about 43 past the edge.
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (At(offset, axis) != 0)
                At(position, axis) -= RubberDelta(At(offset, axis), At(view.max, axis) - At(view.min, axis));
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    // Enabling the component again must not resume an old drag or glide.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& vel = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                At(position, axis) = SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), vel, elasticity, dt);
                if (std::fabs(vel) < 1) vel = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame length: a rate of
                // 0.25 over two steps of 0.5 s halves the speed twice.
                vel *= std::pow(decelerationRate, dt);
                // Decay alone would never reach zero, so slow motion is cut off here.
                if (std::fabs(vel) < 1) vel = 0;
                At(position, axis) += vel * dt;
            } else {
                vel = 0;
            }
        }
        // Limits the glide at the edge, using the move proposed for this frame.
        if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - c->anchoredPosition);
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = c->anchoredPosition;
        Vector2 v{(now.x - prevPosition_.x) / dt, (now.y - prevPosition_.y) / dt};
        // Blending smooths uneven pointer movement: a 0.02 s frame takes 20% of the new reading,
        // and frames of 0.1 s or longer take all of it.
        float k = std::min(dt * 10, 1.0f);
        velocity_ = velocity_ + (v - velocity_) * k;
    }
    // Stored last and also outside drags, so the next velocity sample covers one frame's movement
    // only.
    prevPosition_ = c->anchoredPosition;
}

}  // namespace platform::ui

#pragma once
// A scroll view: dragging moves `content` (its anchoredPosition) inside the view (`viewport`, else the
// scroll view's own rect), along the enabled axes; the content follows the pointer from where it was
// pressed, so the drag threshold is not lost.
//   Unrestricted: the content goes wherever it is dragged.
//   Clamped:      the content never leaves the view's bounds.
//   Elastic:      it may be pulled past the bounds while dragged and returns within `elasticity` seconds.
// With `inertia`, a released drag keeps moving and slows by `decelerationRate` per second. Movement after a
// drag runs in LateUpdate. Content smaller than the view counts as the view's size, expanded about the
// content's pivot. onValueChanged gets the normalized position after every move.
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    ValueEvent<Vector2> onValueChanged;

    // 0..1 per axis: (0, 0) shows the content's bottom-left, (1, 1) its top-right.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }
    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = {}; }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;

    struct Bounds {
        Vector2 min, max;
    };
    // The view's and the content's bounds in the view's rect space.
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;

private:
    RectTransform* viewRect() const;
    void SetNormalizedPositionAxis(float value, int axis);
    void SetContentAnchoredPosition(Vector2 p);
    // How far the content must move (after moving by `delta`) to be back within the bounds.
    Vector2 CalculateOffset(Vector2 delta) const;

    bool dragging_ = false;
    Vector2 pointerStart_{};
    Vector2 contentStart_{};
    Vector2 velocity_{};
    Vector2 prevPosition_{};
};

}  // namespace platform::ui

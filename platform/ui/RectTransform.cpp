/*
 * Works out rects, positions and scale factors on demand from anchors, pivots and the Transform
 * tree. Nothing is cached: a size or placement query climbs from rect to parent rect until it
 * reaches a root canvas or runs out of parents. At a root canvas the size and scale come from the
 * screen, through the canvas's scaler when one is enabled.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/App.h"

namespace platform::ui {

static float Comp(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
static void SetComp(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Ancestors without a RectTransform are skipped, so the local scale of such an object never enters
// LocalToScreen.
RectTransform* RectTransform::parentRectTransform() const {
    Transform* t = transform();
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (auto* r = p->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

// A nested canvas gives null here and is therefore placed by its anchors like an ordinary rect.
static const Canvas* RootCanvasOn(const RectTransform& r) {
    auto* c = r.GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (const Canvas* c = RootCanvasOn(*this)) {
        size = c->CanvasSize();
    } else {
        Rect p = parentRect();
        // With a parent 800 wide, anchors 0 to 1 and sizeDelta.x -20, the width is 780. Nothing
        // clamps the result, so it can go negative.
        size = {p.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, p.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::parentRect() const {
    if (auto* p = parentRectTransform()) return p->rect();
    // With a zero parent rect the anchors have no effect: the size is sizeDelta and the pivot sits
    // at anchoredPosition.
    return {};
}

Vector2 RectTransform::localPivotPosition() const {
    Rect p = parentRect();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float origin = axis == 0 ? p.x : p.y;
        float extent = axis == 0 ? p.width : p.height;
        float lo = origin + extent * Comp(anchorMin, axis);
        float hi = origin + extent * Comp(anchorMax, axis);
        // For a parent spanning -400 to 400, both anchors at 0 and anchoredPosition.x 30 put the
        // pivot at -370.
        SetComp(out, axis, lo + (hi - lo) * Comp(pivot, axis) + Comp(anchoredPosition, axis));
    }
    return out;
}

Placement2D RectTransform::LocalToScreen() const {
    if (const Canvas* c = RootCanvasOn(*this)) {
        float s = c->EffectiveScaleFactor();
        return {{App::screenWidth() * pivot.x, App::screenHeight() * pivot.y}, {s, s}};
    }
    // Without a parent rect this stays the identity, so the rect's units are taken as pixels from
    // the screen's corner.
    Placement2D parent;
    if (auto* p = parentRectTransform()) parent = p->LocalToScreen();
    Vector2 at = parent.Apply(localPivotPosition());
    Vector3 ls = transform() ? transform()->localScale() : Vector3::one();
    return {at, {parent.scale.x * ls.x, parent.scale.y * ls.y}};
}

Rect RectTransform::ScreenRect() const {
    Placement2D m = LocalToScreen();
    Rect r = rect();
    Vector2 a = m.Apply({r.x, r.y});
    Vector2 b = m.Apply({r.x + r.width, r.y + r.height});
    // A negative scale swaps the two corners, hence the minimum and the absolute difference.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect p = parentRect();
    float parentSize = axis == 0 ? p.width : p.height;
    // For a parent 800 wide and anchors 0.25 to 0.75, a requested 500 stores 500 - 400 = 100.
    SetComp(sizeDelta, axis, size - parentSize * (Comp(anchorMax, axis) - Comp(anchorMin, axis)));
}

void RectTransform::SetPointAnchorKeepingPlace(Vector2 anchor) {
    // All three values are read before the anchors change, because rect() and localPivotPosition()
    // depend on them.
    Rect r = rect();
    Vector2 at = localPivotPosition();
    Rect p = parentRect();
    anchorMin = anchorMax = anchor;
    sizeDelta = {r.width, r.height};
    anchoredPosition = {at.x - (p.x + p.width * anchor.x), at.y - (p.y + p.height * anchor.y)};
}

bool Canvas::isRootCanvas() const {
    Transform* t = transform();
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::EffectiveScaleFactor() const {
    float s = scaleFactor;
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        s = scaler->ComputeScaleFactor(App::screenWidth(), App::screenHeight());
    // Callers divide by this factor, so it must stay above zero.
    return s > 0 ? s : 1;
}

Vector2 Canvas::CanvasSize() const {
    float s = EffectiveScaleFactor();
    return {App::screenWidth() / s, App::screenHeight() / s};
}

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize:
        return 1;
    case ScaleMode::ScaleWithScreenSize:
        break;
    }
    // The floor of 1 keeps both ratios positive and their logarithms finite.
    float w = static_cast<float>(std::max(screenWidth, 1));
    float h = static_cast<float>(std::max(screenHeight, 1));
    float rx = referenceResolution.x > 0 ? w / referenceResolution.x : 1;
    float ry = referenceResolution.y > 0 ? h / referenceResolution.y : 1;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        // For a 1600x600 screen and an 800x600 reference the ratios are 2 and 1: Expand takes 1
        // (canvas 1600x600), Shrink takes 2 (canvas 800x300).
        return std::min(rx, ry);
    case ScreenMatchMode::Shrink:
        return std::max(rx, ry);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Interpolating in log space keeps a match of 0.5 symmetric between doubling and halving.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logW = std::log2(rx), logH = std::log2(ry);
    // Ratios 2 and 1 with a match of 0.5 give 2^0.5, about 1.41.
    return std::pow(2.0f, logW + (logH - logW) * m);
}

}  // namespace platform::ui

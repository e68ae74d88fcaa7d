#pragma once
// UI placement: a rectangle component beside the object's Transform, the canvas that roots a UI tree on the
// screen, and the scaler that sizes that canvas from a reference resolution.
//
// Spaces: a rect's own space has its origin at the pivot; `rect()` is the rectangle in that space. A child's
// pivot sits in its parent's rect space at `localPivotPosition()`:
//   anchor box = parent rect between anchorMin and anchorMax; size = box size + sizeDelta;
//   pivot      = box corner + box size * pivot + anchoredPosition.
// A root canvas (a Canvas with no Canvas above it) covers the screen: its rect is the screen size divided by
// the scale factor, centred on its pivot. Screen positions are pixels with (0, 0) at the bottom-left corner.
// The Transform's local scale (x, y) scales a rect about its pivot; its local turn about z turns the drawn
// graphic about its pivot (hit tests and children ignore it).
#include <vector>

#include "platform/Object.h"

namespace platform {
class Camera;
}

namespace platform::ui {

// A mapping from one rect's space to screen pixels: scale, then offset.
struct Placement2D {
    Vector2 offset{};
    Vector2 scale{1, 1};
    Vector2 Apply(Vector2 p) const { return {offset.x + p.x * scale.x, offset.y + p.y * scale.y}; }
    // Screen point back into the rect's space; a zero scale maps everything to the pivot.
    Vector2 Inverse(Vector2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0, scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
    }
};

inline bool Contains(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // The rectangle in this rect's own space (x, y: lower-left corner relative to the pivot).
    Rect rect() const;
    // The parent's rect in its own space; a zero rect when there is no parent rect.
    Rect parentRect() const;
    // Where the pivot sits in the parent's rect space.
    Vector2 localPivotPosition() const;
    // The nearest rect above this one, or null.
    RectTransform* parentRectTransform() const;
    // The root canvas that holds this rect (this rect's own when it is one), or null.
    Canvas* rootCanvas() const;

    Placement2D LocalToScreen() const;
    // The rect in screen pixels.
    Rect ScreenRect() const;
    Vector2 ScreenToLocal(Vector2 screen) const { return LocalToScreen().Inverse(screen); }

    // Sets the size along axis 0 (x) or 1 (y) keeping the anchors: sizeDelta absorbs the difference.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Places the rect at a point anchor (anchorMin = anchorMax = `anchor`) keeping its current size and
    // its place on screen.
    void SetPointAnchorKeepingPlace(Vector2 anchor);
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // Set by code for a canvas without a scaler; a scaler overrides it.
    float scaleFactor = 1;
    // ScreenSpaceCamera: the camera that draws this canvas into its target (none, or destroyed: drawn like an
    // overlay). Scene data names it like any component reference.
    Ref<Camera> worldCamera;

    bool isRootCanvas() const;
    // The factor that maps canvas units to screen pixels (the scaler's when there is one).
    float EffectiveScaleFactor() const;
    // The canvas size in canvas units: the screen divided by the scale factor.
    Vector2 CanvasSize() const;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                    // ConstantPixelSize
    Vector2 referenceResolution{800, 600};    // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;             // 0: match width, 1: match height (log-interpolated between)
    float referencePixelsPerUnit = 100;

    // The factor for a screen of this size. A zero or negative reference side counts as the screen's.
    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace platform::ui

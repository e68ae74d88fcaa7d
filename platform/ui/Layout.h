#pragma once
// Layout groups, size fitters and layout elements.
//
// Layout runs once a frame, before rendering, over every active layout group and size fitter (and at once
// through LayoutRebuilder): sizes of fitters first from the bottom up, then groups place their children
// from the top down. A group places its active children (those without LayoutElement.ignoreLayout) in
// sibling order; it gives each a point anchor at the group's top-left corner (anchorMin = anchorMax = (0, 1))
// and sets its anchoredPosition (and, along axes it controls, its size).
//
// Sizes a group reads from a child along an axis: min, preferred and flexible. Along an axis whose size
// the group does not control, all of them are the child's current size (flexible 0). Along a controlled
// axis: a LayoutElement's value where set (>= 0), else a nested group's own totals, else the graphic's
// preferred size (an image's sprite size), else 0; childForceExpand makes flexible at least 1.
// Horizontal/vertical groups: along the main axis children get min sizes, growing towards preferred as
// room allows, then the surplus shared by flexible weight; without flexible children the block is aligned
// by childAlignment. Across, each child gets the inner size (clamped to its min..preferred unless it is
// flexible) and is aligned within it.
#include <vector>

#include "platform/Object.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

struct AxisSizes {
    float min = 0, preferred = 0, flexible = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // This group's totals along an axis (0 x, 1 y), padding included, from its children as they are now.
    virtual AxisSizes CalculateAlongAxis(int axis) const = 0;
    // Places the children along both axes.
    virtual void SetLayout() = 0;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // The children this group places, in sibling order.
    std::vector<RectTransform*> rectChildren() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    // Point-anchors the child at the group's top-left and places it; size < 0 keeps its size.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = true, childControlHeight = true;
    bool reverseArrangement = false;

    AxisSizes CalculateAlongAxis(int axis) const override;
    void SetLayout() override;

protected:
    virtual bool isVertical() const = 0;
    void SetChildrenAlongAxis(int axis) const;
    AxisSizes ChildSizes(RectTransform* child, int axis, bool control, bool forceExpand) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
protected:
    bool isVertical() const override { return true; }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size, filled along startAxis from startCorner; columns (or rows) from the constraint, or as
// many as fit the width (height) when flexible.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    AxisSizes CalculateAlongAxis(int axis) const override;
    void SetLayout() override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rect to the min or preferred size of the layout group (or element) on its object.
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayout();
    void OnEnable() override;
    void OnDisable() override;
};

// Sizes read from any rect as a layout parent would (see the header comment).
AxisSizes LayoutSizesOf(const RectTransform* rect, int axis);

class LayoutRebuilder {
public:
    // Lays out the subtree of `root` now (fitters bottom-up, then groups top-down).
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    // Lays out every active group and fitter (the per-frame pass).
    static void RebuildAll();
};

}  // namespace platform::ui

namespace platform {
// Scene data writes padding as [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}.
template <>
struct FieldCodec<ui::RectOffset> {
    static void Read(ui::RectOffset& v, const Json& j, LoadContext&) {
        auto num = [](const Json& x, int def) { return x.is_number() ? static_cast<int>(x.get<double>()) : def; };
        if (j.is_array()) {
            v = {j.size() > 0 ? num(j[0], 0) : 0, j.size() > 1 ? num(j[1], 0) : 0, j.size() > 2 ? num(j[2], 0) : 0,
                 j.size() > 3 ? num(j[3], 0) : 0};
        } else if (j.is_object()) {
            v = {num(j.value("left", Json()), 0), num(j.value("right", Json()), 0), num(j.value("top", Json()), 0),
                 num(j.value("bottom", Json()), 0)};
        }
    }
    static Json Write(const ui::RectOffset& v) { return Json::array({v.left, v.right, v.top, v.bottom}); }
    static void Copy(const ui::RectOffset& src, ui::RectOffset& dst, const CloneContext&) { dst = src; }
};
}  // namespace platform

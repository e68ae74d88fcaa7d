/*
 * Computes and applies the sizes and positions of layout groups and content size fitters. Both
 * kinds enlist while enabled in one shared list, and a render-phase hook rebuilds everything on
 * it; a forced rebuild does the same at once for one subtree. LayoutSizesOf measures an object,
 * asking its group, which in turn measures its children, so sizes flow upwards. SetLayout then
 * writes rects downwards from the parent's current size. Axis 0 is width and axis 1 is height
 * throughout.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FrameHooks.h"

namespace platform::ui {

namespace {

float Comp(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetComp(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float SizeOf(const RectTransform* r, int axis) {
    Rect rc = r->rect();
    return axis == 0 ? rc.width : rc.height;
}

// The list holds weak pointers, so enlisting never keeps a component alive. The hook token tells
// whether this boot already has the render hook.
struct Controllers {
    std::vector<std::weak_ptr<Component>> list;
    std::weak_ptr<int> hook;
};
Controllers& C() {
    static Controllers c;
    return c;
}

void Enlist(Component* c) {
    auto& s = C();
    // A freshly added hook means a new boot, so entries left from the previous one are dropped
    // before the component is added.
    if (detail::EnsureFrameHook(s.hook, FramePhase::Render, [] { LayoutRebuilder::RebuildAll(); })) s.list.clear();
    std::weak_ptr<Component> w = c->weak_from_this();
    // Compares ownership instead of locking, so neither pointer has to be turned into a shared one
    // to find a duplicate.
    for (auto& e : s.list)
        if (!e.owner_before(w) && !w.owner_before(e)) return;
    s.list.push_back(w);
}

// Also sweeps out entries whose component no longer exists.
void Delist(Component* c) {
    auto& l = C().list;
    l.erase(std::remove_if(l.begin(), l.end(),
                           [&](const std::weak_ptr<Component>& w) {
                               auto s = w.lock();
                               return !s || s.get() == c;
                           }),
            l.end());
}

int Depth(const Component* c) {
    int d = 0;
    for (Transform* t = c->transform(); t; t = t->parent()) ++d;
    return d;
}

// A null root takes every enlisted component. The shared pointers in `alive` keep the components
// valid for the raw pointers sorted below, and the copy lets the shared list change while layouts
// run.
void Rebuild(const Transform* root) {
    std::vector<std::shared_ptr<Component>> alive;
    for (auto& w : C().list)
        if (auto s = w.lock())
            if (!s->IsDestroyed() && s->isActiveAndEnabled() && (!root || s->transform()->IsChildOf(root))) alive.push_back(s);
    std::vector<std::pair<int, ContentSizeFitter*>> fitters;
    std::vector<std::pair<int, LayoutGroup*>> groups;
    for (auto& c : alive) {
        if (auto* f = dynamic_cast<ContentSizeFitter*>(c.get())) fitters.emplace_back(Depth(f), f);
        else if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) groups.emplace_back(Depth(g), g);
    }
    // Fitters run deepest first, so an outer one measures inner sizes that are already fitted.
    // Groups run from the top down, so a nested group arranges its children within the size its
    // parent just gave it.
    std::stable_sort(fitters.begin(), fitters.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Two rounds: a group's placement can change the sizes a fitter above it reads.
    for (int round = 0; round < 2; ++round) {
        for (auto& entry : fitters) {
            ContentSizeFitter* f = entry.second;
            Engine::Guard("layout", [f] { f->SetLayout(); });
        }
        for (auto& entry : groups) {
            LayoutGroup* g = entry.second;
            Engine::Guard("layout", [g] { g->SetLayout(); });
        }
    }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (root) Rebuild(root->transform());
}

void LayoutRebuilder::RebuildAll() { Rebuild(nullptr); }

// Each value is taken from the LayoutElement if it is zero or more there, otherwise from the
// layout group, otherwise from the graphics (preferred size only). A negative element value
// therefore means "not set", while 0 is a real setting. With several enabled elements or groups on
// the object, the last one counts.
AxisSizes LayoutSizesOf(const RectTransform* rect, int axis) {
    AxisSizes s;
    if (!rect) return s;
    const LayoutElement* le = nullptr;
    for (auto* e : rect->gameObject()->GetComponents<LayoutElement>())
        if (e->enabled()) le = e;
    const LayoutGroup* group = nullptr;
    for (auto* g : rect->gameObject()->GetComponents<LayoutGroup>())
        if (g->enabled()) group = g;
    AxisSizes fromGroup;
    if (group) fromGroup = group->CalculateAlongAxis(axis);
    float graphicPreferred = 0;
    for (auto* g : rect->gameObject()->GetComponents<Graphic>())
        if (g->enabled()) graphicPreferred = std::max(graphicPreferred, Comp(g->PreferredSize(), axis));
    float leMin = le ? (axis == 0 ? le->minWidth : le->minHeight) : -1;
    float lePref = le ? (axis == 0 ? le->preferredWidth : le->preferredHeight) : -1;
    float leFlex = le ? (axis == 0 ? le->flexibleWidth : le->flexibleHeight) : -1;
    s.min = leMin >= 0 ? leMin : (group ? fromGroup.min : 0);
    s.preferred = lePref >= 0 ? lePref : (group ? fromGroup.preferred : graphicPreferred);
    s.flexible = leFlex >= 0 ? leFlex : (group ? fromGroup.flexible : 0);
    // Preferred never falls below the minimum: a minimum of 50 with a preferred size of 30 gives
    // 50 for both.
    s.preferred = std::max(s.min, s.preferred);
    return s;
}

// ---- LayoutGroup

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> out;
    Transform* t = transform();
    if (!t) return out;
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* g = t->GetChild(i)->gameObject();
        if (!g->activeInHierarchy()) continue;
        auto* r = g->GetComponent<RectTransform>();
        if (!r) continue;
        bool ignore = false;
        for (auto* e : g->GetComponents<LayoutElement>())
            if (e->enabled() && e->ignoreLayout) ignore = true;
        if (!ignore) out.push_back(r);
    }
    return out;
}

void LayoutGroup::OnEnable() { Enlist(this); }
void LayoutGroup::OnDisable() { Delist(this); }

// Splits the alignment into column and row, each as 0, 0.5 or 1. Value 5 gives 1 across (right)
// and 0.5 down (middle).
float LayoutGroup::AlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Where the content begins, measured from the left or top edge. With width 300, padding 10 on both
// sides and content 100, the surplus is 180, so centred content starts at 10 + 90 = 100. Content
// that is too large gives a negative surplus and, unless aligned to the start, moves out past the
// padding.
float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    auto* r = rectTransform();
    float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    float available = r ? SizeOf(r, axis) : 0;
    float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // The size must be read before the anchors move, because a stretched child's rect depends on
    // them.
    Rect cur = child->rect();
    child->anchorMin = child->anchorMax = {0, 1};
    child->sizeDelta = {cur.width, cur.height};
    // A negative size keeps the child's current one.
    if (size >= 0) SetComp(child->sizeDelta, axis, size);
    float s = Comp(child->sizeDelta, axis);
    float p = Comp(child->pivot, axis);
    // Positions count from the parent's top left corner and y grows upwards, hence the minus
    // signs. For pos 20, size 100 and pivot 0.5, x becomes 70 and y becomes -70.
    SetComp(child->anchoredPosition, axis, axis == 0 ? pos + s * p : -pos - s * (1 - p));
}

// ---- horizontal and vertical

AxisSizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool control, bool forceExpand) const {
    AxisSizes s;
    // A child whose size is not controlled reports its current size as both minimum and preferred
    // and does not stretch, even with force expand on.
    if (!control) {
        s.min = s.preferred = SizeOf(child, axis);
        return s;
    }
    s = LayoutSizesOf(child, axis);
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

AxisSizes HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis) const {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True when this axis is not the one the children are lined up on: width for a vertical group,
    // height for a horizontal one. Across, the largest child counts; along, the children add up.
    bool across = isVertical() != (axis == 1);
    AxisSizes total{pad, pad, 0};
    auto children = rectChildren();
    for (auto* c : children) {
        AxisSizes s = ChildSizes(c, axis, control, expand);
        if (across) {
            total.min = std::max(s.min + pad, total.min);
            total.preferred = std::max(s.preferred + pad, total.preferred);
            total.flexible = std::max(s.flexible, total.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
    }
    // Each child added one spacing, but gaps lie only between children. Three children of 50 with
    // spacing 10 and total padding 20 give 20 + 180 - 10 = 190.
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) const {
    auto* self = rectTransform();
    if (!self) return;
    float size = SizeOf(self, axis);
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = AlignmentOnAxis(axis);
    bool across = isVertical() != (axis == 1);
    auto children = rectChildren();
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    if (across) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (auto* c : children) {
            AxisSizes s = ChildSizes(c, axis, control, expand);
            float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            float start = StartOffset(axis, required);
            if (control) SetChildAlongAxis(c, axis, start, required);
            else SetChildAlongAxis(c, axis, start + (required - SizeOf(c, axis)) * alignment);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    AxisSizes total = CalculateAlongAxis(axis);
    float flexMultiplier = 0;
    // Space beyond the preferred total goes to flexible children by weight, or shifts the whole
    // row by the alignment if none is flexible. In 300 units, children preferring 50 and 100 with
    // weight 1 each share 150 and become 125 and 175.
    float surplus = size - total.preferred;
    if (surplus > 0) {
        if (total.flexible == 0) pos = StartOffset(axis, total.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else flexMultiplier = surplus / total.flexible;
    }
    float lerp = 0;
    // Between minimum and preferred, all children grow by the same fraction: totals of 100 and 200
    // in a space of 150 give 0.5. The check above it avoids dividing by zero.
    if (total.min != total.preferred) lerp = Clamp01((size - total.min) / (total.preferred - total.min));
    for (auto* c : children) {
        AxisSizes s = ChildSizes(c, axis, control, expand);
        float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMultiplier;
        if (control) SetChildAlongAxis(c, axis, pos, childSize);
        else SetChildAlongAxis(c, axis, pos + (childSize - SizeOf(c, axis)) * alignment);
        pos += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    // Width goes first because a nested grid may derive its row count, and so its height, from its
    // width.
    SetChildrenAlongAxis(0);
    SetChildrenAlongAxis(1);
}

// ---- grid

static int CeilCount(float v) { return static_cast<int>(std::ceil(v - 0.001f)); }

static int FitCount(float room, float cell, float gap) {
    if (cell + gap <= 0) return 1 << 30;
    // The last cell needs no gap after it, so one gap is added to the room: 320 with cells of 100
    // and gaps of 10 gives 330 / 110 = 3. At least one cell is counted even if none fits.
    return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
}

AxisSizes GridLayoutGroup::CalculateAlongAxis(int axis) const {
    int n = static_cast<int>(rectChildren().size());
    int count = std::max(constraintCount, 1);
    AxisSizes s;
    if (axis == 0) {
        int minCols = 1, prefCols = 1;
        if (constraint == GridConstraint::FixedColumnCount) minCols = prefCols = count;
        else if (constraint == GridConstraint::FixedRowCount) minCols = prefCols = CeilCount(n / static_cast<float>(count));
        else prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        // An empty grid shrinks to its padding, except along an axis with a fixed count, which
        // still reserves its cells.
        if (n == 0 && constraint != GridConstraint::FixedColumnCount) minCols = prefCols = 0;
        auto width = [&](int cols) { return padding.horizontal() + (cols > 0 ? (cellSize.x + spacing.x) * cols - spacing.x : 0); };
        s.min = width(minCols);
        s.preferred = width(std::max(minCols, prefCols));
    } else {
        int rows = 1;
        if (constraint == GridConstraint::FixedColumnCount) rows = CeilCount(n / static_cast<float>(count));
        else if (constraint == GridConstraint::FixedRowCount) rows = count;
        else {
            // The row count follows from how many columns fit the current width, so this height is
            // right only once the width is set.
            auto* r = rectTransform();
            float width = r ? SizeOf(r, 0) : 0;
            int cols = FitCount(width - padding.horizontal(), cellSize.x, spacing.x);
            rows = CeilCount(n / static_cast<float>(cols));
        }
        if (n == 0 && constraint != GridConstraint::FixedRowCount) rows = 0;
        s.min = s.preferred = padding.vertical() + (rows > 0 ? (cellSize.y + spacing.y) * rows - spacing.y : 0);
    }
    return s;
}

void GridLayoutGroup::SetLayout() {
    auto* self = rectTransform();
    if (!self) return;
    auto children = rectChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    float width = SizeOf(self, 0), height = SizeOf(self, 1);
    int count = std::max(constraintCount, 1);
    int cellsX = 1, cellsY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        cellsX = count;
        cellsY = CeilCount(n / static_cast<float>(cellsX));
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellsY = count;
        cellsX = CeilCount(n / static_cast<float>(cellsY));
    } else {
        cellsX = FitCount(width - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = FitCount(height - padding.vertical(), cellSize.y, spacing.y);
    }
    // The corner splits into two flags: 1 in cornerX fills from the right, 1 in cornerY from the
    // bottom.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    // perMain is where the fill wraps to the next line, and actualX and actualY are the cells the
    // block covers. With 2 children and room for 3 columns the block is 2 wide, so alignment
    // centres what is there and not an empty third column.
    int perMain, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, std::max(1, CeilCount(n / static_cast<float>(perMain))));
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, std::max(1, CeilCount(n / static_cast<float>(perMain))));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == GridAxis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the covered block: with 3 columns, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// ---- fitter

void ContentSizeFitter::SetLayout() {
    auto* r = GetComponent<RectTransform>();
    if (!r) return;
    // The width is applied before the height is measured, so a grid on this object counts its rows
    // at the new width.
    for (int axis = 0; axis < 2; ++axis) {
        FitMode fit = axis == 0 ? horizontalFit : verticalFit;
        if (fit == FitMode::Unconstrained) continue;
        AxisSizes s = LayoutSizesOf(r, axis);
        r->SetSizeWithCurrentAnchors(axis, fit == FitMode::MinSize ? s.min : s.preferred);
    }
}

void ContentSizeFitter::OnEnable() { Enlist(this); }
void ContentSizeFitter::OnDisable() { Delist(this); }

}  // namespace platform::ui

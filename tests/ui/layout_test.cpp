// Layout groups, layout elements and size fitters: where children end up.
#include "ui/UiFixture.h"

namespace uitest {
namespace {

// A child's box in its parent measured from the parent's top-left corner, y downwards.
struct Box {
    float left, top, width, height;
};

// The pivot position plus the rect's own offsets gives the child's edges in the parent's space,
// where y points up; the top is then taken down from the parent's upper edge. For a 50 x 20 child
// with its centred pivot at (-170, 35) in a centred 400 x 100 parent, left is -170 - 25 + 200 = 5
// and top is 50 - (35 - 10 + 20) = 5.
Box BoxInParent(const RectTransform* r) {
    Rect p = r->parentRect();
    Vector2 at = r->localPivotPosition();
    Rect own = r->rect();
    return {at.x + own.x - p.x, (p.y + p.height) - (at.y + own.y + own.height), own.width, own.height};
}

// The tables fill this by position, so field order matters: {{9, 20}, true, 50, 150} is size,
// active flag, minimum and preferred width. A width of -1 means unset, while 0 or more counts as
// set.
struct ChildSetup {
    Vector2 size;
    bool active = true;
    float minW = -1, prefW = -1, flexW = -1;
};

struct LayoutCase {
    const char* name;
    std::function<void(GameObject* panel)> configure;  // adds and sets the group
    Vector2 panelSize;
    std::vector<ChildSetup> children;
    std::vector<Box> expected;  // active children only, in sibling order
};

class Layout : public UiTest {
protected:
    // Builds the canvas, the panel and the children first and runs configure last, so the group is
    // added to a panel that is already complete. The result holds active children only, which lets
    // the caller index it in step with LayoutCase::expected.
    std::vector<RectTransform*> Build(const LayoutCase& c) {
        GameObject* canvas = MakeCanvas();
        panel = MakeRect("Panel", canvas, {0, 0}, c.panelSize);
        std::vector<RectTransform*> out;
        int i = 0;
        // Children start 7 units off the panel's centre, so one the group failed to place would
        // show: a 50 x 20 child in a 400 x 100 panel would read left 182, top 33.
        for (auto& setup : c.children) {
            // Appended, not "C" + text: g++ 12 at -O3 warns falsely (-Wrestrict) about that form.
            RectTransform* r = MakeRect(std::string("C").append(std::to_string(i++)), panel->gameObject(), {7, 7}, setup.size);
            // With no value set there is no LayoutElement at all. The third child of the
            // preferred-width case relies on this: nothing states a width for it, so it ends up 0
            // wide.
            if (setup.minW >= 0 || setup.prefW >= 0 || setup.flexW >= 0) {
                auto* le = r->gameObject()->AddComponent<LayoutElement>();
                le->minWidth = setup.minW;
                le->preferredWidth = setup.prefW;
                le->flexibleWidth = setup.flexW;
            }
            r->gameObject()->SetActive(setup.active);
            if (setup.active) out.push_back(r);
        }
        c.configure(panel->gameObject());
        return out;
    }
    // Replaced by each Build. Once a case has destroyed its canvas, this must not be used until
    // the next Build.
    RectTransform* panel = nullptr;
};

// The caller has to name G, because a lambda taking auto& gives the compiler nothing to deduce it
// from.
template <class G>
std::function<void(GameObject*)> Group(std::function<void(G&)> set) {
    // Captures set by value, since the returned function runs after this call's parameter is gone.
    return [set](GameObject* g) { set(*g->AddComponent<G>()); };
}

// With all four flags off the group only positions children, and they keep the size from
// ChildSetup. Cases that skip this call depend on the flags being on by default, as the
// equal-shares case does.
void Uncontrolled(HorizontalOrVerticalLayoutGroup& g) {
    g.childControlWidth = g.childControlHeight = false;
    g.childForceExpandWidth = g.childForceExpandHeight = false;
}

TEST_F(Layout, GroupsPlaceChildrenInOrder) {
    const float third = (400 - 20) / 3.0f;
    // Padding reads left, right, top, bottom. The centred block is 50 + 10 + 80 + 10 + 30 = 180
    // wide, so it starts at (400 - 180) / 2 = 110. With too little room, minimums total 150 and
    // preferred widths 450; 300 lies halfway, so each child gets 50 + 0.5 * 100 = 100. The
    // flexible surplus of 200 splits 1 to 3, giving 100 + 50 and 100 + 150. Three grid columns
    // need 320 of the 330 units; a fourth would need 430.
    const LayoutCase cases[] = {
        {"horizontal, sizes kept, padding and spacing",
         Group<HorizontalLayoutGroup>([](auto& g) { Uncontrolled(g); g.spacing = 10; g.padding = {5, 5, 5, 5}; }), {400, 100},
         {{{50, 20}}, {{80, 40}}, {{30, 30}}},
         {{5, 5, 50, 20}, {65, 5, 80, 40}, {155, 5, 30, 30}}},
        {"inactive children are skipped and leave no gap",
         Group<HorizontalLayoutGroup>([](auto& g) { Uncontrolled(g); g.spacing = 10; g.padding = {5, 5, 5, 5}; }), {400, 100},
         {{{50, 20}}, {{80, 40}, false}, {{30, 30}}},
         {{5, 5, 50, 20}, {65, 5, 30, 30}}},
        {"middle-centre alignment of the block",
         Group<HorizontalLayoutGroup>([](auto& g) { Uncontrolled(g); g.spacing = 10; g.childAlignment = TextAnchor::MiddleCenter; }),
         {400, 100}, {{{50, 20}}, {{80, 40}}, {{30, 30}}},
         {{110, 40, 50, 20}, {170, 30, 80, 40}, {260, 35, 30, 30}}},
        {"controlled and expanded: equal shares, full height",
         Group<HorizontalLayoutGroup>([](auto& g) { g.spacing = 10; }), {400, 100},
         {{{50, 20}}, {{80, 40}}, {{30, 30}}},
         {{0, 0, third, 100}, {third + 10, 0, third, 100}, {2 * third + 20, 0, third, 100}}},
        {"controlled, not expanded: preferred widths of layout elements",
         Group<HorizontalLayoutGroup>([](auto& g) { g.spacing = 10; g.childForceExpandWidth = false; g.childControlHeight = false; }),
         {400, 100}, {{{9, 20}, true, -1, 100}, {{9, 20}, true, -1, 50}, {{9, 20}}},
         {{0, 0, 100, 20}, {110, 0, 50, 20}, {170, 0, 0, 20}}},
        {"too little room: sizes between min and preferred",
         Group<HorizontalLayoutGroup>([](auto& g) { g.childForceExpandWidth = false; g.childControlHeight = false; }), {300, 100},
         {{{9, 20}, true, 50, 150}, {{9, 20}, true, 50, 150}, {{9, 20}, true, 50, 150}},
         {{0, 0, 100, 20}, {100, 0, 100, 20}, {200, 0, 100, 20}}},
        {"surplus goes by flexible weight",
         Group<HorizontalLayoutGroup>([](auto& g) { g.childForceExpandWidth = false; g.childControlHeight = false; }), {400, 100},
         {{{9, 20}, true, -1, 100, 1}, {{9, 20}, true, -1, 100, 3}},
         {{0, 0, 150, 20}, {150, 0, 250, 20}}},
        {"vertical with top padding",
         Group<VerticalLayoutGroup>([](auto& g) { Uncontrolled(g); g.spacing = 5; g.padding = {0, 0, 10, 0}; }), {200, 300},
         {{{100, 30}}, {{60, 50}}},
         {{0, 10, 100, 30}, {0, 45, 60, 50}}},
        {"vertical, reversed",
         Group<VerticalLayoutGroup>([](auto& g) { Uncontrolled(g); g.spacing = 5; g.reverseArrangement = true; }), {200, 300},
         {{{100, 30}}, {{60, 50}}},
         {{0, 55, 100, 30}, {0, 0, 60, 50}}},
        {"vertical, upper-right: right-aligned across",
         Group<VerticalLayoutGroup>([](auto& g) { Uncontrolled(g); g.childAlignment = TextAnchor::UpperRight; }), {200, 300},
         {{{100, 30}}, {{60, 50}}},
         {{100, 0, 100, 30}, {140, 30, 60, 50}}},
        {"grid, as many columns as fit",
         Group<GridLayoutGroup>([](auto& g) { g.cellSize = {100, 50}; g.spacing = {10, 10}; }), {330, 400},
         {{{1, 1}}, {{1, 1}}, {{1, 1}}, {{1, 1}}, {{1, 1}}},
         {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 60, 100, 50}, {110, 60, 100, 50}}},
        {"grid, two fixed columns, inactive skipped",
         Group<GridLayoutGroup>([](auto& g) { g.cellSize = {100, 50}; g.constraint = GridConstraint::FixedColumnCount; g.constraintCount = 2; }),
         {330, 400}, {{{1, 1}}, {{1, 1}, false}, {{1, 1}}, {{1, 1}}},
         {{0, 0, 100, 50}, {100, 0, 100, 50}, {0, 50, 100, 50}}},
        {"grid from the upper-right corner",
         Group<GridLayoutGroup>([](auto& g) { g.cellSize = {100, 50}; g.startCorner = GridCorner::UpperRight; }), {300, 400},
         {{{1, 1}}, {{1, 1}}, {{1, 1}}, {{1, 1}}},
         {{200, 0, 100, 50}, {100, 0, 100, 50}, {0, 0, 100, 50}, {200, 50, 100, 50}}},
        {"grid filled by columns with two rows, centred",
         Group<GridLayoutGroup>([](auto& g) {
             g.cellSize = {100, 50};
             g.startAxis = GridAxis::Vertical;
             g.constraint = GridConstraint::FixedRowCount;
             g.constraintCount = 2;
             // Three cells in two rows occupy two columns, a 200 x 100 block. It is centred as a
             // whole in 300 x 200, so both offsets are 50, and the half-filled column counts in
             // full.
             g.childAlignment = TextAnchor::MiddleCenter;
         }),
         {300, 200}, {{{1, 1}}, {{1, 1}}, {{1, 1}}},
         {{50, 50, 100, 50}, {50, 100, 100, 50}, {150, 50, 100, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto children = Build(c);
        LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
        // Must stop the test on a mismatch, because the loop below indexes expected by child
        // number.
        ASSERT_EQ(children.size(), c.expected.size());
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            Box b = BoxInParent(children[i]);
            EXPECT_NEAR(b.left, c.expected[i].left, 1e-3f);
            EXPECT_NEAR(b.top, c.expected[i].top, 1e-3f);
            EXPECT_NEAR(b.width, c.expected[i].width, 1e-3f);
            EXPECT_NEAR(b.height, c.expected[i].height, 1e-3f);
            // The group also has to re-anchor each child to the panel's top-left corner, in place
            // of the centred anchors it was made with.
            EXPECT_EQ(children[i]->anchorMin, (Vector2{0, 1}));
        }
        DestroyImmediate(panel->transform()->root()->gameObject());
    }
}

TEST_F(Layout, FrameLoopLaysOutAndFitterSizesContentToItsChildren) {
    GameObject* canvas = MakeCanvas();
    RectTransform* content = MakeRect("Content", canvas, {0, 0}, {200, 10});
    auto* v = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    Uncontrolled(*v);
    v->spacing = 4;
    v->padding = {0, 0, 6, 10};
    auto* fit = content->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(MakeRect("Row" + std::to_string(i), content->gameObject(), {0, 0}, {200, 40}));
    // No rebuild is requested here: the frame step itself has to notice the new components and
    // rows.
    Engine::Step();
    EXPECT_FLOAT_EQ(content->rect().height, 6 + 3 * 40 + 2 * 4 + 10);
    EXPECT_FLOAT_EQ(BoxInParent(rows[2]).top, 6 + 2 * 44);
    // A hidden row frees its room in the next frame.
    rows[1]->gameObject()->SetActive(false);
    Engine::Step();
    EXPECT_FLOAT_EQ(content->rect().height, 6 + 2 * 40 + 4 + 10);
    EXPECT_FLOAT_EQ(BoxInParent(rows[2]).top, 6 + 44);
    // A disabled group stops laying out.
    v->SetEnabled(false);
    // A working group would now push the third row back from 50 to 6 + 2 * 44 = 94; with the group
    // disabled it has to stay put.
    rows[1]->gameObject()->SetActive(true);
    Engine::Step();
    EXPECT_FLOAT_EQ(BoxInParent(rows[2]).top, 6 + 44);
}

TEST_F(Layout, GridPreferredSizeFollowsItsConstraint) {
    struct Case {
        const char* name;
        GridConstraint constraint;
        int count;
        int children;
        float width, height;  // preferred, with cell 100 x 50, spacing 10, padding 5 all round
    };
    // Along an axis, n cells take n * (cell + spacing) - spacing, plus 10 of padding. Seven cells
    // in three columns make three rows, so the height is 10 + 3 * 60 - 10 = 180. With no cells the
    // constrained axis still counts its fixed number, while the other shrinks to the padding.
    const Case cases[] = {
        {"three fixed columns, seven cells", GridConstraint::FixedColumnCount, 3, 7, 10 + 3 * 110 - 10, 10 + 3 * 60 - 10},
        {"two fixed rows, five cells", GridConstraint::FixedRowCount, 2, 5, 10 + 3 * 110 - 10, 10 + 2 * 60 - 10},
        {"no cells: fixed columns keep their width", GridConstraint::FixedColumnCount, 3, 0, 10 + 3 * 110 - 10, 10},
        {"no cells: fixed rows keep their height", GridConstraint::FixedRowCount, 2, 0, 10, 10 + 2 * 60 - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* canvas = MakeCanvas();
        RectTransform* r = MakeRect("Grid", canvas, {0, 0}, {1, 1});
        auto* g = r->gameObject()->AddComponent<GridLayoutGroup>();
        g->cellSize = {100, 50};
        g->spacing = {10, 10};
        g->padding = {5, 5, 5, 5};
        g->constraint = c.constraint;
        g->constraintCount = c.count;
        for (int i = 0; i < c.children; ++i) MakeRect("c", r->gameObject(), {}, {1, 1});
        auto* fit = r->gameObject()->AddComponent<ContentSizeFitter>();
        fit->horizontalFit = fit->verticalFit = FitMode::PreferredSize;
        LayoutRebuilder::ForceRebuildLayoutImmediate(r);
        EXPECT_FLOAT_EQ(r->rect().width, c.width);
        EXPECT_FLOAT_EQ(r->rect().height, c.height);
        DestroyImmediate(canvas);
    }
}

TEST_F(Layout, SceneDataGroupFieldsIncludingPadding) {
    Json data = Json::parse(R"({"objects":[{"name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"}],
      "children":[{"name":"Row","components":[{"type":"RectTransform","fields":{"sizeDelta":[300,60]}},
         {"type":"HorizontalLayoutGroup","fields":{"padding":{"left":12,"top":3},"spacing":8,"childControlWidth":false,
           "childControlHeight":false,"childForceExpandWidth":false,"childForceExpandHeight":false}}],
        "children":[{"name":"A","components":[{"type":"RectTransform","fields":{"sizeDelta":[40,40]}}]},
                    {"name":"B","components":[{"type":"RectTransform","fields":{"sizeDelta":[40,40]}}]}]}]}]})");
    SceneData::Instantiate(data);
    Engine::Step();
    auto* b = GameObject::Find("Canvas/Row/B")->GetComponent<RectTransform>();
    Box box = BoxInParent(b);
    // Left padding, A's width and the spacing make 60; if the padding were not read from the data,
    // B would sit at 48.
    EXPECT_FLOAT_EQ(box.left, 12 + 40 + 8);
    EXPECT_FLOAT_EQ(box.top, 3);
}

}  // namespace
}  // namespace uitest

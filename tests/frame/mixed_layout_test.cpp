// The flow layout: wrapping into rows, the width-0 rule, skipped inactive children, its own height, and the
// grid width taken from the canvas.
#include <gtest/gtest.h>

#include <vector>

#include "frame/ComponentExtensions.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/Engine.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/EngineFixture.h"

using platform::GameObject;
using platform::Vector2;
using platform::ui::RectTransform;
using Tavimo::UI::MixedLayoutGroup;

namespace {

struct Item {
    float w, h;
    bool active = true;
};

// own and rects describe the group made last. MakeGroup refills both, so pointers taken from an
// earlier group must not be read after that group is destroyed.
class MixedLayoutTest : public EngineTest {
protected:
    // A group 300 wide, padding left 10 / right 50 / top 5 / bottom 7, spacing (4, 6).
    MixedLayoutGroup* MakeGroup(const std::vector<Item>& items) {
        GameObject* g = GameObject::Create("Group");
        own = g->AddComponent<RectTransform>();
        // No case expects a height of 999, so a layout that failed to write its height would be
        // noticed.
        own->sizeDelta = {300, 999};
        auto* group = g->AddComponent<MixedLayoutGroup>();
        // Set by hand after AddComponent, because a group with no canvas above it starts with a
        // grid width of 0.
        group->gridWidth = 300;
        group->padding = {10, 50, 5, 7};
        group->spacing = {4, 6};
        rects.clear();
        for (const Item& it : items) {
            GameObject* c = GameObject::Create("Cell", &g->transform());
            auto* r = c->AddComponent<RectTransform>();
            r->sizeDelta = {it.w, it.h};
            // A mark for "not placed": no expected cell position uses it, so a cell still at (-1,
            // -1) was skipped.
            r->anchoredPosition = {-1, -1};
            c->SetActive(it.active);
            rects.push_back(r);
        }
        return group;
    }
    RectTransform* own = nullptr;
    std::vector<RectTransform*> rects;
};

TEST_F(MixedLayoutTest, PlacesRowsAndSetsItsHeight) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::vector<Vector2> where;  // one per item; inactive ones keep (-1, -1)
        float height;
    };
    // Rows start at x 10 and y runs downwards as negative values. In the first case the second
    // cell sits at 10 + 100 + 4 = 114 and the third would end at 218 + 100 = 318, past 300, so it
    // wraps to 5 + 50 + 6 = 61. The limit is the full grid width: 114 + 186 = 300 still fits, and
    // the right padding of 50 is not taken off. Total height is the last row's top, plus its last
    // item's height, plus the bottom padding; with nothing placed it is 0, without padding.
    const Case cases[] = {
        {"third wraps: the row below starts under the last item plus spacing.y",
         {{100, 50}, {100, 50}, {100, 50}},
         {{10, -5}, {114, -5}, {10, -61}},
         61 + 50 + 7},
        {"an item exactly as wide as the room left stays on the row",
         {{100, 50}, {186, 50}},
         {{10, -5}, {114, -5}},
         5 + 50 + 7},
        {"an item of width 0 takes the whole grid width and sits alone on its row",
         {{100, 50}, {0, 30}, {100, 40}},
         {{10, -5}, {10, -61}, {10, -97}},
         97 + 40 + 7},
        {"inactive children are skipped and leave no gap",
         {{100, 50}, {100, 50, false}, {100, 50}},
         {{10, -5}, {-1, -1}, {114, -5}},
         5 + 50 + 7},
        {"an item wider than the grid wraps at the start of a row, moving down by spacing.y only",
         {{400, 20}},
         {{10, -11}},
         11 + 20 + 7},
        {"the row height is the last item's, not the tallest",
         {{100, 80}, {100, 20}, {100, 50}},
         {{10, -5}, {114, -5}, {10, -31}},
         31 + 50 + 7},
        {"no items: height 0", {}, {}, 0},
        {"only inactive items: height 0", {{100, 50, false}}, {{-1, -1}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MixedLayoutGroup* group = MakeGroup(k.items);
        // Lays out within the call, so the positions can be read without stepping a frame.
        group->LayOutNow();
        ASSERT_EQ(rects.size(), k.where.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_FLOAT_EQ(rects[i]->anchoredPosition.x, k.where[i].x) << i;
            EXPECT_FLOAT_EQ(rects[i]->anchoredPosition.y, k.where[i].y) << i;
        }
        EXPECT_FLOAT_EQ(own->rect().height, k.height);
        EXPECT_FLOAT_EQ(own->rect().width, 300) << "the width stays";
        // Removed at once, so that no group from an earlier case is left in the scene while the
        // next one is measured.
        platform::DestroyImmediate(group->gameObject());
    }
}

// UpdateLayout places nothing at once: the cells made this frame are laid out at a later frame end.
TEST_F(MixedLayoutTest, UpdateLayoutPlacesAfterTheFrameEnds) {
    MixedLayoutGroup* group = MakeGroup({{100, 50}, {100, 50}});
    group->UpdateLayout();
    EXPECT_FLOAT_EQ(rects[1]->anchoredPosition.x, -1);
    platform::Engine::StepFrames(3);
    EXPECT_FLOAT_EQ(rects[1]->anchoredPosition.x, 114);
    // One row: top padding 5, item 50, bottom padding 7.
    EXPECT_FLOAT_EQ(own->rect().height, 62);
}

TEST_F(MixedLayoutTest, GridWidthComesFromTheCanvasReferenceAndStandsInForEmptyWidths) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<platform::ui::Canvas>();
    // The reference resolution has to be in place before the group is added, because the test
    // reads gridWidth straight after AddComponent, with no frame in between. The width is the
    // reference x, 750, not the screen's.
    canvas->AddComponent<platform::ui::CanvasScaler>()->referenceResolution = {750, 1334};
    GameObject* g = GameObject::Create("Group", &canvas->transform());
    g->AddComponent<RectTransform>();
    auto* group = g->AddComponent<MixedLayoutGroup>();
    EXPECT_FLOAT_EQ(group->gridWidth, 750);

    auto* r = GameObject::Create("Cell")->AddComponent<RectTransform>();
    // Only a width above 0 is taken as it is. Zero, a negative width and a null rect all fall back
    // to the grid width.
    for (float w : {120.0f, 0.0f, -5.0f}) {
        r->sizeDelta = {w, 10};
        EXPECT_FLOAT_EQ(group->GetGameObjectWidth(r), w > 0 ? w : 750) << w;
    }
    EXPECT_FLOAT_EQ(group->GetGameObjectWidth(nullptr), 750);

    GameObject* noCanvas = GameObject::Create("Loose");
    EXPECT_FLOAT_EQ(noCanvas->AddComponent<MixedLayoutGroup>()->gridWidth, 0);
}

TEST_F(MixedLayoutTest, RectTransformOfAComponentOrNone) {
    GameObject* ui = GameObject::Create("Ui");
    auto* rect = ui->AddComponent<RectTransform>();
    auto* group = ui->AddComponent<MixedLayoutGroup>();
    EXPECT_EQ(ComponentExtensions::rectTransform(group), rect);
    GameObject* plain = GameObject::Create("Plain");
    // Neither a component whose object has no RectTransform nor a null component is an error: both
    // give null, so callers must check the result.
    EXPECT_EQ(ComponentExtensions::rectTransform(plain->AddComponent<MixedLayoutGroup>()), nullptr);
    EXPECT_EQ(ComponentExtensions::rectTransform(nullptr), nullptr);
}

}  // namespace

// Rect math: anchors, pivots, sizes, nesting and the canvas scaler.
#include "ui/UiFixture.h"

#include <cmath>

namespace uitest {
namespace {

struct RectCase {
    const char* name;
    // The tables fill these five by position, all of them as {x, y} pairs, so a swapped pair would
    // still compile.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect local;   // rect() in the child's own space
    Rect screen;  // on an 800 x 600 screen, parent panel 400 x 200 centred
};

class RectMath : public UiTest {};

// Size is the anchor span times the parent's size plus sizeDelta, and local rects start at minus
// pivot times size. For the insets case, 400 - 20 = 380 by 200 - 40 = 160 gives a local corner of
// (-190, -80); the pivot lies 5 right of the parent's centre at (405, 300), so the screen corner
// is (215, 220). For the anchor box, half the parent's width gives 200, and the pivot (0, 0) sits
// on the lower anchor at (300, 300).
TEST_F(RectMath, AnchorsPivotsAndSizesPlaceTheRectInItsParent) {
    // The parent panel spans screen x 200..600, y 200..400.
    const RectCase cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {350, 275, 100, 50}},
        {"offset from centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -10}, {100, 50}, {-50, -25, 100, 50}, {380, 265, 100, 50}},
        {"top-left anchor, top-left pivot", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {80, 40}, {0, -40, 80, 40}, {210, 340, 80, 40}},
        {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {60, 30}, {-60, 0, 60, 30}, {540, 200, 60, 30}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {200, 200, 400, 200}},
        {"stretch with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-20, -40}, {-190, -80, 380, 160}, {215, 220, 380, 160}},
        {"horizontal stretch, top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {-200, -30, 400, 30}, {200, 370, 400, 30}},
        {"anchor box inside the parent", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0}, {0, 0}, {0, 20}, {0, 0, 200, 20}, {300, 300, 200, 20}},
    };
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {400, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* r = MakeRect(c.name, panel->gameObject(), c.anchoredPosition, c.sizeDelta);
        // Anchors and pivot are changed after MakeRect has set position and size. The stored
        // numbers stay as they are and only their meaning changes, so the rects have to be worked
        // out from the current fields.
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        ExpectRect(r->rect(), c.local);
        ExpectRect(r->ScreenRect(), c.screen);
    }
}

TEST_F(RectMath, ScaleOfAParentScalesAboutItsPivotAndScreenPointsMapBack) {
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("Panel", canvas, {100, 0}, {200, 100});
    panel->transform()->SetLocalScale({2, 0.5f, 1});
    RectTransform* child = MakeRect("Child", panel->gameObject(), {10, 10}, {20, 20});
    // Panel pivot at screen (500, 300); child pivot at panel-local (10, 10) -> screen (520, 305).
    ExpectRect(panel->ScreenRect(), {300, 275, 400, 50});
    // The parent's scale applies to both offset and size: (10, 10) becomes (20, 5) from the
    // panel's pivot, and 20 x 20 becomes 40 x 10. The child's centre is then (520, 305), which
    // ScreenToLocal has to map back to its own origin.
    ExpectRect(child->ScreenRect(), {500, 300, 40, 10});
    Vector2 back = child->ScreenToLocal({520, 305});
    EXPECT_NEAR(back.x, 0, 1e-4f);
    EXPECT_NEAR(back.y, 0, 1e-4f);
}

TEST_F(RectMath, SetSizeWithCurrentAnchorsKeepsStretchAnchors) {
    GameObject* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {400, 200});
    RectTransform* r = MakeRect("R", panel->gameObject(), {0, 0}, {0, 0});
    r->anchorMin = {0, 0};
    r->anchorMax = {0.5f, 1};
    // The first argument picks the axis, 0 for x and 1 for y. The anchors already span 0.5 * 400 =
    // 200 by 200, so sizeDelta has to make up the difference: 150 - 200 = -50 and 50 - 200 = -150.
    r->SetSizeWithCurrentAnchors(0, 150);
    r->SetSizeWithCurrentAnchors(1, 50);
    EXPECT_FLOAT_EQ(r->rect().width, 150);
    EXPECT_FLOAT_EQ(r->rect().height, 50);
    EXPECT_FLOAT_EQ(r->sizeDelta.x, -50);
    EXPECT_FLOAT_EQ(r->sizeDelta.y, -150);
    EXPECT_EQ(r->anchorMax.x, 0.5f);
}

struct ScalerCase {
    const char* name;
    ScaleMode mode;
    ScreenMatchMode match;
    float matchWidthOrHeight;
    Vector2 reference;
    int screenW, screenH;
    float expected;
};

TEST_F(RectMath, CanvasScalerFactorAndCanvasSize) {
    // Matching width gives 1080 / 750 = 1.44. In the 1600 x 300 cases the two ratios are 4 and 1:
    // halfway gives sqrt(4 * 1) = 2, not the plain average of 2.5, while expand takes 1 and shrink
    // 4. A reference width of 0 is read as the screen's 1600, so the ratio becomes 1.
    const ScalerCase cases[] = {
        {"constant pixel size", ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {750, 1334}, 1080, 1920, 1.0f},
        {"match width", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {750, 1334}, 1080, 1920, 1.44f},
        {"match height", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {750, 1334}, 1080, 1920, 1920.0f / 1334},
        {"halfway is the geometric mean", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {400, 300}, 1600, 300,
         2.0f},
        {"expand takes the smaller", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {400, 300}, 1600, 300, 1.0f},
        {"shrink takes the larger", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {400, 300}, 1600, 300, 4.0f},
        {"zero reference side counts as the screen", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {0, 300},
         1600, 300, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App::SetScreenSize(c.screenW, c.screenH);
        GameObject* canvas = MakeCanvas(c.name);
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWidthOrHeight;
        scaler->referenceResolution = c.reference;
        Canvas* cv = canvas->GetComponent<Canvas>();
        // The tolerance has to stay this tight, because the width and height factors for 1080 x
        // 1920 differ by only about 0.0007.
        EXPECT_NEAR(cv->EffectiveScaleFactor(), c.expected, 1e-4f);
        Rect r = canvas->GetComponent<RectTransform>()->rect();
        EXPECT_NEAR(r.width, c.screenW / c.expected, 1e-2f);
        EXPECT_NEAR(r.height, c.screenH / c.expected, 1e-2f);
        // Whatever the factor, the canvas must cover the whole screen: its size in units is the
        // screen divided by the factor, and scaling multiplies it back.
        ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), {0, 0, static_cast<float>(c.screenW), static_cast<float>(c.screenH)},
                   1e-2f);
    }
}

TEST_F(RectMath, ScaledCanvasMapsReferenceUnitsToPixels) {
    App::SetScreenSize(1080, 1920);
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {750, 1334};
    // A 100-unit square at the top-left corner of the canvas is 144 pixels on this screen.
    RectTransform* r = MakeRect("Corner", canvas, {0, 0}, {100, 100});
    r->anchorMin = r->anchorMax = {0, 1};
    r->pivot = {0, 1};
    // No match value is set, so this also depends on the default following the width. Screen y
    // grows upwards, so the square's lower edge is at 1920 - 144.
    ExpectRect(r->ScreenRect(), {0, 1920 - 144, 144, 144}, 1e-2f);
}

TEST_F(RectMath, SceneDataBuildsRectsWithTheirFields) {
    Json data = Json::parse(R"({"objects":[{"name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"},
        {"type":"CanvasScaler","fields":{"uiScaleMode":"ScaleWithScreenSize","referenceResolution":[400,300]}}],
      "children":[{"name":"Bar","components":[{"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],
        "pivot":[0.5,1],"sizeDelta":[0,40],"anchoredPosition":[0,-10]}},{"type":"Image","fields":{"color":[1,0,0,0.5]}}]}]}]})");
    SceneData::Instantiate(data);
    GameObject* bar = GameObject::Find("Canvas/Bar");
    // Stops here on a missing object, because the lines below dereference it.
    ASSERT_NE(bar, nullptr);
    auto* r = bar->GetComponent<RectTransform>();
    ASSERT_NE(r, nullptr);
    // Canvas is 400 x 300 units at scale 2 on 800 x 600.
    ExpectRect(r->rect(), {-200, -40, 400, 40});
    // At scale 2 the 10-unit offset puts the bar's top 20 pixels below the screen's edge, and its
    // 40 units become 80 pixels, so its lower edge is at 500.
    ExpectRect(r->ScreenRect(), {0, 600 - 20 - 80, 800, 80});
    EXPECT_FLOAT_EQ(bar->GetComponent<Image>()->color.a, 0.5f);
}

}  // namespace
}  // namespace uitest

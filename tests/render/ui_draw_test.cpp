// The UI drawn over the 3D picture: images, raw images and texts of screen-space canvases.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/render/TextRasterizer.h"
#include "platform/render/UiDraws.h"
#include "platform/ui/Ui.h"
#include "RenderFixture.h"

namespace rendertest {
namespace {

using namespace platform::ui;

// Byte colours to compare with read-back pixels. Widgets take floats from 0 to 1, so an image of
// {0, 1, 0, 1} is expected to read as kGreen.
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

// Channels are compared one by one, alpha included: a difference of 3 in all four passes, a 4 in a
// single one fails. The slack is for rounding in blending and filtering.
bool Near(Rgba8 a, Rgba8 b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol && std::abs(a.a - b.a) <= tol;
}
std::string Str(Rgba8 c) { return fmt::format("({},{},{},{})", c.r, c.g, c.b, c.a); }

// A texture whose top half is `top` and bottom half `bottom` (rows top-down), or left/right halves.
std::shared_ptr<Texture2D> Halves(Rgba8 first, Rgba8 second, bool leftRight) {
    auto t = std::make_shared<Texture2D>(64, 64);
    // For an upper/lower split `first` fills rows 0 to 31 and `second` rows 32 to 63. The same
    // colour given twice makes a plain texture.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel(x, y, (leftRight ? x < 32 : y < 32) ? first : second);
    // With a repeating texture, filtering at an outer edge would blend in texels of the opposite
    // edge, which here can be the other colour.
    t->wrapMode = TextureWrapMode::Clamp;
    return t;
}

// Draws canvases on a 256 by 256 screen and checks the pixels read back. A test builds widgets
// with MakeCanvas and Place, shoots, and probes the shot with Px or ExpectBox. Canvas units and
// shot rows both count from the lower-left corner, so without a scaler a widget's rect serves
// directly as its pixel rect.
class UiDrawTest : public RenderTest {
protected:
    void SetUp() override {
        // The base fixture goes up first, because the camera is made inside it, and comes down
        // last.
        RenderTest::SetUp();
        ClearTextCache();
        cam = MakeCamera();
        cam->backgroundColor = {0, 0, 1, 1};  // blue behind the scene
    }
    void TearDown() override {
        // Dropped while the base fixture still stands, so that the next test starts without this
        // one's text.
        ClearTextCache();
        RenderTest::TearDown();
    }
    GameObject* MakeCanvas(int sortingOrder = 0, RenderMode mode = RenderMode::ScreenSpaceOverlay) {
        GameObject* g = GameObject::Create("Canvas");
        g->AddComponent<RectTransform>();
        auto* c = g->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        c->renderMode = mode;
        return g;
    }
    // A rect with its lower-left corner at (x, y) of the parent's rect, in canvas units.
    static GameObject* Place(GameObject* parent, float x, float y, float w, float h, const std::string& name = "W") {
        GameObject* g = GameObject::Create(name, &parent->transform());
        auto* r = g->AddComponent<RectTransform>();
        // With both anchors on the parent's lower-left corner and the pivot on the widget's own,
        // anchoredPosition is the offset between those corners and sizeDelta the full size.
        // Stretched anchors would add sizeDelta to the parent's size instead.
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 0};
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        return g;
    }
    // Without a sprite the image is a plain block of `c`; tests that want a texture set `sprite`
    // on the returned image.
    static Image* AddImage(GameObject* parent, Rect r, Color c) {
        auto* img = Place(parent, r.x, r.y, r.width, r.height, "Img")->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // The scene: a red quad filling the view (under the UI).
    std::vector<uint8_t> ShootScreen(bool withScene = true) {
        if (withScene) Graphics::DrawMesh(Item(Quad(100, 100), Mat("Unlit/Color", {1, 0, 0, 1})));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(cam->Render());
        // Empties the queue so that this shot's quad cannot show up in a later ShootScreen(false).
        Graphics::ClearQueuedDraws();
        std::vector<uint8_t> px;
        // Row 0 of the result is the bottom of the screen, matching the upward y of the canvas
        // rects.
        EXPECT_TRUE(RenderTexture::screen().ReadPixelsBottomUp(px));
        return px;
    }
    // 256 is the row length of a screen shot. Shots of smaller targets go through At with their
    // own width.
    Rgba8 Px(const std::vector<uint8_t>& px, int x, int y) const { return At(px, 256, x, y); }
    // Checks the corners of `r` (pixels) carry `inside` and the pixels just outside carry `outside`.
    // `inset` moves the inside checks away from edges where texture filtering blends in neighbouring texels.
    void ExpectBox(const std::vector<uint8_t>& px, Rect r, Rgba8 inside, Rgba8 outside, int inset = 0) {
        // x1 and y1 are the last covered pixels: {40, 60, 100, 50} gives x 40 to 139 and y 60 to
        // 109.
        const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width) - 1, y1 = int(r.y + r.height) - 1;
        // An inset of 3 on {100, 10, 40, 40} probes x 103 and 136, y 13 and 46.
        for (auto [x, y] : {std::pair{x0 + inset, y0 + inset}, {x1 - inset, y0 + inset}, {x0 + inset, y1 - inset}, {x1 - inset, y1 - inset}})
            EXPECT_TRUE(Near(Px(px, x, y), inside)) << "inside at " << x << "," << y << ": " << Str(Px(px, x, y));
        // One probe past each side, not moved by `inset`. The rect must leave a free pixel all
        // round: an x of 0 would probe column -1.
        for (auto [x, y] : {std::pair{x0 - 1, y0}, {x1 + 1, y0}, {x0, y0 - 1}, {x1, y1 + 1}})
            EXPECT_TRUE(Near(Px(px, x, y), outside)) << "outside at " << x << "," << y << ": " << Str(Px(px, x, y));
    }
    Camera* cam = nullptr;
};

TEST_F(UiDrawTest, ImageOfAColourCoversExactlyItsRectOverTheScene) {
    struct Case {
        float referenceSide;  // 0: no scaler
        Rect canvasRect;
        Rect screenRect;
    };
    for (const Case& c : {Case{0, {40, 60, 100, 50}, {40, 60, 100, 50}},
                          // A 128-unit reference on a 256-pixel screen doubles every rect.
                          Case{128, {10, 20, 30, 40}, {20, 40, 60, 80}}}) {
        GameObject* canvas = MakeCanvas();
        if (c.referenceSide > 0) {
            auto* scaler = canvas->AddComponent<CanvasScaler>();
            scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
            // The reference is square like the screen, so width and height give the same factor,
            // 256 / 128 = 2, however the scaler weighs the two.
            scaler->referenceResolution = {c.referenceSide, c.referenceSide};
        }
        AddImage(canvas, c.canvasRect, {0, 1, 0, 1});
        const auto px = ShootScreen();
        ExpectBox(px, c.screenRect, kGreen, kRed);
        // Removed at once, so that the next case's picture holds just its own canvas.
        DestroyImmediate(canvas);
    }
}

TEST_F(UiDrawTest, SpriteShowsItsAreaOfTheTextureTintedByTheColour) {
    GameObject* canvas = MakeCanvas();
    auto tex = Halves(kRed, kWhite, false);  // top red, bottom white
    Image* whole = AddImage(canvas, {10, 10, 40, 80}, {1, 1, 1, 1});
    whole->sprite = Sprite::Create(tex);
    // The sprite's rect counts texture pixels from the bottom: the lower half is the white one, tinted green.
    Image* part = AddImage(canvas, {100, 10, 40, 40}, {0, 1, 0, 1});
    // These are rows 32 to 63 of the top-down texture. White times green stays green; a rect
    // counted from the top would pick the red half, and red times green is black.
    part->sprite = Sprite::Create(tex, Rect{0, 0, 64, 32});
    const auto px = ShootScreen();
    // The image covers y 10 to 89, so the halves meet at y 50 and both probes lie 30 pixels away
    // from the blend.
    EXPECT_TRUE(Near(Px(px, 30, 80), kRed)) << Str(Px(px, 30, 80));     // upper part of the whole texture
    EXPECT_TRUE(Near(Px(px, 30, 20), kWhite)) << Str(Px(px, 30, 20));   // lower part
    // Bilinear filtering blends the red half in at the sprite's top edge, as it would on a phone.
    ExpectBox(px, {100, 10, 40, 40}, kGreen, kRed, 3);
}

TEST_F(UiDrawTest, RawImageShowsItsUvRect) {
    struct Case {
        Rect uv;
        Rgba8 left, right;
    };
    auto tex = Halves(kRed, kBlue, true);  // left red, right blue
    // The rect is in fractions of the texture: {0.5, 0, 0.5, 1} spreads the right half over the
    // whole widget, so both probes see blue.
    for (const Case& c : {Case{{0, 0, 1, 1}, kRed, kBlue}, Case{{0.5f, 0, 0.5f, 1}, kBlue, kBlue},
                          Case{{0, 0, 0.5f, 1}, kRed, kRed}}) {
        GameObject* canvas = MakeCanvas();
        auto* raw = Place(canvas, 50, 50, 100, 100)->AddComponent<RawImage>();
        raw->texture = tex;
        raw->uvRect = c.uv;
        // Shot without the red quad, so that red can come from the texture alone.
        const auto px = ShootScreen(false);
        // Half of the 64 texels over 100 pixels makes about 3 pixels a texel. Probing 5 pixels
        // inside the edges keeps clear of the blend where a half ends.
        EXPECT_TRUE(Near(Px(px, 55, 100), c.left)) << c.uv.x << " " << Str(Px(px, 55, 100));
        EXPECT_TRUE(Near(Px(px, 144, 100), c.right)) << c.uv.x << " " << Str(Px(px, 144, 100));
        EXPECT_TRUE(Near(Px(px, 45, 100), kBlue)) << "background";
        DestroyImmediate(canvas);
    }
}

TEST_F(UiDrawTest, HiddenWidgetsAreNotDrawn) {
    // Each entry gets the canvas and the image, since hiding may act at either level or on the
    // panel between them. Nothing is undone: every case builds a fresh canvas.
    const std::vector<std::pair<const char*, std::function<void(GameObject* canvas, Image* img)>>> cases = {
        {"inactive object", [](GameObject*, Image* img) { img->gameObject()->SetActive(false); }},
        {"inactive parent", [](GameObject* canvas, Image*) { canvas->transform().GetChild(0)->gameObject()->SetActive(false); }},
        {"disabled image", [](GameObject*, Image* img) { img->SetEnabled(false); }},
        {"disabled canvas", [](GameObject* canvas, Image*) { canvas->GetComponent<Canvas>()->SetEnabled(false); }},
        {"transparent group", [](GameObject* canvas, Image*) { canvas->AddComponent<CanvasGroup>()->alpha = 0; }},
        {"zero size", [](GameObject*, Image* img) { img->rectTransform()->sizeDelta = {0, 40}; }},
        {"empty fill", [](GameObject*, Image* img) {
             img->type = ImageType::Filled;
             img->fillMethod = FillMethod::Horizontal;
             img->SetFillAmount(0);
         }},
        {"world space canvas", [](GameObject* canvas, Image*) { canvas->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace; }},
    };
    for (const auto& [name, hide] : cases) {
        GameObject* canvas = MakeCanvas();
        // The parent that the "inactive parent" case finds as child 0. It spans the whole screen
        // from the corner, so the image's rect is still in screen pixels.
        GameObject* panel = Place(canvas, 0, 0, 256, 256, "Panel");
        Image* img = AddImage(panel, {60, 60, 40, 40}, {0, 1, 0, 1});
        auto px = ShootScreen();
        // Shows that the widget does reach the probed pixel, without which a red pixel after
        // hiding would prove nothing.
        ASSERT_TRUE(Near(Px(px, 80, 80), kGreen)) << name << ": shown before";
        hide(canvas, img);
        px = ShootScreen();
        // The scene's red has to come back; a widget drawn black or faintly would fail too.
        EXPECT_TRUE(Near(Px(px, 80, 80), kRed)) << name << ": " << Str(Px(px, 80, 80));
        DestroyImmediate(canvas);
    }
}

TEST_F(UiDrawTest, HorizontalFillCutsTheImageFromItsOrigin) {
    GameObject* canvas = MakeCanvas();
    Image* img = AddImage(canvas, {10, 10, 100, 50}, {0, 1, 0, 1});
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->SetFillAmount(0.25f);
    auto px = ShootScreen();
    // A quarter of 100 pixels leaves x 10 to 34 at full height.
    ExpectBox(px, {10, 10, 25, 50}, kGreen, kRed);
    img->fillOrigin = 1;
    px = ShootScreen();
    // Green under the first origin and now cut away: the remaining 25 pixels end at the right
    // edge, x 85 to 109.
    EXPECT_TRUE(Near(Px(px, 30, 20), kRed));
    ExpectBox(px, {85, 10, 25, 50}, kGreen, kRed);
}

TEST_F(UiDrawTest, SlicedImageKeepsItsCornersAndStretchesItsCentre) {
    // 32x32: an 8-pixel red frame around a green centre.
    auto tex = std::make_shared<Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, (x < 8 || y < 8 || x >= 24 || y >= 24) ? kRed : kGreen);
    tex->wrapMode = TextureWrapMode::Clamp;
    GameObject* canvas = MakeCanvas();
    Image* img = AddImage(canvas, {20, 20, 200, 100}, {1, 1, 1, 1});
    img->sprite = Sprite::Create(tex);
    // The border is in texture pixels and matches the painted frame; it tells a sliced draw which
    // parts keep their size.
    img->sprite->border = {8, 8, 8, 8};
    img->type = ImageType::Sliced;
    auto px = ShootScreen(false);
    // Frame stays 8 pixels wide (reference and sprite both at 100 pixels per unit).
    EXPECT_TRUE(Near(Px(px, 24, 60), kRed)) << Str(Px(px, 24, 60));
    // Tells sliced from stretched: the frame ends at x 27, while a stretched one would be 8 * 200
    // / 32 = 50 pixels wide and still red here.
    EXPECT_TRUE(Near(Px(px, 38, 60), kGreen)) << Str(Px(px, 38, 60));
    EXPECT_TRUE(Near(Px(px, 215, 60), kRed));
    EXPECT_TRUE(Near(Px(px, 201, 60), kGreen)) << Str(Px(px, 201, 60));
    EXPECT_TRUE(Near(Px(px, 120, 115), kRed));
    // The same vertically: the top frame covers y 112 to 119, and stretched it would be 25 pixels
    // high and reach down to 95.
    EXPECT_TRUE(Near(Px(px, 120, 105), kGreen));
    // Simple draws the texture stretched: the frame grows with the rect.
    img->type = ImageType::Simple;
    px = ShootScreen(false);
    // Inside the 50-pixel stretched frame, x 20 to 69, where the sliced draw had its green centre.
    EXPECT_TRUE(Near(Px(px, 60, 60), kRed)) << Str(Px(px, 60, 60));
}

TEST_F(UiDrawTest, LaterSiblingsAndHigherSortingOrdersDrawOnTop) {
    // The orders given here are swapped just below, so the draw has to use the current values.
    // With the creation-time ones, white would cover blue at (120, 120).
    GameObject* low = MakeCanvas(5);
    GameObject* high = MakeCanvas(0);
    low->GetComponent<Canvas>()->sortingOrder = 0;
    high->GetComponent<Canvas>()->sortingOrder = 5;
    // Created first but sorted above: the blue square wins where the canvases overlap.
    AddImage(high, {100, 100, 50, 50}, {0, 0, 1, 1});
    // `a` covers 10 to 109 and `b` 50 to 149 on both axes, so (70, 70) lies in both and (30, 30)
    // in `a` alone.
    Image* a = AddImage(low, {10, 10, 100, 100}, {0, 1, 0, 1});
    Image* b = AddImage(low, {50, 50, 100, 100}, {1, 1, 1, 1});
    auto px = ShootScreen();
    EXPECT_TRUE(Near(Px(px, 70, 70), kWhite)) << Str(Px(px, 70, 70));   // b over a
    EXPECT_TRUE(Near(Px(px, 30, 30), kGreen));
    EXPECT_TRUE(Near(Px(px, 120, 120), kBlue)) << Str(Px(px, 120, 120));  // the higher canvas over b
    // Moves `a` behind `b` in the child list, which makes it draw later and turns the overlap
    // green. The other canvas is unaffected.
    a->transform()->SetAsLastSibling();
    (void)b;
    px = ShootScreen();
    EXPECT_TRUE(Near(Px(px, 70, 70), kGreen)) << Str(Px(px, 70, 70));
    EXPECT_TRUE(Near(Px(px, 120, 120), kBlue));
}

TEST_F(UiDrawTest, SemiTransparentImageBlendsOverTheScene) {
    GameObject* canvas = MakeCanvas();
    // The image itself is opaque, so the half comes from the group alone: blue over red gives 255
    // * 0.5, about 128, in both channels.
    canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(canvas, {0, 0, 50, 50}, {0, 0, 1, 1});
    const auto px = ShootScreen();
    const Rgba8 c = Px(px, 25, 25);
    EXPECT_NEAR(c.r, 128, 3);
    EXPECT_NEAR(c.b, 128, 3);
}

// Inked pixels (red channel well below the white background) of a screen shot.
struct Ink {
    // `count` is the ink inside the box and (cx, cy) its mean position; `outside` is the ink
    // anywhere else on the screen.
    int count = 0, outside = 0;
    float cx = 0, cy = 0;
};
Ink InkIn(const std::vector<uint8_t>& px, Rect box) {
    Ink ink;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Looks at the red channel alone, so black, green and blue all count as ink while red
            // and white do not. The background must therefore be white.
            if (At(px, 256, x, y).r > 128) continue;
            if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) {
                ++ink.count;
                ink.cx += x;
                ink.cy += y;
            } else {
                ++ink.outside;
            }
        }
    // Turns the sums into means. With no ink they stay 0, so a caller should check `count` before
    // trusting the position.
    if (ink.count) ink.cx /= ink.count, ink.cy /= ink.count;
    return ink;
}

class UiTextTest : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        // On the base fixture's blue, whose red channel is 0, InkIn would count the whole
        // background as ink.
        cam->backgroundColor = {1, 1, 1, 1};
        // A width of zero or less means that no usable font was found. Skipping in SetUp keeps the
        // test body from running; TearDown still runs.
        if (TextRasterizer::MeasureLine("H", "", 20) <= 0) GTEST_SKIP() << "no DejaVu font (fonts-dejavu-core)";
    }
    Text* AddText(GameObject* parent, Rect r, const std::string& s, TextAnchor align, int size = 20) {
        auto* t = Place(parent, r.x, r.y, r.width, r.height, "Txt")->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        t->alignment = align;
        t->color = {0, 0, 0, 1};
        return t;
    }
};

TEST_F(UiTextTest, GlyphsLandInsideTheRectWhereTheAlignmentPutsThem) {
    const Rect box{40, 60, 160, 100};
    struct Case {
        TextAnchor align;
        int side;  // -1 left/lower, 0 centre, 1 right/upper
        int vertical;
    };
    for (const Case& c : {Case{TextAnchor::UpperLeft, -1, 1}, Case{TextAnchor::MiddleCenter, 0, 0},
                          Case{TextAnchor::LowerRight, 1, -1}}) {
        GameObject* canvas = MakeCanvas();
        AddText(canvas, box, "HHH", c.align);
        const auto px = ShootScreen(false);
        const Ink ink = InkIn(px, box);
        // Needed before the position checks: with no ink, cx would be 0 and pass as left-aligned.
        EXPECT_GT(ink.count, 60) << int(c.align);
        EXPECT_EQ(ink.outside, 0) << int(c.align);
        // The middle is (120, 110), so upper-left text must have its centre left of x 80 and above
        // y 130.
        const float midX = box.x + box.width / 2, midY = box.y + box.height / 2;
        if (c.side < 0) {
            EXPECT_LT(ink.cx, midX - 40);
        }
        if (c.side == 0) {
            EXPECT_NEAR(ink.cx, midX, 4);
        }
        if (c.side > 0) {
            EXPECT_GT(ink.cx, midX + 40);
        }
        if (c.vertical > 0) {
            EXPECT_GT(ink.cy, midY + 20);
        }
        if (c.vertical == 0) {
            EXPECT_NEAR(ink.cy, midY, 4);
        }
        if (c.vertical < 0) {
            EXPECT_LT(ink.cy, midY - 20);
        }
        // Text left behind would lie in the same box and shift the next case's centre.
        DestroyImmediate(canvas);
    }
}

TEST_F(UiTextTest, TextTakesItsColourSizeAndWraps) {
    GameObject* canvas = MakeCanvas();
    Text* t = AddText(canvas, {10, 10, 230, 230}, "HHH", TextAnchor::UpperLeft, 12);
    const int small = InkIn(ShootScreen(false), {10, 10, 230, 230}).count;
    t->fontSize = 36;
    const Ink big = InkIn(ShootScreen(false), {10, 10, 230, 230});
    EXPECT_GT(big.count, small * 5);  // nine times the area, give or take hinting
    // A long line breaks at spaces to stay inside a narrow rect.
    t->fontSize = 20;
    t->text = "HH HH HH HH";
    // The pivot is the lower-left corner, so the left edge stays and the rect now ends at x 79.
    t->rectTransform()->sizeDelta = {70, 230};
    const Ink wrapped = InkIn(ShootScreen(false), {10, 10, 70, 230});
    EXPECT_EQ(wrapped.outside, 0);
    // Eight letters at size 20 against three at 12 make about 8 / 3 * (20 / 12)^2 = 7.4 times the
    // ink. Losing half the words would leave about 3.7 and fail.
    EXPECT_GT(wrapped.count, 4 * small);
    // Colour: red glyphs keep the red channel and lose green.
    t->color = {1, 0, 0, 1};
    const auto px = ShootScreen(false);
    // InkIn cannot see red glyphs on white, so these are counted here. The strict limits leave out
    // the pale edge pixels.
    int red = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (Rgba8 p = At(px, 256, x, y); p.r > 240 && p.g < 30) ++red;
    EXPECT_GT(red, 40);
}

TEST_F(UiTextTest, MissingFontIsLoggedOnceAndTheTextIsNotDrawn) {
    TextRasterizer::SetFallbackFontDirectory("/nonexistent-fonts");
    LogCapture log;
    GameObject* canvas = MakeCanvas();
    AddText(canvas, {10, 10, 200, 100}, "HHH", TextAnchor::MiddleCenter);
    AddImage(canvas, {200, 200, 20, 20}, {0, 1, 0, 1});  // the rest of the UI still draws
    auto px = ShootScreen(false);
    // The box is empty, so all ink counts as outside: exactly the 20 * 20 green pixels of the
    // image and none from the text.
    EXPECT_EQ(InkIn(px, {0, 0, 0, 0}).outside, 400);
    // Without this the second shot could pass by reusing a cached result; now the text has to be
    // handled again and still log nothing new.
    ClearTextCache();
    ShootScreen(false);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot open the font"), 1);
    // The directory is static state and would otherwise leave later text tests without a font.
    TextRasterizer::SetFallbackFontDirectory("/usr/share/fonts/truetype/dejavu");
}

TEST_F(UiDrawTest, CameraCanvasDrawsIntoItsCameraOnly) {
    Camera* other = MakeCamera();
    other->targetTexture = std::make_shared<RenderTexture>(128, 128, 24);
    other->backgroundColor = {0, 0, 1, 1};
    // Half the screen's side, so canvas units shrink by two: the image's right edge at 128 falls
    // between target pixels 63 and 64.
    cam->targetTexture = std::make_shared<RenderTexture>(128, 128, 24);
    GameObject* canvas = MakeCanvas(0, RenderMode::ScreenSpaceCamera);
    canvas->GetComponent<Canvas>()->worldCamera = cam;
    // The left half of the 256-pixel screen: the left half of the camera's 128-pixel target.
    AddImage(canvas, {0, 0, 128, 256}, {0, 1, 0, 1});
    std::vector<uint8_t> mine, theirs;
    ASSERT_TRUE(cam->Render());
    ASSERT_TRUE(other->Render());
    ASSERT_TRUE(cam->targetTexture->ReadPixelsBottomUp(mine));
    ASSERT_TRUE(other->targetTexture->ReadPixelsBottomUp(theirs));
    EXPECT_TRUE(Near(At(mine, 128, 63, 64), kGreen)) << Str(At(mine, 128, 63, 64));
    EXPECT_TRUE(Near(At(mine, 128, 64, 64), kBlue)) << Str(At(mine, 128, 64, 64));
    // Inside the image's area, so it would be green if the canvas were drawn for the other camera
    // as well.
    EXPECT_TRUE(Near(At(theirs, 128, 10, 10), kBlue));
}

TEST_F(UiDrawTest, ACanvasAreaMapsThatPartOfTheScreenOntoTheTarget) {
    cam->targetTexture = std::make_shared<RenderTexture>(64, 64, 24);
    GameObject* canvas = MakeCanvas(0, RenderMode::ScreenSpaceCamera);
    canvas->GetComponent<Canvas>()->worldCamera = cam;
    // A green square in the top right quarter of the 256-pixel screen.
    AddImage(canvas, {128, 128, 128, 128}, {0, 1, 0, 1});
    struct Case {
        Rect area;
        int greenFrom;  // first green pixel along each axis of the 64-pixel target
    };
    // Target pixel = (128 - area start) * 64 / area size. The whole screen gives 128 / 4 = 32,
    // {128, 128, 128, 128} gives 0 and {64, 64, 128, 128} gives 64 / 2 = 32. An area of zero width
    // counts as the whole screen.
    for (const Case& c : {Case{{}, 32}, Case{{128, 128, 128, 128}, 0}, Case{{64, 64, 128, 128}, 32}, Case{{0, 0, 0, 256}, 32}}) {
        cam->canvasArea = c.area;
        std::vector<uint8_t> px;
        ASSERT_TRUE(cam->Render());
        ASSERT_TRUE(cam->targetTexture->ReadPixelsBottomUp(px));
        EXPECT_TRUE(Near(At(px, 64, c.greenFrom, c.greenFrom), kGreen)) << c.area.x << " " << Str(At(px, 64, c.greenFrom, c.greenFrom));
        // Green from pixel 0 has no pixel before it to compare.
        if (c.greenFrom > 0) {
            EXPECT_TRUE(Near(At(px, 64, c.greenFrom - 1, c.greenFrom - 1), kBlue)) << c.area.x;
        }
    }
}

TEST_F(UiDrawTest, OverlayBlendsOnceOverSeveralScreenCameras) {
    Camera* second = MakeCamera();
    second->depth = 1;
    second->clearFlags = CameraClearFlags::Depth;  // keeps the first camera's picture
    GameObject* canvas = MakeCanvas();
    AddImage(canvas, {0, 0, 50, 50}, {1, 1, 1, 0.5f});
    // Renders both cameras in one go, because the overlay must be blended once for the set and not
    // once per camera.
    Graphics::RenderScreenCameras();
    std::vector<uint8_t> px;
    ASSERT_TRUE(RenderTexture::screen().ReadPixelsBottomUp(px));
    const Rgba8 c = Px(px, 25, 25);
    EXPECT_NEAR(c.r, 128, 3) << Str(c);  // blended twice would give 191
    EXPECT_NEAR(c.b, 255, 3) << Str(c);
}

TEST_F(UiDrawTest, RawImageShowsARenderTargetOnceItHasBeenRendered) {
    // A second camera films into an offscreen target: green over its top half, its clear colour below.
    Camera* film = MakeCamera({0, 0, 8});
    film->backgroundColor = {1, 1, 0, 1};  // yellow
    film->depth = -10;
    auto target = std::make_shared<RenderTexture>(64, 64, 24);
    film->targetTexture = target;

    GameObject* canvas = MakeCanvas();
    auto* raw = Place(canvas, 50, 50, 100, 100)->AddComponent<RawImage>();
    // Plain red, a colour the film camera's picture does not contain, so the probes can tell which
    // source is shown.
    raw->texture = Halves(kRed, kRed, true);
    raw->renderTexture = target;

    // Never rendered: the texture shows.
    auto px = ShootScreen(false);
    EXPECT_TRUE(Near(Px(px, 100, 100), kRed)) << Str(Px(px, 100, 100));

    // Raised by half its height, the quad spans y 0 to 100 and fills the upper half of the film
    // camera's view.
    Graphics::DrawMesh(Item(Quad(100, 100), Mat("Unlit/Color", {0, 1, 0, 1}), glm::translate(glm::mat4(1), {0, 50, 0})));
    ASSERT_TRUE(film->Render());
    // Otherwise the green quad would be drawn into the screen shot as well.
    Graphics::ClearQueuedDraws();
    px = ShootScreen(false);
    // The widget's middle is y 100, so 140 is in the upper half and 60 in the lower. A target
    // sampled upside down would swap green and yellow.
    EXPECT_TRUE(Near(Px(px, 100, 140), kGreen)) << "top of the picture stays on top: " << Str(Px(px, 100, 140));
    EXPECT_TRUE(Near(Px(px, 100, 60), Rgba8{255, 255, 0, 255})) << Str(Px(px, 100, 60));
    EXPECT_TRUE(Near(Px(px, 45, 100), kBlue)) << "background";

    // Cleared: the texture again.
    raw->renderTexture = nullptr;
    px = ShootScreen(false);
    EXPECT_TRUE(Near(Px(px, 100, 140), kRed));
    DestroyImmediate(canvas);
}

}  // namespace
}  // namespace rendertest

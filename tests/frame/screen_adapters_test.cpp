// Screen adapters (the notch size table, the four adapters, Camera3DScale, the square background) and the
// small behaviours Rotate and the AR tuning panel.
#include <gtest/gtest.h>

#include "frame/DebugBehaviours.h"
#include "frame/ScreenAdapters.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "tests/platform/EngineFixture.h"

using namespace platform;
using Tavimo::UI::IPhoneXAdapter;

namespace {

// App holds the platform and screen size as global state that outlasts a test, so a test has to
// set the values its expectations rest on.
class ScreenAdaptersTest : public EngineTest {};

TEST_F(ScreenAdaptersTest, NotchTestsMatchExactSizesOnIPhoneAndMacEditorOnly) {
    struct Case {
        RuntimePlatform platform;
        int w, h;
        bool x, xr, xsmax, eleven;
    };
    // Both sides must match exactly and in portrait order: 1125x2436 counts, the same numbers
    // swapped do not. The platform must also be the iPhone player or the Mac editor; the same
    // sizes on Android, Linux or the Windows editor match nothing. No row satisfies more than one
    // test, so the four checks exclude each other here.
    const std::vector<Case> cases = {
        {RuntimePlatform::IPhonePlayer, 1125, 2436, true, false, false, false},
        {RuntimePlatform::IPhonePlayer, 750, 1624, false, true, false, false},
        {RuntimePlatform::IPhonePlayer, 1242, 2688, false, false, true, false},
        {RuntimePlatform::IPhonePlayer, 827, 1792, false, false, false, true},
        {RuntimePlatform::IPhonePlayer, 828, 1792, false, false, false, false},
        {RuntimePlatform::IPhonePlayer, 2436, 1125, false, false, false, false},  // landscape
        {RuntimePlatform::OSXEditor, 1125, 2436, true, false, false, false},
        {RuntimePlatform::OSXEditor, 827, 1792, false, false, false, true},
        {RuntimePlatform::Android, 1125, 2436, false, false, false, false},
        {RuntimePlatform::Android, 827, 1792, false, false, false, false},
        {RuntimePlatform::Android, 750, 1624, false, false, false, false},
        {RuntimePlatform::LinuxPlayer, 1242, 2688, false, false, false, false},
        {RuntimePlatform::WindowsEditor, 750, 1624, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.platform)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        App::SetPlatform(c.platform);
        App::SetScreenSize(c.w, c.h);
        EXPECT_EQ(IPhoneXAdapter::IsIPhoneX(), c.x);
        EXPECT_EQ(IPhoneXAdapter::IsIPhoneXR(), c.xr);
        EXPECT_EQ(IPhoneXAdapter::IsIPhoneXSMAX(), c.xsmax);
        EXPECT_EQ(IPhoneXAdapter::IsIPhone11(), c.eleven);
    }
}

TEST_F(ScreenAdaptersTest, IsIPhoneXRLogsTheScreenEachTime) {
    LogCapture log;
    App::SetScreenSize(750, 1624);
    IPhoneXAdapter::IsIPhoneXR();
    IPhoneXAdapter::IsIPhoneXR();
    // The answer is not cached: two calls give two lines. Both numbers are in one message with no
    // separator, and the count matches that literal text.
    EXPECT_EQ(log.Count("Screen.width = 750Screen.height == 1624"), 2);
}

// One element of each adapter kind on the given screen; what each did.
struct Adapted {
    // Height of the element carrying IPhoneXAdapter: 50 when it did not react, 94 when
    // EXTRA_HEIGHT was added.
    float adapterHeight;
    // True when the background shows IphoneXBg, false when it shows another sprite.
    bool notchSprite;
    // Position of the element that follows the reference, not of the reference itself; it stays at
    // (10, 20) when the adapter did nothing.
    Vector2 referencePosition;
    Vector2 referenceSize;
    // This adapter takes over only the y of the reference, so x must stay 10 on every screen.
    Vector2 yPosition;
};

// Builds a fresh canvas with all four adapters, runs one frame and returns what changed. Platform
// and screen are set first because the adapters consult them when they run. Sprites, references
// and the extra height are filled in after AddComponent but before the step, which is when they
// are used.
Adapted AdaptOn(RuntimePlatform p, int w, int h) {
    App::SetPlatform(p);
    App::SetScreenSize(w, h);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    // Gives each element the same start, 100x50 at (10, 20). The reference gets different numbers
    // afterwards, so copied values can be told from untouched ones.
    auto make = [&](const char* name) {
        GameObject* g = GameObject::Create(name, &canvas->transform());
        auto* rect = g->AddComponent<ui::RectTransform>();
        rect->sizeDelta = {100, 50};
        rect->anchoredPosition = {10, 20};
        return g;
    };
    GameObject* refObject = make("Reference");
    auto* ref = refObject->GetComponent<ui::RectTransform>();
    ref->sizeDelta = {300, 80};
    ref->anchoredPosition = {5, -40};
    ref->pivot = {0, 1};

    auto* a = make("Adapter")->AddComponent<IPhoneXAdapter>();
    a->EXTRA_HEIGHT = 44;
    GameObject* bgObject = make("Background");
    auto* image = bgObject->AddComponent<ui::Image>();
    auto* bg = bgObject->AddComponent<Tavimo::UI::IPhoneXBGAdapter>();
    bg->NormalBg = std::make_shared<ui::Sprite>();
    bg->IphoneXBg = std::make_shared<ui::Sprite>();
    auto* r = make("ReferenceAdapter")->AddComponent<Tavimo::UI::IPhoneXReferenceAdapter>();
    r->reference = ref;
    auto* y = make("ReferenceY")->AddComponent<Tavimo::UI::IPhoneXReferenceY>();
    y->reference = ref;
    Engine::Step();
    // Values are copied out before the canvas is destroyed, in the order of Adapted's fields. The
    // sprite test compares pointers, so two blank sprites still count as different.
    Adapted out{a->GetComponent<ui::RectTransform>()->sizeDelta.y, image->sprite == bg->IphoneXBg,
                r->GetComponent<ui::RectTransform>()->anchoredPosition, r->GetComponent<ui::RectTransform>()->sizeDelta,
                y->GetComponent<ui::RectTransform>()->anchoredPosition};
    EXPECT_TRUE(image->sprite) << "one of the two sprites always shows";
    // Destroy is not the immediate form, so another frame is run before returning; the next call
    // then builds its own canvas in a scene without this one.
    Destroy(canvas);
    Engine::Step();
    return out;
}

TEST_F(ScreenAdaptersTest, AdaptersReactToTheirScreens) {
    const Adapted x = AdaptOn(RuntimePlatform::IPhonePlayer, 1125, 2436);
    // 50 + 44. On this screen all four adapters react: the follower takes both position and size
    // from the reference, the y adapter turns (10, 20) into (10, -40).
    EXPECT_EQ(x.adapterHeight, 94);
    EXPECT_TRUE(x.notchSprite);
    EXPECT_EQ(x.referencePosition, (Vector2{5, -40}));
    EXPECT_EQ(x.referenceSize, (Vector2{300, 80}));
    EXPECT_EQ(x.yPosition, (Vector2{10, -40}));

    // 827x1792: the first two react, the reference adapters do not.
    const Adapted eleven = AdaptOn(RuntimePlatform::IPhonePlayer, 827, 1792);
    EXPECT_EQ(eleven.adapterHeight, 94);
    EXPECT_TRUE(eleven.notchSprite);
    EXPECT_EQ(eleven.referencePosition, (Vector2{10, 20}));
    EXPECT_EQ(eleven.referenceSize, (Vector2{100, 50}));
    EXPECT_EQ(eleven.yPosition, (Vector2{10, 20}));

    // One screen with the right platform but a size outside the table, and one with a listed size
    // on the wrong platform. Either mismatch is enough to leave every element as it was.
    for (const auto& [p, w, h] : {std::tuple{RuntimePlatform::IPhonePlayer, 828, 1792},
                                  std::tuple{RuntimePlatform::Android, 1125, 2436}}) {
        const Adapted none = AdaptOn(p, w, h);
        EXPECT_EQ(none.adapterHeight, 50);
        EXPECT_FALSE(none.notchSprite);
        EXPECT_EQ(none.referencePosition, (Vector2{10, 20}));
        EXPECT_EQ(none.yPosition, (Vector2{10, 20}));
    }
}

TEST_F(ScreenAdaptersTest, MissingPiecesAreLogged) {
    LogCapture log;
    App::SetPlatform(RuntimePlatform::IPhonePlayer);
    App::SetScreenSize(1125, 2436);
    GameObject::Create("NoRect")->AddComponent<IPhoneXAdapter>();
    GameObject::Create("NoReference")->AddComponent<Tavimo::UI::IPhoneXReferenceAdapter>();
    GameObject::Create("NoReferenceY")->AddComponent<Tavimo::UI::IPhoneXReferenceY>();
    Engine::Step();
    EXPECT_EQ(log.Count(LogLevel::Error, "Reference is missing!"), 2);
    // The plain adapter logs this once, and the two reference adapters log it as well as their
    // missing reference: 1 + 2 = 3. A missing reference therefore does not end their checks early.
    EXPECT_EQ(log.Count(LogLevel::Error, "RectTransform is missing!"), 3);
}

TEST_F(ScreenAdaptersTest, Camera3DScaleKeepsTheDesignedFraming) {
    struct Case {
        const char* what;
        bool ortho;
        int w, h;         // screen
        float expected;   // orthographic size or field of view
    };
    // Designed for 750x1334 (0.5622), size 5, field of view 60.
    const float design = 750.0f / 1334.0f;
    // The two modes react to opposite changes. Orthographic size grows only on a narrower screen:
    // 0.5622 * 5 / 0.4618 is about 6.09, which keeps size times aspect, the visible width,
    // constant. Field of view shrinks only on a wider one: 0.5622 * 60 / 0.7496 = 45. In the other
    // direction each keeps its initial value.
    const std::vector<Case> cases = {
        {"ortho, designed aspect", true, 750, 1334, 5},
        {"ortho, wider screen keeps its size", true, 1000, 1334, 5},
        {"ortho, narrower screen grows", true, 1125, 2436, design * 5 / (1125.0f / 2436.0f)},
        {"persp, designed aspect scales by 1", false, 750, 1334, 60},
        {"persp, narrower screen keeps its view", false, 1125, 2436, 60},
        {"persp, wider screen narrows it", false, 1000, 1334, design * 60 / (1000.0f / 1334.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App::SetScreenSize(c.w, c.h);
        GameObject* g = GameObject::Create("Camera");
        auto* camera = g->AddComponent<Camera>();
        // Neither initial value is 99. The mode in use must therefore be overwritten even when the
        // screen needs no scaling, and the other one must still read 99 at the end.
        camera->orthographicSize = 99;
        camera->fieldOfView = 99;
        auto* s = g->AddComponent<XFramework::UI::Camera3DScale>();
        // The settings go in before the first step, since the scale is worked out during that
        // frame.
        s->isOrthographic = c.ortho;
        s->designWidth = 750;
        s->designHeight = 1334;
        s->initFieldOfView = 60;
        s->initOrthographicSize = 5;
        Engine::Step();
        EXPECT_EQ(s->myCamera.get(), camera) << "the camera on the same object";
        EXPECT_FLOAT_EQ(s->initAspectRatio, design);
        EXPECT_FLOAT_EQ(c.ortho ? camera->orthographicSize : camera->fieldOfView, c.expected);
        EXPECT_FLOAT_EQ(c.ortho ? camera->fieldOfView : camera->orthographicSize, 99) << "the other mode untouched";
        Destroy(g);
    }
}

TEST_F(ScreenAdaptersTest, TheBackgroundBecomesASquareAsWideAsTheScreen) {
    App::SetScreenSize(720, 1280);
    GameObject* bg = GameObject::Create("Bg");
    bg->AddComponent<ui::RectTransform>()->sizeDelta = {10, 20};
    auto* image = bg->AddComponent<ui::Image>();
    // The sizer sits on an object of its own and resizes the object of the image it is given. Both
    // sides become the screen width, 720; the screen height and the old 10x20 size play no part.
    GameObject::Create("Sizer")->AddComponent<ScaleBackGroundSize>()->bg_image = image;
    Engine::Step();
    EXPECT_EQ(bg->GetComponent<ui::RectTransform>()->sizeDelta, (Vector2{720, 720}));
}

TEST_F(ScreenAdaptersTest, RotateTurnsAHundredDegreesASecondFromItsStartAngles) {
    GameObject* g = GameObject::Create("Spinner");
    g->transform().SetEulerAngles({10, 20, 0});
    auto* r = g->AddComponent<Rotate>();
    Engine::StepFrames(1);
    EXPECT_NEAR(r->angle.x, 10, 1e-3);
    // The baseline is read after the first frame, once the start angles have been picked up, so
    // the check below measures exactly the 30 frames that follow and not the start-up frame.
    const float afterFirst = r->angle.y;
    Engine::StepFrames(30);  // one second
    EXPECT_NEAR(r->angle.y - afterFirst, 100, 1e-2);
    EXPECT_NEAR(g->transform().eulerAngles().x, 10, 1e-2);
    const float shown = g->transform().eulerAngles().y;
    const float expected = std::fmod(r->angle.y, 360.0f);
    // Angles that differ by whole turns are the same rotation, so the difference is reduced to one
    // turn. Adding 720 first keeps it positive, because fmod takes the sign of its first operand:
    // a difference of -360 becomes 360 and then 0.
    EXPECT_NEAR(std::fmod(shown - expected + 720.0f, 360.0f), 0, 1e-2);
}

TEST_F(ScreenAdaptersTest, TheTuningPanelTakesTypedNumbers) {
    LogCapture log;
    GameObject* bg = GameObject::Create("ARBackground");
    GameObject* cam = GameObject::Create("ARCamera");
    auto* camera = cam->AddComponent<Camera>();
    auto* panel = GameObject::Create("Debug")->AddComponent<Tavimo::UI::UIDebug>();
    panel->bg = &bg->transform();
    panel->arCamera = camera;
    // Has neither background nor camera. It is the only source of the two errors counted below,
    // since the other panel has both.
    auto* bare = GameObject::Create("BareDebug")->AddComponent<Tavimo::UI::UIDebug>();
    (void)bare;
    Engine::Step();
    // The check for missing pieces does not run in the first frame, so fields filled in shortly
    // after AddComponent are not reported; the errors appear in the second.
    EXPECT_EQ(log.Count(LogLevel::Error, "bg is missing!"), 0) << "one frame later";
    Engine::Step();
    EXPECT_EQ(log.Count(LogLevel::Error, "bg is missing!"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "AR camera is missing!"), 1);

    // The handlers take the text as typed and apply it at once, with no frame needed before the
    // values are read.
    panel->OnUpdateCameraFar("250.5");
    panel->OnUpdateCameraNear("0.05");
    panel->OnUpdateBGOffset("12");
    panel->OnUpdateBGScaleX("2");
    panel->OnUpdateBGScaleZ("3");
    // Text that is no number must neither throw nor write a zero: y keeps its scale of 1 while x
    // and z change to 2 and 3.
    panel->OnUpdateBGScaleY("far");  // no number: unchanged
    EXPECT_FLOAT_EQ(camera->farClipPlane, 250.5f);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.05f);
    // The offset moves the background along local z only.
    EXPECT_EQ(bg->transform().localPosition(), (Vector3{0, 0, 12}));
    EXPECT_EQ(bg->transform().localScale(), (Vector3{2, 1, 3}));
}

}  // namespace

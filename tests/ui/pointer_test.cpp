// Pointer input: taps by path and by screen position, hit testing, drags and the scroll view.
#include "ui/UiFixture.h"

#include "platform/Input.h"

namespace uitest {
namespace {

// Records every pointer event it gets, by name.
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    // Kept in order of arrival, so a test can compare the whole sequence and also notice an extra
    // event.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData&) override { events.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

// A screen like the editor's: a canvas scaled from 400 x 300, a panel with an OK button bound in scene
// data to a probe, a disabled button, and a hidden page with its own button.
const char* kScreen = R"({"objects":[
  {"name":"Probe","id":1,"components":[{"type":"UiProbe","id":2}]},
  {"name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"},
     {"type":"CanvasScaler","fields":{"uiScaleMode":"ScaleWithScreenSize","referenceResolution":[400,300]}}],
   "children":[
     {"name":"Panel","components":[{"type":"RectTransform","fields":{"sizeDelta":[300,200]}},{"type":"Image"}],
      "children":[
        {"name":"OK","components":[{"type":"RectTransform","fields":{"anchoredPosition":[-50,0],"sizeDelta":[80,40]}},{"type":"Image"},
           {"type":"Button","fields":{"onClick":[{"target":{"ref":2},"method":"Clicked"}]}}],
         "children":[{"name":"Label","components":[{"type":"RectTransform","fields":{"sizeDelta":[60,20]}},{"type":"Text","fields":{"text":"OK"}}]}]},
        {"name":"Locked","components":[{"type":"RectTransform","fields":{"anchoredPosition":[50,0],"sizeDelta":[80,40]}},{"type":"Image"},
           {"type":"Button","fields":{"interactable":false,"onClick":[{"target":{"ref":2},"method":"Clicked"}]}}]}]},
     {"name":"Hidden","active":false,"components":[{"type":"RectTransform","fields":{"sizeDelta":[400,300]}}],
      "children":[{"name":"Go","components":[{"type":"RectTransform","fields":{"sizeDelta":[80,40]}},{"type":"Image"},
           {"type":"Button","fields":{"onClick":[{"target":{"ref":2},"method":"Clicked"}]}}]}]}]}]})";

class Pointer : public UiTest {
protected:
    // Builds kScreen and returns the probe that its buttons call through the reference to id 2.
    // The UiProbe type and its Clicked method have to be registered before this runs, because the
    // scene data names both.
    UiProbe* LoadScreen() {
        SceneData::Instantiate(Json::parse(kScreen));
        return GameObject::Find("Probe")->GetComponent<UiProbe>();
    }
};

TEST_F(Pointer, TapsByPathReachTheBoundMethodOnlyOnActiveInteractableButtons) {
    struct Case {
        const char* name;
        // The returned flag is not checked in this test; what counts is how often the probe was
        // called.
        std::function<bool()> tap;
        size_t clicks;
    };
    // On 800 x 600 the scaler doubles the 400 x 300 units. OK, at -50 and 80 x 40 units, is
    // therefore centred on (300, 300) and covers 220..380 by 260..340. Point (400, 380) lies on
    // the panel, above both buttons. Point (400, 300) falls in the gap between OK and Locked,
    // which starts at 420, but inside the hidden page's button, which covers 320..480 once shown.
    const Case cases[] = {
        {"button by path", [] { return EventSystem::Tap("Canvas/Panel/OK"); }, 1},
        {"its label reaches the button above it", [] { return EventSystem::Tap("Canvas/Panel/OK/Label"); }, 1},
        {"non-interactable button", [] { return EventSystem::Tap("Canvas/Panel/Locked"); }, 0},
        {"button on an inactive page", [] { return EventSystem::Tap("Canvas/Hidden/Go"); }, 0},
        {"no such path", [] { return EventSystem::Tap("Canvas/Panel/Nope"); }, 0},
        {"disabled button component",
         [] {
             GameObject::Find("Canvas/Panel/OK")->GetComponent<Button>()->SetEnabled(false);
             return EventSystem::Tap("Canvas/Panel/OK");
         },
         0},
        {"under a group that forbids interaction",
         [] {
             GameObject::Find("Canvas/Panel")->AddComponent<CanvasGroup>()->interactable = false;
             return EventSystem::Tap("Canvas/Panel/OK");
         },
         0},
        {"by screen position at the button's centre (scale 2)", [] { return EventSystem::Tap(Vector2{300, 300}); }, 1},
        {"by screen position on the panel beside the buttons", [] { return EventSystem::Tap(Vector2{400, 380}); }, 0},
        {"by screen position where an inactive page's button lies", [] { return EventSystem::Tap(Vector2{400, 300}); }, 0},
        {"the same spot once the page is shown",
         [] {
             // Hidden comes after Panel among the canvas's children, so once active its button
             // lies on top of the panel at this point.
             GameObject::Find("Canvas")->transform().Find("Hidden")->gameObject()->SetActive(true);
             return EventSystem::Tap(Vector2{400, 300});
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        UiProbe* probe = LoadScreen();
        c.tap();
        EXPECT_EQ(probe->calls.size(), c.clicks);
        // Cases disable components, add a CanvasGroup or show the page, so the engine is restarted
        // to keep those changes out of the next case. The probe pointer belongs to the old scene,
        // which is why its calls are checked before this line.
        Engine::Shutdown();
        Engine::Boot();
        // The next LoadScreen needs both of these again: the taps by position assume 800 x 600,
        // and kScreen refers to UiProbe and Clicked by name.
        App::SetScreenSize(800, 600);
        TypeRegistry::Register<UiProbe>("UiProbe").Method("Clicked", &UiProbe::Clicked).Method("Changed", &UiProbe::Changed);
    }
}

TEST_F(Pointer, TapOnAMissingOrInactiveObjectIsLogged) {
    // Has to exist before the tap so that the message is captured.
    LogCapture logs;
    LoadScreen();
    EXPECT_FALSE(EventSystem::Tap("Canvas/Hidden/Go"));
    EXPECT_TRUE(logs.Contains("no active object at 'Canvas/Hidden/Go'"));
    EXPECT_TRUE(EventSystem::Tap("Canvas/Panel/OK"));
}

TEST_F(Pointer, HitTestFindsTheTopmostTarget) {
    struct Case {
        const char* name;
        std::function<void(Image* under, Image* over, GameObject* canvas)> setup;
        const char* expected;  // name of the top hit, "" for none
    };
    // Both images are centred on the screen: Under covers 300..500 by 200..400 and Over 350..450
    // by 250..350. The tested point (400, 300) is inside both, so each setup alone decides which
    // one is hit.
    const Case cases[] = {
        {"later sibling draws on top", [](Image*, Image*, GameObject*) {}, "Over"},
        {"non-raycast graphic is skipped", [](Image*, Image* over, GameObject*) { over->raycastTarget = false; }, "Under"},
        {"disabled graphic is skipped", [](Image*, Image* over, GameObject*) { over->SetEnabled(false); }, "Under"},
        {"group that blocks no raycasts", [](Image*, Image* over, GameObject*) { over->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         "Under"},
        {"sibling order changed", [](Image* under, Image*, GameObject*) { under->transform()->SetAsLastSibling(); }, "Under"},
        {"a mask above clips the hit", [](Image*, Image* over, GameObject*) {
             GameObject* clip = GameObject::Create("Clip", &over->transform()->parent()->gameObject()->transform());
             auto* r = clip->AddComponent<RectTransform>();
             // The mask is centred at screen x 600 and Over is then moved back by 200, so Over
             // still covers the tested point and only the clipping can rule it out.
             r->anchoredPosition = {200, 0};
             clip->AddComponent<RectMask2D>();
             over->transform()->SetParent(&clip->transform(), true);
             over->GetComponent<RectTransform>()->anchoredPosition = {-200, 0};
         },
         "Under"},
        {"a canvas with a higher sorting order is on top",
         [](Image*, Image*, GameObject*) {
             GameObject* top = GameObject::Create("Popup");
             top->AddComponent<RectTransform>();
             top->AddComponent<Canvas>()->sortingOrder = 5;
             GameObject* cover = GameObject::Create("Cover", &top->transform());
             // Far smaller than Over, yet it covers the tested point (390..410 by 290..310), so
             // the sorting order decides and not the size.
             cover->AddComponent<RectTransform>()->sizeDelta = {20, 20};
             cover->AddComponent<Image>();
         },
         "Cover"},
        {"graphic outside every canvas is not hit",
         [](Image* under, Image* over, GameObject*) {
             over->transform()->SetParent(nullptr, true);
             under->transform()->SetParent(nullptr, true);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* canvas = MakeCanvas();
        Image* under = MakeImage("Under", canvas, {0, 0}, {200, 200});
        Image* over = MakeImage("Over", canvas, {0, 0}, {100, 100});
        c.setup(under, over, canvas);
        GameObject* hit = EventSystem::Raycast({400, 300});
        EXPECT_EQ(hit ? hit->name() : std::string(), c.expected);
        DestroyImmediate(canvas);
        // Popup is a root of its own and survives the canvas. The last case likewise detaches both
        // images, so they are looked up by name and removed, or a later lookup could find
        // leftovers.
        if (auto* p = GameObject::Find("Popup")) DestroyImmediate(p);
        for (const char* n : {"Under", "Over"})
            if (auto* g = GameObject::Find(n)) DestroyImmediate(g);
    }
}

TEST_F(Pointer, PressReleaseAndDragSequences) {
    struct Case {
        const char* name;
        std::function<void()> gesture;
        std::vector<std::string> events;
    };
    // The target covers screen 350..450 x 250..350.
    const Case cases[] = {
        {"tap", [] { EventSystem::Tap(Vector2{400, 300}); }, {"down", "up", "click"}},
        {"small move stays a tap",
         [] {
             EventSystem::PointerDown({400, 300});
             // The move is about 5.8 pixels long, which stays under the drag threshold, so no
             // begin or drag is sent and the release still clicks.
             EventSystem::PointerMove({405, 303});
             EventSystem::PointerUp({405, 303});
         },
         {"down", "up", "click"}},
        {"released elsewhere: no click",
         [] {
             EventSystem::PointerDown({400, 300});
             // The release point is off the target, yet the pressed object still gets its up; only
             // the click is withheld.
             EventSystem::PointerUp({100, 100});
         },
         {"down", "up"}},
        {"a drag past the threshold ends without a click", [] { EventSystem::Drag(Vector2{400, 300}, Vector2{440, 300}, 2); },
         {"down", "begin", "drag", "drag", "up", "end"}},
        {"drag by path", [] { EventSystem::Drag("Canvas/Target", {0, -60}, 3); }, {"down", "begin", "drag", "drag", "drag", "up", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* canvas = MakeCanvas();
        Image* target = MakeImage("Target", canvas, {0, 0}, {100, 100});
        auto* log = target->gameObject()->AddComponent<PointerLog>();
        c.gesture();
        // Compares the full order. In the two-step drag each step is 20 pixels, so the first
        // already passes the threshold and yields both begin and drag, the second only drag. On
        // release, up comes before end.
        EXPECT_EQ(log->events, c.events);
        DestroyImmediate(canvas);
    }
}

TEST_F(Pointer, DragOnAButtonInsideAScrollViewScrollsInsteadOfClicking) {
    GameObject* canvas = MakeCanvas();
    RectTransform* view = MakeRect("Scroll", canvas, {0, 0}, {200, 200});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = MovementType::Clamped;
    // Without inertia the content stops where the drag leaves it, so exact positions can be
    // checked.
    scroll->inertia = false;
    RectTransform* content = MakeRect("Content", view->gameObject(), {0, 0}, {200, 600});
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    // With anchors and pivot at the top, anchoredPosition.y equals the distance scrolled: 0 shows
    // the top and 600 - 200 = 400 the bottom.
    content->pivot = {0.5f, 1};
    // MakeRect set a width of 200, which under stretched anchors would be added to the view's 200
    // and give 400. Zero makes the content exactly as wide as the view.
    content->sizeDelta = {0, 600};
    scroll->content = content;
    Image* item = MakeImage("Item", content->gameObject(), {0, -50}, {100, 50});
    // Anchored to the content's top edge, the item's centre is 50 below it, inside the view until
    // the content scrolls.
    item->GetComponent<RectTransform>()->anchorMin = item->GetComponent<RectTransform>()->anchorMax = {0.5f, 1};
    int clicks = 0;
    item->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    std::vector<Vector2> changes;
    scroll->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });

    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    EXPECT_TRUE(EventSystem::Tap("Canvas/Scroll/Content/Item"));
    EXPECT_EQ(clicks, 1);

    // Drag up by 100 pixels: the content follows the finger, the button gets no click.
    EXPECT_TRUE(EventSystem::Drag("Canvas/Scroll/Content/Item", {30, 100}, 4));
    EXPECT_EQ(clicks, 1);
    // The x part of the drag, 30, is dropped and the full 100 upwards is kept, because the content
    // is still within its range of 400.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);  // horizontal scrolling is off
    // The normalized position is 1 at the top and 0 at the bottom: 1 - 100 / 400 = 0.75.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
    // Guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 0.75f, 1e-4f);

    // Clamped: dragging far past the end stops at the bottom of the content.
    EventSystem::Drag(Vector2{400, 300}, Vector2{400, 1000}, 3);
    // The finger moved 700 and the content was already at 100, but it stops at the limit of 400.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 400);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // Items scrolled out of the view cannot be hit through the mask.
    EXPECT_EQ(EventSystem::Raycast(EventSystem::ScreenCenterOf(item->gameObject())), nullptr);

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
}

TEST_F(Pointer, ElasticContentReturnsWithinTheBoundsAfterRelease) {
    GameObject* canvas = MakeCanvas();
    RectTransform* view = MakeRect("Scroll", canvas, {0, 0}, {200, 200});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Rules out coasting, so movement after the release comes from the pull back to the bounds
    // alone. The movement type is left at its default.
    scroll->inertia = false;
    RectTransform* content = MakeRect("Content", view->gameObject(), {0, 0}, {200, 400});
    scroll->content = content;
    scroll->horizontal = false;
    // Content spans -200..200 in y; the view -100..100. Pull it 300 down past its top.
    EventSystem::Drag(Vector2{400, 300}, Vector2{400, 0}, 3);
    // Has to be read before any frame runs, because the way back is made frame by frame. The bound
    // is -100, where the content's top edge at 200 meets the view's at 100.
    float pulled = content->anchoredPosition.y;
    EXPECT_LT(pulled, -100);  // past the bound of -100
    EXPECT_GT(pulled, -400);  // but by less than the finger moved
    Engine::StepFrames(30);
    // The tolerance is wide because the content approaches the bound gradually and need not sit
    // exactly on it after 30 frames.
    EXPECT_NEAR(content->anchoredPosition.y, -100, 0.5f);
}

// A button whose click handler destroys the button's object at once.
TEST_F(Pointer, HandlerThatDestroysItsObjectIsSafe) {
    GameObject* canvas = MakeCanvas();
    Image* img = MakeImage("Self", canvas, {0, 0}, {100, 100});
    auto* b = img->gameObject()->AddComponent<Button>();
    GameObject* g = img->gameObject();
    // Destroys the object while its own click is being dispatched, so the event system must not
    // touch it once the handler returns. The lambda holds a copy of the pointer and needs nothing
    // from the image.
    b->onClick.AddListener([g] { DestroyImmediate(g); });
    // A second click receiver on the same object, added after the button, so the dispatch still
    // has a handler to consider when the object disappears.
    img->gameObject()->AddComponent<PointerLog>();
    EXPECT_TRUE(EventSystem::Tap(Vector2{400, 300}));
    EXPECT_EQ(GameObject::Find("Canvas/Self"), nullptr);
    // The first tap still counts as handled although its target is gone; this one finds nothing at
    // the point.
    EXPECT_FALSE(EventSystem::Tap(Vector2{400, 300}));
}

TEST_F(Pointer, InputModuleTurnsInjectedMouseAndTouchesIntoEvents) {
    GameObject* canvas = MakeCanvas();
    Image* target = MakeImage("Target", canvas, {0, 0}, {100, 100});
    auto* log = target->gameObject()->AddComponent<PointerLog>();
    Input::SetMousePosition({400, 300});
    Input::SetMouseButton(0, true);
    Engine::Step();
    EXPECT_TRUE(log->events.empty()) << "without the module, input does not reach the UI";
    // The button has to be seen as released before the module is enabled, so that the next press
    // is a fresh one.
    Input::SetMouseButton(0, false);
    Engine::Step();

    EventSystem::EnableInputModule();
    ASSERT_TRUE(EventSystem::inputModuleEnabled());
    Input::SetMouseButton(0, true);
    Engine::Step();
    Engine::Step();  // held, not moved: nothing more
    Input::SetMouseButton(0, false);
    Engine::Step();
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "click"}));

    // A finger that stays Began presses once; moving it past the threshold drags.
    log->events.clear();
    Input::SetTouches({{7, {400, 300}, {}, TouchPhase::Began}});
    // Two frames with the same Began touch must give a single down, so the module has to remember
    // which finger it has already pressed.
    Engine::StepFrames(2);
    Input::SetTouches({{7, {400, 340}, {0, 40}, TouchPhase::Moved}});
    Engine::Step();
    // The finger lifts where it last moved to, so no further drag is sent, and after a drag there
    // is no click.
    Input::SetTouches({{7, {400, 340}, {}, TouchPhase::Ended}});
    Engine::Step();
    Input::SetTouches({});
    Engine::Step();
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));

    EventSystem::DisableInputModule();
    EXPECT_FALSE(EventSystem::inputModuleEnabled());
    log->events.clear();
    Input::SetMouseButton(0, true);
    Engine::Step();
    EXPECT_TRUE(log->events.empty());
    // The mouse button is still held here; clearing the input keeps that press out of later tests.
    Input::Reset();
}

}  // namespace
}  // namespace uitest

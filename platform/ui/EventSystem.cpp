/*
 * Turns pointer positions into press, drag, drop and click calls on UI objects. Each pointer id
 * has its own state in a shared map: Press fills it, PointerMove may turn the press into a drag,
 * and Release sends the closing events. Real input arrives through a frame hook, while Tap and
 * Drag run the same steps directly. Handlers can destroy objects, so the raw pointers in the event
 * data are refreshed from weak references after handler calls.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

float EventSystem::pixelDragThreshold = 10;

namespace {

// Objects are held weakly between calls: a handler may destroy what it was given.
struct PointerState {
    // These raw pointers are what handlers see. The Refs below are the lasting record, and Load
    // and Store copy between the two.
    PointerEventData data;
    Ref<GameObject> press, drag, pressRaycast;
    // With forced set, this object stands in for the raycast for the whole press, wherever the
    // pointer goes.
    Ref<GameObject> forcedTarget;
    bool forced = false;
    bool down = false;
};

// A std::map keeps references to its elements valid when others are inserted, so a handler may
// press another pointer while the caller still holds this one's state.
std::map<int, PointerState>& Pointers() {
    static std::map<int, PointerState> p;
    return p;
}

// Sibling indices from the root: a later key draws on top of an earlier one.
std::vector<int> DrawKey(const GameObject* g) {
    // Vectors compare element by element: {0, 2} sorts above {0, 1, 9}, and {0, 2, 1} sorts above
    // its parent {0, 2}, just as children are drawn over parents.
    std::vector<int> key;
    for (const Transform* t = &g->transform(); t; t = t->parent()) key.push_back(t->GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

// The walk starts at the object itself, so its own mask counts too. One enabled mask whose rect
// misses the point is enough to reject; a mask without a RectTransform is ignored.
bool InsideMasks(const GameObject* g, Vector2 p) {
    for (const Transform* t = &g->transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        bool masks = false;
        if (auto* m = o->GetComponent<RectMask2D>(); m && m->enabled()) masks = true;
        if (auto* m = o->GetComponent<Mask>(); m && m->enabled()) masks = true;
        if (!masks) continue;
        auto* r = o->GetComponent<RectTransform>();
        if (r && !Contains(r->ScreenRect(), p)) return false;
    }
    return true;
}

// Objects destroyed since the last Store come back as null. A change to these fields must be
// stored before the next Load, which would otherwise bring the old object back.
void Load(PointerState& s) {
    s.data.pointerPress = s.press.get();
    s.data.pointerDrag = s.drag.get();
    s.data.pointerPressRaycast = s.pressRaycast.get();
}

void Store(PointerState& s) {
    s.press = s.data.pointerPress;
    s.drag = s.data.pointerDrag;
    s.pressRaycast = s.data.pointerPressRaycast;
}

GameObject* LiveTarget(PointerState& s) {
    if (s.forced) return s.forcedTarget.get();
    return EventSystem::Raycast(s.data.position);
}

}  // namespace

std::vector<RaycastHit> EventSystem::RaycastAll(Vector2 p) { return RaycastAll(p, nullptr); }

// Returns hits with the topmost first. A graphic must be enabled, sit under an enabled root
// canvas, contain the point, and pass its masks and groups.
std::vector<RaycastHit> EventSystem::RaycastAll(Vector2 p, const Canvas* only) {
    struct Candidate {
        RaycastHit hit;
        std::vector<int> key;
    };
    std::vector<Candidate> found;
    for (auto* g : FindObjectsOfType<Graphic>()) {
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        auto* r = g->rectTransform();
        if (!r) continue;
        Canvas* root = r->rootCanvas();
        if (!root || !root->isActiveAndEnabled()) continue;
        if (only && root != only) continue;
        if (!Contains(r->ScreenRect(), p)) continue;
        if (!InsideMasks(g->gameObject(), p) || !GroupsAllowRaycasts(g->gameObject())) continue;
        found.push_back({{g->gameObject(), g, root->sortingOrder}, DrawKey(g->gameObject())});
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        // Both comparisons are reversed relative to drawing order: what is painted last should be
        // hit first. The root canvas order outranks any position in the hierarchy.
        if (a.hit.sortingOrder != b.hit.sortingOrder) return a.hit.sortingOrder > b.hit.sortingOrder;
        return a.key > b.key;
    });
    std::vector<RaycastHit> out;
    for (auto& c : found) out.push_back(c.hit);
    return out;
}

GameObject* EventSystem::Raycast(Vector2 p) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front().object;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    auto it = Pointers().find(pointerId);
    if (it == Pointers().end()) return false;
    // State entries outlive their release, so without this test a lifted finger would still count
    // as being over the UI.
    if (!it->second.down && pointerId != kMousePointerId) return false;
    return Raycast(it->second.data.position) != nullptr;
}

// Chooses the objects that the rest of the gesture belongs to. The press target is the
// pointer-down handler for the hit or, when there is none, its click handler, so that an object
// handling clicks alone can still be clicked.
static void Press(PointerState& s, GameObject* hit, Vector2 p) {
    auto& d = s.data;
    d.position = d.pressPosition = p;
    d.delta = {};
    d.dragging = false;
    d.eligibleForClick = true;
    // Set before any handler runs, so a handler given the data can switch it off; PointerMove then
    // starts the drag at any distance.
    d.useDragThreshold = true;
    d.clickCount = 1;
    d.pointerPressRaycast = d.pointerCurrentRaycast = hit;
    s.down = true;
    // Keeps the hit weakly, since OnPointerDown may destroy it and it is needed again for the drag
    // lookup.
    Ref<GameObject> hitRef = hit;
    GameObject* pressed = events::GetEventHandler<IPointerDownHandler>(hit);
    Ref<GameObject> pressedRef = pressed;
    if (pressed) {
        d.pointerPress = pressed;
        Store(s);
        events::Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    } else {
        pressedRef = events::GetEventHandler<IPointerClickHandler>(hitRef.get());
    }
    // Reads the targets again through the weak references, so an object destroyed by its own down
    // handler is not kept as the press target.
    d.pointerPress = pressedRef.get();
    d.pointerPressRaycast = d.pointerCurrentRaycast = hitRef.get();
    d.pointerDrag = events::GetEventHandler<IDragHandler>(hitRef.get());
    Store(s);
    if (d.pointerDrag)
        events::Execute<IInitializePotentialDragHandler>(d.pointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    Load(s);
}

void EventSystem::PointerDown(Vector2 p, int id) {
    auto& s = Pointers()[id];
    // Starting from a blank state drops any unfinished press of this id without sending it further
    // events.
    s = PointerState{};
    s.data.pointerId = id;
    Press(s, Raycast(p), p);
}

void EventSystem::PointerDownOn(GameObject* target, Vector2 p, int id) {
    auto& s = Pointers()[id];
    s = PointerState{};
    s.data.pointerId = id;
    s.forced = true;
    s.forcedTarget = target;
    Press(s, target, p);
}

bool EventSystem::IsPointerDown(int id) {
    auto it = Pointers().find(id);
    return it != Pointers().end() && it->second.down;
}

// Ignored unless the pointer is down. Position and delta are updated even when nothing can be
// dragged, so the release works from the latest point.
void EventSystem::PointerMove(Vector2 p, int id) {
    auto it = Pointers().find(id);
    if (it == Pointers().end() || !it->second.down) return;
    auto& s = it->second;
    auto& d = s.data;
    Load(s);
    d.delta = p - d.position;
    d.position = p;
    d.pointerCurrentRaycast = LiveTarget(s);
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        Vector2 moved = p - d.pressPosition;
        float dist = std::sqrt(moved.x * moved.x + moved.y * moved.y);
        // With the default threshold of 10, a move of (6, 8) has length 10 and starts the drag,
        // while (6, 7) does not. The distance is measured from the press point, so slow movement
        // adds up.
        if (d.useDragThreshold && dist < pixelDragThreshold) return;
        d.dragging = true;
        // Once a drag has begun, this press can no longer end in a click, even if the pointer
        // returns to its start.
        d.eligibleForClick = false;
        events::Execute<IBeginDragHandler>(d.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        Load(s);
    }
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
        // The drag takes over the press: the pressed object sees its release and no click.
        GameObject* pressed = d.pointerPress;
        // Cleared and stored before the call, so the later Release finds no press target and does
        // not send a second pointer-up.
        d.pointerPress = nullptr;
        Store(s);
        events::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        Load(s);
    }
    // Checked again because the handlers above may have destroyed the dragged object. The move
    // that starts a drag also delivers its first OnDrag.
    if (d.pointerDrag) events::Execute<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnDrag(d); });
    Load(s);
}

// Sends pointer-up first, then either click or drop, then end-drag, and returns whether a click
// was handled. The state is cleared at the end but its map entry remains.
static bool Release(PointerState& s, Vector2 p) {
    auto& d = s.data;
    Load(s);
    // Cleared before any handler runs, so a nested PointerUp for the same id returns at once
    // instead of releasing twice.
    s.down = false;
    d.delta = p - d.position;
    d.position = p;
    d.pointerCurrentRaycast = LiveTarget(s);
    bool clicked = false;
    if (d.pointerPress) {
        events::Execute<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        Load(s);
        // Looked up again because the pointer-up handler may have hidden or destroyed what was
        // under the pointer.
        d.pointerCurrentRaycast = LiveTarget(s);
    }
    GameObject* clickHandler = events::GetEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast);
    // The click handler found under the pointer now must be the object that was pressed, so
    // sliding off a button before letting go gives no click.
    if (d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick && !d.dragging) {
        clicked = events::Execute<IPointerClickHandler>(d.pointerPress, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        Load(s);
    } else if (d.pointerDrag && d.dragging) {
        // The drop goes to the object under the pointer, before the dragged object hears that its
        // drag has ended.
        if (GameObject* drop = events::GetEventHandler<IDropHandler>(d.pointerCurrentRaycast)) {
            events::Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(d); });
            Load(s);
        }
    }
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    // Sent whether or not something accepted the drop, as long as the dragged object still exists.
    if (d.pointerDrag && d.dragging) events::Execute<IEndDragHandler>(d.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag = nullptr;
    d.pointerPressRaycast = d.pointerCurrentRaycast = nullptr;
    Store(s);
    return clicked;
}

void EventSystem::PointerUp(Vector2 p, int id) {
    auto it = Pointers().find(id);
    if (it == Pointers().end() || !it->second.down) return;
    Release(it->second, p);
}

// An object without a RectTransform, or null, gives the middle of the screen.
Vector2 EventSystem::ScreenCenterOf(const GameObject* object) {
    if (object)
        if (auto* r = object->GetComponent<RectTransform>()) {
            Rect s = r->ScreenRect();
            return {s.x + s.width / 2, s.y + s.height / 2};
        }
    return {App::screenWidth() / 2.0f, App::screenHeight() / 2.0f};
}

static GameObject* FindByPath(const std::string& path, const char* what) {
    GameObject* g = GameObject::Find(path);
    if (!g) Log::Error(std::string("UI ") + what + ": no active object at '" + path + "'");
    return g;
}

bool EventSystem::Tap(Vector2 p) {
    // Uses the entry for pointer 0, which a touch with finger id 0 shares. Press and release
    // follow each other directly, with no frame between them.
    auto& s = Pointers()[0];
    s = PointerState{};
    Press(s, Raycast(p), p);
    return Release(s, p);
}

bool EventSystem::Tap(GameObject* target) {
    if (!target || target->IsDestroyed() || !target->activeInHierarchy()) {
        Log::Error("UI tap: the target is missing or inactive");
        return false;
    }
    Vector2 p = ScreenCenterOf(target);
    auto& s = Pointers()[0];
    s = PointerState{};
    // Forcing the target lets the tap reach it even when something else covers its centre.
    s.forced = true;
    s.forcedTarget = target;
    Press(s, target, p);
    return Release(s, p);
}

bool EventSystem::Tap(const std::string& path) {
    GameObject* g = FindByPath(path, "tap");
    return g ? Tap(g) : false;
}

// Expects the pointer to be down at the start point already. Four steps from x = 0 to 100 visit
// 25, 50, 75 and 100, so the last move lands on the end point before the release.
static bool DragSteps(Vector2 from, Vector2 to, int steps) {
    steps = std::max(steps, 1);
    bool began = false;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        EventSystem::PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        auto it = Pointers().find(0);
        // Noted during the loop because the release resets the dragging flag.
        if (it != Pointers().end() && it->second.data.dragging) began = true;
    }
    EventSystem::PointerUp(to);
    return began;
}

bool EventSystem::Drag(Vector2 from, Vector2 to, int steps) {
    PointerDown(from);
    return DragSteps(from, to, steps);
}

bool EventSystem::Drag(const std::string& path, Vector2 delta, int steps) {
    GameObject* g = FindByPath(path, "drag");
    if (!g) return false;
    Vector2 from = ScreenCenterOf(g);
    PointerDownOn(g, from);
    return DragSteps(from, from + delta, steps);
}

// Forgets all pointers without telling anyone: objects in mid-press or mid-drag get no closing
// events.
void EventSystem::Reset() { Pointers().clear(); }

namespace {

struct InputModule {
    // The hook's closure holds the one strong reference, so the token expires when the hook is
    // destroyed. That tells whether the module is enabled without a separate flag.
    std::weak_ptr<int> token;
    int hookId = 0;
    Vector2 lastMouse{};
};
InputModule& M() {
    static InputModule m;
    return m;
}

// A button pressed and released within one frame sends both events, down before up, so a fast
// click is not lost.
void ProcessInput() {
    auto& m = M();
    Vector2 mouse = Input::mousePosition();
    const int mouseId = EventSystem::kMousePointerId;
    if (Input::GetMouseButtonDown(0)) {
        EventSystem::PointerDown(mouse, mouseId);
    } else if (Input::GetMouseButton(0) && !(mouse == m.lastMouse)) {
        EventSystem::PointerMove(mouse, mouseId);
    }
    if (Input::GetMouseButtonUp(0)) EventSystem::PointerUp(mouse, mouseId);
    m.lastMouse = mouse;
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        bool down = EventSystem::IsPointerDown(t.fingerId);
        switch (t.phase) {
        case TouchPhase::Began:
            // A Began for a finger that is already down counts as a move, which keeps the current
            // press instead of restarting it.
            if (!down) EventSystem::PointerDown(t.position, t.fingerId);
            else EventSystem::PointerMove(t.position, t.fingerId);
            break;
        case TouchPhase::Moved:
        // Resting fingers are passed on too, so a drag in progress keeps receiving OnDrag with a
        // zero delta.
        case TouchPhase::Stationary:
            if (down) EventSystem::PointerMove(t.position, t.fingerId);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (down) EventSystem::PointerUp(t.position, t.fingerId);
            break;
        }
    }
}

}  // namespace

void EventSystem::EnableInputModule() {
    auto& m = M();
    // Calling this twice is harmless: a live token means the hook is in place, and a second one
    // would process each input twice.
    if (!m.token.expired()) return;
    auto alive = std::make_shared<int>(0);
    m.token = alive;
    // Records the current position first, so the hook does not mistake an old value for mouse
    // movement.
    m.lastMouse = Input::mousePosition();
    m.hookId = Engine::AddFrameHook(FramePhase::Network, [alive] { ProcessInput(); });
}

void EventSystem::DisableInputModule() {
    auto& m = M();
    if (m.token.expired()) return;
    // Uses the stored id, which is meaningful only while the token is alive; hence the check
    // above.
    Engine::RemoveFrameHook(m.hookId);
    m.token.reset();
}

bool EventSystem::inputModuleEnabled() { return !M().token.expired(); }

}  // namespace platform::ui

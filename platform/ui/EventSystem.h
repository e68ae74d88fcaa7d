#pragma once
// Pointer input for the UI: taps (down, up, click) and drags (begin, drag, end, drop) delivered to the
// handler interfaces that components implement.
//
// A press finds its target either by a scene path (the object itself, for scripts and tests) or by a hit
// test at a screen position: the raycast-target graphics of root canvases whose screen rect holds the point,
// inside every mask above them and not under a group that blocks raycasts, topmost first (higher canvas
// sorting order, then later in drawing order). From the target, each event goes to the nearest object at or
// above it with an active and enabled handler for it. A click reaches the object that took the press only
// when the release happens over the same click handler and no drag began; a drag begins once the pointer has
// moved `pixelDragThreshold` pixels from the press.
// Events are delivered at once, on the calling thread (the main thread).
#include <map>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"

namespace platform::ui {

class Graphic;
class Canvas;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    GameObject* pointerPressRaycast = nullptr;  // what the press hit
    GameObject* pointerPress = nullptr;         // the object that took the press
    GameObject* pointerDrag = nullptr;          // the object that takes drags
    GameObject* pointerCurrentRaycast = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

namespace events {
// The nearest object at or above `object` with an active, enabled component implementing I.
template <class I>
GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* g = object; g;) {
        for (auto& c : g->components())
            if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
        Transform* p = g->transform().parent();
        g = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}
// Calls fn on every active, enabled component of `object` implementing I; returns whether any was called.
template <class I, class F>
bool Execute(GameObject* object, F fn) {
    if (!object) return false;
    auto keep = object->shared_from_this();
    bool any = false;
    auto comps = object->components();
    for (auto& c : comps)
        if (!c->IsDestroyed() && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<I*>(c.get())) {
                any = true;
                Engine::Guard("UI event", [&] { fn(*h); });
            }
    return any;
}
}  // namespace events

struct RaycastHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
};

class EventSystem {
public:
    static float pixelDragThreshold;  // 10 pixels by default

    // Every hit at a screen position, topmost first.
    static std::vector<RaycastHit> RaycastAll(Vector2 screenPosition);
    static GameObject* Raycast(Vector2 screenPosition);
    // The same, against the graphics of one root canvas only (a canvas that is not a root finds nothing).
    static std::vector<RaycastHit> RaycastAll(Vector2 screenPosition, const Canvas* canvas);
    // Whether the pointer (or finger) with this id is over a user-interface element now: it is pressed (the
    // mouse also when up, once it has been seen) and a hit test at its last position finds something.
    static bool IsPointerOverGameObject(int pointerId);

    // The pointer, step by step (one state per pointer id). A press on nothing still tracks the pointer.
    static void PointerDown(Vector2 screenPosition, int pointerId = 0);
    static void PointerMove(Vector2 screenPosition, int pointerId = 0);
    static void PointerUp(Vector2 screenPosition, int pointerId = 0);
    // A press whose target is `target` whatever lies on top of it; moves and the release keep that target.
    static void PointerDownOn(GameObject* target, Vector2 screenPosition, int pointerId = 0);
    static bool IsPointerDown(int pointerId = 0);

    // A whole tap at a screen position or on the object at a scene path ("Canvas/Panel/OK"), at the
    // centre of its rect. Returns whether a click handler received the click; a missing or inactive object
    // is logged and does nothing.
    static bool Tap(Vector2 screenPosition);
    static bool Tap(const std::string& path);
    static bool Tap(GameObject* target);
    // A whole drag in `steps` moves (at least 1). Returns whether a drag began.
    static bool Drag(Vector2 from, Vector2 to, int steps = 5);
    static bool Drag(const std::string& path, Vector2 screenDelta, int steps = 5);

    // The screen centre of an object's rect (the screen centre for objects without one).
    static Vector2 ScreenCenterOf(const GameObject* object);
    // Forgets every pointer without sending events.
    static void Reset();

    // The input module: once a frame, before Update, turns the engine's injected mouse (button 0, pointer
    // id -1) and touches (pointer id = finger id) into pointer events. A touch that stays Began counts as
    // pressed once. Installed for the current boot; a new boot starts without it.
    static void EnableInputModule();
    static void DisableInputModule();
    static bool inputModuleEnabled();
    static constexpr int kMousePointerId = -1;
};

}  // namespace platform::ui

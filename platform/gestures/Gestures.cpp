/*
 * Turns touches, or a held mouse button, into touch, tap, drag, pinch and twist events. Once per
 * frame Process compares the current pointers with the fingers stored by the previous step, sorts
 * them into down and lifted, and raises events in a fixed order: touches, one-finger drag, finger
 * pair, then lifts. Thresholds are measured from start values and deltas from last values, so both
 * are updated after the events that use them. One drag can be active at a time, with one finger or
 * two.
 */
#include "platform/gestures/Gestures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/FrameHooks.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Finger {
    int id = 0;
    Vector2 start;   // where it went down (or where it was when the gesture state last restarted)
    Vector2 last;    // at the previous step
    Vector2 pos;     // now
    double downTime = 0;
    bool tapCandidate = false;
};

// The geometry of the two fingers that went down first. The start values decide when a gesture
// begins, the last values give the change it reports.
struct Pair {
    int a = -1, b = -1;
    Vector2 startA, startB, startMid, lastMid;
    float startDist = 0, lastDist = 0;
    float startAngle = 0, lastAngle = 0;
    bool pinching = false, twisting = false;
};

// For a two-finger drag, `finger` holds the id of the pair's first finger.
struct DragState {
    bool active = false;
    bool twoFinger = false;
    int finger = -1;
};

struct State {
    std::weak_ptr<int> hook;
    std::vector<Finger> fingers;  // down, in the order they went down
    Pair pair;
    DragState drag;
};
State& S() {
    static State s;
    return s;
}

// Kept apart from State so that Reset leaves the switches as they are.
struct Switches {
    bool twist = true, pinch = true;
};
Switches& W() {
    static Switches w;
    return w;
}

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
float AngleOf(Vector2 from, Vector2 to) { return std::atan2(to.y - from.y, to.x - from.x) * 180 / kPi; }
// Brings an angle into (-180, 180], so a turn across the seam stays small: from 179 to -179 the
// difference is -358, which becomes 2.
float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

struct Pointer {
    int id;
    Vector2 position;
    bool down;
};

// Ended and cancelled touches stay in the list with `down` false, so Process gets their final
// position. The mouse counts as finger 0 when there are no touches; once released it is missing
// from the list, which Process takes as a lift at the last known position.
std::vector<Pointer> ReadPointers() {
    std::vector<Pointer> out;
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch t = Input::GetTouch(i);
        out.push_back({t.fingerId, t.position, t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled});
    }
    if (n == 0 && Input::GetMouseButton(0)) out.push_back({0, Input::mousePosition(), true});
    return out;
}

Gesture Make(Vector2 position, Vector2 delta, int touchCount, int finger) {
    Gesture g;
    g.position = position;
    g.deltaPosition = delta;
    // Each event made here costs a raycast from its position.
    g.pickedObject = Gestures::PickObject(position);
    g.touchCount = touchCount;
    g.fingerIndex = finger;
    return g;
}

// Clears the pinching and twisting flags too, so both have to pass their thresholds again from the
// new base.
void RebasePair(Pair& p, const Finger& a, const Finger& b) {
    p = {};
    p.a = a.id;
    p.b = b.id;
    p.startA = a.pos;
    p.startB = b.pos;
    p.startMid = p.lastMid = (a.pos + b.pos) * 0.5f;
    p.startDist = p.lastDist = Length(b.pos - a.pos);
    p.startAngle = p.lastAngle = AngleOf(a.pos, b.pos);
}

}  // namespace

void Gestures::Enable() {
    // A true result means the hook was newly set up; fingers from before are dropped and both
    // switches return to on. Other calls leave the running state alone.
    if (ui::detail::EnsureFrameHook(S().hook, FramePhase::Update, [] { Process(); })) {
        Reset();
        W() = {};
    }
}

void Gestures::SetTwistEnabled(bool on) { W().twist = on; }
void Gestures::SetPinchEnabled(bool on) { W().pinch = on; }
bool Gestures::twistEnabled() { return W().twist; }
bool Gestures::pinchEnabled() { return W().pinch; }

// The token is held weakly, so this turns false once its owner lets go.
bool Gestures::enabled() { return !S().hook.expired(); }

// Raises no events, not even for an open drag. A finger still down is taken as new at the next
// step and gets On_TouchStart again.
void Gestures::Reset() {
    auto& s = S();
    s.fingers.clear();
    s.pair = {};
    s.drag = {};
}

GameObject* Gestures::PickObject(Vector2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay({screen.x, screen.y, 0}), hit)) return nullptr;
    return hit.gameObject();
}

void Gestures::Process() {
    auto& s = S();
    const double now = Time::unscaledTime();
    const std::vector<Pointer> pointers = ReadPointers();

    // Which tracked fingers lifted (ended, or gone from the input), which moved, which are new.
    std::vector<Finger> lifted;
    std::vector<Finger> down;
    // Works on copies: s.fingers keeps the previous step's list until the end, and the test for
    // new fingers relies on that.
    for (Finger f : s.fingers) {
        auto it = std::find_if(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == f.id; });
        if (it != pointers.end()) f.pos = it->position;
        (it != pointers.end() && it->down ? down : lifted).push_back(f);
    }
    for (const Pointer& p : pointers) {
        // A touch first seen when it has already ended is skipped and raises nothing.
        if (!p.down) continue;
        if (std::any_of(s.fingers.begin(), s.fingers.end(), [&](const Finger& f) { return f.id == p.id; })) continue;
        Finger f;
        f.id = p.id;
        f.start = f.last = f.pos = p.position;
        f.downTime = now;
        f.tapCandidate = s.fingers.empty() && down.empty() && lifted.empty();
        down.push_back(f);
    }
    if (down.size() + lifted.size() > 1)
        for (Finger& f : down) f.tapCandidate = false;
    // The flag is carried from step to step, so a finger that strays and comes back is still no
    // tap.
    for (Finger& f : down)
        if (Length(f.pos - f.start) >= kDragStartPixels) f.tapCandidate = false;
    // Lift events report the count including the lifted fingers: when one of two lifts, On_TouchUp
    // says 2 and the other finger's On_TouchDown says 1.
    const int countBefore = static_cast<int>(down.size() + lifted.size());
    const int countNow = static_cast<int>(down.size());

    // Per-finger touches: new fingers start, the others are held, lifted ones end.
    for (const Finger& f : down) {
        const bool isNew = std::none_of(s.fingers.begin(), s.fingers.end(), [&](const Finger& o) { return o.id == f.id; });
        (isNew ? On_TouchStart : On_TouchDown).Invoke(Make(f.pos, f.pos - f.last, countNow, f.id));
    }
    for (const Finger& f : lifted) On_TouchUp.Invoke(Make(f.pos, f.pos - f.last, countBefore, f.id));

    // One finger: drag start, then steps.
    if (!s.drag.active && down.size() == 1 && lifted.empty()) {
        Finger& f = down[0];
        if (Length(f.pos - f.start) >= kDragStartPixels) {
            s.drag = {true, false, f.id};
            f.tapCandidate = false;
            On_DragStart.Invoke(Make(f.pos, f.pos - f.last, 1, f.id));
        }
    } else if (s.drag.active && !s.drag.twoFinger) {
        for (const Finger& f : down)
            if (f.id == s.drag.finger && !(f.pos == f.last)) On_Drag.Invoke(Make(f.pos, f.pos - f.last, countNow, f.id));
    }

    // Two fingers: the first two down make the pair.
    if (down.size() >= 2) {
        const Finger &a = down[0], &b = down[1];
        Pair& p = s.pair;
        // A new pair takes this step as its base; movement is judged from the next step on.
        if (p.a != a.id || p.b != b.id) {
            RebasePair(p, a, b);
            if (lifted.empty()) On_TouchStart2Fingers.Invoke(Make((a.pos + b.pos) * 0.5f, {}, 2, a.id));
        } else {
            const Vector2 mid = (a.pos + b.pos) * 0.5f;
            const float dist = Length(b.pos - a.pos);
            const float angle = AngleOf(a.pos, b.pos);
            // The midpoint must have travelled far enough and both fingers must have moved broadly
            // the same way. Moves of (10,0) and (8,3) give a dot product of 80 and pass; (-10,0)
            // and (10,0) give -100, and a resting finger gives 0.
            if (!s.drag.active && down.size() == 2 && lifted.empty() && !p.pinching && !p.twisting &&
                Length(mid - p.startMid) >= kDragStartPixels && Dot(a.pos - p.startA, b.pos - p.startB) > 0) {
                s.drag = {true, true, a.id};
                On_DragStart.Invoke(Make(mid, mid - p.lastMid, 2, a.id));
            } else if (s.drag.active && s.drag.twoFinger && !(mid == p.lastMid)) {
                On_Drag.Invoke(Make(mid, mid - p.lastMid, 2, s.drag.finger));
            }
            if (W().pinch && !p.pinching && std::fabs(dist - p.startDist) >= kPinchStartPixels) {
                p.pinching = true;
                // Going back to the start distance makes the first event report the whole change:
                // from 100, a pinch that begins at 130 reports 30, then 5 at 135. The switch is
                // tested at the start, so turning it off does not stop a pinch under way.
                p.lastDist = p.startDist;
            }
            if (p.pinching && dist != p.lastDist) {
                Gesture g = Make(mid, mid - p.lastMid, countNow, a.id);
                g.deltaPinch = dist - p.lastDist;
                p.lastDist = dist;
                On_Pinch.Invoke(g);
            }
            if (W().twist && !p.twisting && std::fabs(Wrap(angle - p.startAngle)) >= kTwistStartDegrees) {
                p.twisting = true;
                p.lastAngle = p.startAngle;
            }
            // Taken after lastAngle was set back to the start, so the first twist event also
            // includes the turn that led up to it. From 170 to -170 this gives 20.
            const float turn = Wrap(angle - p.lastAngle);
            if (p.twisting && turn != 0) {
                Gesture g = Make(mid, mid - p.lastMid, countNow, a.id);
                g.twistAngle = turn;
                p.lastAngle = angle;
                On_Twist.Invoke(g);
            }
            if (!p.pinching) p.lastDist = dist;
            if (!p.twisting) p.lastAngle = angle;
            p.lastMid = mid;
        }
    }

    // Lifts: the drag ends, a still short touch is a tap.
    for (const Finger& f : lifted) {
        const bool inDrag = s.drag.active && (s.drag.twoFinger ? (f.id == s.pair.a || f.id == s.pair.b) : f.id == s.drag.finger);
        if (inDrag) {
            const Vector2 at = s.drag.twoFinger ? s.pair.lastMid : f.pos;
            const int finger = s.drag.finger;
            // Cleared before the event, so if both fingers of a pair lift in one step, the second
            // finds no active drag and On_DragEnd is raised once.
            s.drag = {};
            On_DragEnd.Invoke(Make(at, {}, countBefore, finger));
        }
        // The distance is tested again because the loop that withdraws tap candidates covers
        // fingers still down, not one that moved in its last step.
        if (f.tapCandidate && Length(f.pos - f.start) < kDragStartPixels && now - f.downTime <= kTapMaxSeconds)
            On_SimpleTap.Invoke(Make(f.pos, {}, 1, f.id));
    }
    // After a lift the remaining fingers start afresh from where they are.
    if (!lifted.empty()) {
        // Without a new start, distance travelled before the lift would count toward the threshold
        // and could begin a drag at once.
        for (Finger& f : down) {
            f.start = f.pos;
            f.tapCandidate = false;
        }
        // Has to follow the loop over lifted fingers, which reads the pair to end a two-finger
        // drag. Two fingers that remain form a pair here without On_TouchStart2Fingers.
        s.pair = {};
        if (down.size() >= 2) RebasePair(s.pair, down[0], down[1]);
    }
    // Comes after the events, whose deltas are pos - last.
    for (Finger& f : down) f.last = f.pos;
    s.fingers = std::move(down);
}

}  // namespace platform

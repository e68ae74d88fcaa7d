/*
 * Finds which trigger boxes and solid colliders overlap and turns the changes between steps into
 * enter, stay and exit calls. Step gathers the live colliders, tests pairs through Overlap,
 * compares the outcome with the contact list kept in S(), and tells the receivers once that list
 * is settled. Overlap reduces the trigger to a world-space box and picks its test by the other
 * shape: separating axes for a box, distance to the box for a sphere or capsule.
 */
#include "platform/physics/Triggers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/FrameHooks.h"

namespace platform {

namespace {

struct Box {
    Vector3 c;
    Vector3 axis[3];
    float half[3];
};

// Half extents are absolute values, so a mirrored scale still gives a usable box: size 2 at scale
// -3 has a half extent of 3.
Box WorldBox(const BoxCollider& b) {
    const Transform* t = b.transform();
    const Vector3 s = t->lossyScale();
    const Quaternion r = t->rotation();
    Box w;
    w.c = t->TransformPoint(b.center);
    w.axis[0] = r * Vector3{1, 0, 0};
    w.axis[1] = r * Vector3{0, 1, 0};
    w.axis[2] = r * Vector3{0, 0, 1};
    w.half[0] = std::fabs(b.size.x * s.x) / 2;
    w.half[1] = std::fabs(b.size.y * s.y) / 2;
    w.half[2] = std::fabs(b.size.z * s.z) / 2;
    return w;
}

// Clamping the offset along each box axis gives the nearest point of the box. With a half extent
// of 1, a point 3 out along that axis is 2 away; a point inside is at distance 0.
float DistanceToBox(const Box& b, Vector3 p) {
    const Vector3 d = p - b.c;
    Vector3 closest = b.c;
    for (int i = 0; i < 3; ++i) closest += b.axis[i] * std::clamp(Vector3::Dot(d, b.axis[i]), -b.half[i], b.half[i]);
    return (p - closest).magnitude();
}

float Largest(Vector3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

// Separating axis test: two boxes are apart exactly when their projections are disjoint on a face
// normal of either box or on a cross product of one edge direction from each, 15 axes in total.
bool BoxBox(const Box& a, const Box& b) {
    std::vector<Vector3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(a.axis[i]);
        axes.push_back(b.axis[i]);
        for (int j = 0; j < 3; ++j) axes.push_back(Vector3::Cross(a.axis[i], b.axis[j]));
    }
    const Vector3 d = b.c - a.c;
    for (Vector3 n : axes) {
        // Parallel edges give a cross product near zero, which has no direction to test; the face
        // normals already cover that case.
        if (n.magnitude() < 1e-6f) continue;
        n = n.normalized();
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(Vector3::Dot(a.axis[i], n));
            rb += b.half[i] * std::fabs(Vector3::Dot(b.axis[i], n));
        }
        // The centres lie further apart along n than both projected half widths together, so this
        // one axis settles it.
        if (std::fabs(Vector3::Dot(d, n)) > ra + rb) return false;
    }
    return true;
}

// A pair that overlapped in the last step. Weak pointers let either collider die without the list
// keeping it alive; `seen` marks the pairs found again during the current step.
struct Contact {
    std::weak_ptr<Component> trigger, other;
    bool seen = false;
};

struct State {
    std::weak_ptr<int> hook;
    std::vector<Contact> contacts;
};
State& S() {
    static State s;
    return s;
}

bool Live(const Collider* c) { return c && !c->IsDestroyed() && c->isActiveAndEnabled(); }

template <class Fn>
void Tell(Collider* at, Collider* other, Fn fn) {
    // An earlier call for the same pair may have destroyed this end, so it is checked before its
    // components are listed.
    if (!at || at->IsDestroyed()) return;
    for (auto* c : at->gameObject()->GetComponents<Component>())
        if (auto* r = dynamic_cast<TriggerReceiver*>(c)) fn(*r, other);
}

}  // namespace

bool Triggers::Overlap(const BoxCollider& trigger, const Collider& other) {
    const Box a = WorldBox(trigger);
    if (auto* box = dynamic_cast<const BoxCollider*>(&other)) return BoxBox(a, WorldBox(*box));
    const Transform* t = other.transform();
    const Vector3 s = t->lossyScale();
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&other))
        return DistanceToBox(a, t->TransformPoint(sphere->center)) <= std::fabs(sphere->radius) * Largest(s);
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&other)) {
        const int k = (cap->direction == 0 || cap->direction == 2) ? cap->direction : 1;
        const Vector3 localAxis = k == 0 ? Vector3{1, 0, 0} : (k == 1 ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
        const float axisScale = std::fabs(k == 0 ? s.x : (k == 1 ? s.y : s.z));
        const float side = k == 0 ? std::max(std::fabs(s.y), std::fabs(s.z))
                                  : (k == 1 ? std::max(std::fabs(s.x), std::fabs(s.z)) : std::max(std::fabs(s.x), std::fabs(s.y)));
        const float r = std::fabs(cap->radius) * side;
        // Distance from the centre to each end sphere's centre. At scale 1, height 4 and radius
        // 0.5 give 1.5; height 0.5 gives 0, and the samples below collapse into one sphere.
        const float half = std::max(std::fabs(cap->height) * axisScale / 2 - r, 0.0f);
        const Vector3 c = t->TransformPoint(cap->center);
        const Vector3 axis = (t->rotation() * localAxis).normalized();
        // The factor i / 8 - 1 runs from -1 to 1, so both end spheres and the middle are among the
        // samples. With a half of 1.5 they lie 0.1875 apart.
        for (int i = 0; i <= 16; ++i)
            if (DistanceToBox(a, c + axis * (half * (float(i) / 8 - 1))) <= r) return true;
        return false;
    }
    return false;
}

void Triggers::Enable() {
    // Contacts carried over from before a newly installed hook would give false stays and exits,
    // so they are dropped.
    if (ui::detail::EnsureFrameHook(S().hook, FramePhase::Animation, [] { Step(); })) S().contacts.clear();
}

int Triggers::contactCount() { return int(S().contacts.size()); }

void Triggers::Step() {
    auto& s = S();
    std::vector<BoxCollider*> triggers;
    std::vector<Collider*> movers;
    for (Component* c : AllSceneComponents()) {
        auto* col = dynamic_cast<Collider*>(c);
        if (!Live(col)) continue;
        if (col->isTrigger) {
            if (auto* box = dynamic_cast<BoxCollider*>(col)) triggers.push_back(box);
        } else {
            movers.push_back(col);
        }
    }
    for (auto& k : s.contacts) k.seen = false;
    struct Call {
        bool enter;
        std::weak_ptr<Component> trigger, other;
    };
    std::vector<Call> calls;
    for (BoxCollider* t : triggers) {
        for (Collider* m : movers) {
            if (m->gameObject() == t->gameObject() || !Overlap(*t, *m)) continue;
            // A destroyed collider's weak pointer locks to null and cannot match, even if a new
            // collider has taken its address.
            auto it = std::find_if(s.contacts.begin(), s.contacts.end(), [&](const Contact& k) {
                return k.trigger.lock().get() == t && k.other.lock().get() == m;
            });
            const bool enter = it == s.contacts.end();
            if (enter) {
                // Entered as already seen, or the sweep below would drop the pair in the step that
                // found it.
                s.contacts.push_back({t->weak_from_this(), m->weak_from_this(), true});
            } else {
                it->seen = true;
            }
            calls.push_back({enter, t->weak_from_this(), m->weak_from_this()});
        }
    }
    // Ended pairs are moved out before a receiver runs, so contactCount() called from a receiver
    // already gives the new count.
    std::vector<Contact> left;
    for (auto it = s.contacts.begin(); it != s.contacts.end();) {
        if (it->seen) {
            ++it;
        } else {
            left.push_back(*it);
            it = s.contacts.erase(it);
        }
    }
    // Receivers may destroy objects or switch colliders as they hear; each call checks both ends again.
    auto collider = [](const std::weak_ptr<Component>& w) { return static_cast<Collider*>(w.lock().get()); };
    // Exits go out before enters and stays, so an object passing from one trigger to another in a
    // single step hears the old one end first.
    for (const Contact& k : left) {
        Collider *t = collider(k.trigger), *o = collider(k.other);
        if (!Live(t) || !Live(o)) continue;  // switched off or gone: forgotten without an exit
        Tell(t, o, [](TriggerReceiver& r, Collider* x) { r.OnTriggerExit(x); });
        Tell(o, t, [](TriggerReceiver& r, Collider* x) { r.OnTriggerExit(x); });
    }
    for (const Call& c : calls) {
        Collider *t = collider(c.trigger), *o = collider(c.other);
        if (!t || !o || t->IsDestroyed() || o->IsDestroyed()) continue;
        if (c.enter) {
            Tell(t, o, [](TriggerReceiver& r, Collider* x) { r.OnTriggerEnter(x); });
            Tell(o, t, [](TriggerReceiver& r, Collider* x) { r.OnTriggerEnter(x); });
        } else {
            Tell(t, o, [](TriggerReceiver& r, Collider* x) { r.OnTriggerStay(x); });
            Tell(o, t, [](TriggerReceiver& r, Collider* x) { r.OnTriggerStay(x); });
        }
    }
}

}  // namespace platform

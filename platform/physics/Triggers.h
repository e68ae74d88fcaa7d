#pragma once
// Trigger contacts: once a frame, after animation (and tweens started earlier), every box collider marked
// `isTrigger` is tested against every collider that is not a trigger; a pair that starts to overlap gets
// OnTriggerEnter, one that still overlaps OnTriggerStay, one that stops OnTriggerExit. Each of the two objects'
// components that implement TriggerReceiver hears it with the other collider. Only enabled colliders of
// active objects count; a pair whose collider is disabled, deactivated or destroyed is forgotten without an
// exit (as the engine does). Shapes other than boxes do not act as triggers.
//
// The step runs once a collider has awakened in this boot (a collider may become a trigger later).
#include "platform/Object.h"
#include "platform/physics/Collider.h"

namespace platform {

class TriggerReceiver {
public:
    virtual ~TriggerReceiver() = default;
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
};

class Triggers {
public:
    // Installs the per-frame step for this boot. Safe to call again.
    static void Enable();
    // One contact step (the frame hook calls it).
    static void Step();
    // Whether the trigger box and the collider overlap now (touching counts). A capsule is tested as the
    // spheres at 17 points along its axis.
    static bool Overlap(const BoxCollider& trigger, const Collider& other);
    // Pairs that overlap now (after the last step).
    static int contactCount();
};

}  // namespace platform

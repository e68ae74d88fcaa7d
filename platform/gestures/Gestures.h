#pragma once
// The touch-gesture kit: reads the injected touches (or, with no touch down, mouse button 0 as one finger)
// once a frame at the start of the frame's update step, and raises gesture events there.
//
// Recognition (screen pixels, bottom-left origin; times on the unscaled clock):
//   simple tap   one finger down and up again within kTapMaxSeconds, never moved kDragStartPixels from where
//                it went down, with no other finger down meanwhile
//   drag         one finger that moves kDragStartPixels from where it went down (the only finger down):
//                On_DragStart, then On_Drag in each frame it moves (touchCount says how many fingers are down
//                then), On_DragEnd when it lifts. Two fingers that move together (their midpoint moves
//                kDragStartPixels and both go the same way) start a drag of their midpoint instead, whose
//                events carry touchCount 2; it ends when either lifts.
//   pinch        two fingers whose distance changed kPinchStartPixels since the second went down: then
//                On_Pinch in each frame the distance changes, deltaPinch = change since the last event
//                (positive apart)
//   twist        two fingers whose line turned kTwistStartDegrees since the second went down: then On_Twist
//                in each frame it turns, twistAngle = degrees since the last event (positive anticlockwise
//                on screen)
//   touches    per finger, before the gestures of the step: On_TouchStart in the step a finger goes down,
//                On_TouchDown in every later step it stays down (moved or not), On_TouchUp in the step it
//                lifts; fingerIndex is that finger, touchCount the fingers down (for the lift: before it)
// When a finger lifts, the fingers still down start afresh from where they are (no drag, tap or
// two-finger gesture carries over). `pickedObject` is the object of the nearest collider under `position`,
// by a ray from the main camera (Camera::main()); empty without a main camera or a hit.
//
// The kit runs once Enable() was called in this boot (the components that listen call it); Reset() forgets
// the fingers it tracks.
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

struct Gesture {
    Vector2 position;          // the finger (a two-finger gesture: the midpoint)
    Vector2 deltaPosition;     // movement since the last event of this gesture
    Ref<GameObject> pickedObject;
    int touchCount = 0;        // fingers down
    float twistAngle = 0;      // degrees since the last event
    float deltaPinch = 0;      // pixels since the last event
    int fingerIndex = 0;       // finger id of the touch (0 for the mouse)
};

class Gestures {
public:
    static constexpr float kTapMaxSeconds = 0.5f;
    static constexpr float kDragStartPixels = 8;
    static constexpr float kPinchStartPixels = 5;
    static constexpr float kTwistStartDegrees = 2;

    static inline Event<const Gesture&> On_SimpleTap;
    static inline Event<const Gesture&> On_DragStart;
    static inline Event<const Gesture&> On_Drag;
    static inline Event<const Gesture&> On_DragEnd;
    static inline Event<const Gesture&> On_Twist;
    static inline Event<const Gesture&> On_Pinch;
    // Raised in the frame a second finger goes down beside a first one (at their midpoint, touchCount 2).
    static inline Event<const Gesture&> On_TouchStart2Fingers;

    // Recognition switches for twist and pinch (both on again at each boot); off, that gesture never starts.
    static void SetTwistEnabled(bool on);
    static void SetPinchEnabled(bool on);
    static bool twistEnabled();
    static bool pinchEnabled();
    static inline Event<const Gesture&> On_TouchStart;
    static inline Event<const Gesture&> On_TouchDown;
    static inline Event<const Gesture&> On_TouchUp;

    // Installs the per-frame step for this boot (again after a new boot). Safe to call again.
    static void Enable();
    static bool enabled();
    static void Reset();
    // One recognition step over the current input (the frame hook calls it).
    static void Process();
    // The object a ray from the main camera through `screen` hits first, or null.
    static GameObject* PickObject(Vector2 screen);
};

}  // namespace platform

#pragma once
// Motion sensor readings of the device, in units of g (1 = 9.81 m/s^2), device axes: x to the right of the
// screen, y up along the screen, z out of the screen towards the viewer. Held upright in portrait the
// device reads (0, -1, 0) for both. Tests set the readings; the AR stand-in's timeline scripts them
// (ArTimeline.h, "accelerometer"). A reading that is not finite is refused (logged, the old one kept).
#include "platform/Math.h"

namespace platform {

class Sensors {
public:
    // The acceleration the device feels (gravity included).
    static Vector3 acceleration();
    // The part of it that is gravity.
    static Vector3 gravity();

    static void SetAcceleration(Vector3 g);
    static void SetGravity(Vector3 g);
    // Back to upright and still.
    static void Reset();
};

}  // namespace platform

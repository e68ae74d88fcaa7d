/*
 * Holds the latest acceleration and gravity readings as two independent values that start upright,
 * change only through the setters and return to upright on Reset.
 */
#include "platform/Sensors.h"

#include <cmath>

#include "platform/Log.h"

namespace platform {

namespace {
const Vector3 kUpright{0, -1, 0};
Vector3 sAcceleration = kUpright;
Vector3 sGravity = kUpright;

// One NaN or infinite component refuses the whole vector, so a reading is never half updated.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Vector3 Sensors::acceleration() { return sAcceleration; }
Vector3 Sensors::gravity() { return sGravity; }

void Sensors::SetAcceleration(Vector3 g) {
    if (!Finite(g)) {
        Log::Warning("Sensors: acceleration that is not finite refused");
        return;
    }
    sAcceleration = g;
}

void Sensors::SetGravity(Vector3 g) {
    if (!Finite(g)) {
        Log::Warning("Sensors: gravity that is not finite refused");
        return;
    }
    sGravity = g;
}

void Sensors::Reset() {
    sAcceleration = kUpright;
    sGravity = kUpright;
}

}  // namespace platform

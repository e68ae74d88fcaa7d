#pragma once
// Touch sequences for the driver's gesture steps: what the fingers report, frame by frame, for a tap, a
// one-finger drag, a two-finger pinch and a two-finger twist at screen positions (pixels, bottom-left origin,
// as platform::Input reports them).
//
// Every sequence ends with a frame whose touches are all Ended, followed by one frame with no touch, so a
// reader of the touches sees each finger begin, move and end exactly once. Moves are spread evenly over
// `frames` (at least 1) steps; each step's deltaPosition is the movement since the frame before.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Input.h"

namespace driver {

using TouchFrame = std::vector<platform::Touch>;

namespace detail {
inline platform::Touch Finger(int id, platform::Vector2 at, platform::Vector2 delta, platform::TouchPhase phase) {
    platform::Touch t;
    t.fingerId = id;
    t.position = at;
    t.deltaPosition = delta;
    t.phase = phase;
    return t;
}

// Fingers that follow `place(finger, fraction)` from fraction 0 (Began) through `frames` moves to 1, then end.
template <class Place>
std::vector<TouchFrame> Follow(int fingers, int frames, Place place) {
    frames = std::max(frames, 1);
    std::vector<TouchFrame> out;
    TouchFrame began;
    for (int f = 0; f < fingers; ++f) began.push_back(Finger(f, place(f, 0.0), {0, 0}, platform::TouchPhase::Began));
    out.push_back(began);
    for (int step = 1; step <= frames; ++step) {
        TouchFrame moved;
        for (int f = 0; f < fingers; ++f) {
            const platform::Vector2 now = place(f, double(step) / frames);
            const platform::Vector2 before = out.back()[static_cast<size_t>(f)].position;
            moved.push_back(Finger(f, now, {now.x - before.x, now.y - before.y}, platform::TouchPhase::Moved));
        }
        out.push_back(moved);
    }
    TouchFrame ended;
    for (int f = 0; f < fingers; ++f)
        ended.push_back(Finger(f, out.back()[static_cast<size_t>(f)].position, {0, 0}, platform::TouchPhase::Ended));
    out.push_back(ended);
    out.push_back({});
    return out;
}
}  // namespace detail

// One finger down for a frame, up the next.
inline std::vector<TouchFrame> TapTouches(platform::Vector2 at) {
    return {{detail::Finger(0, at, {0, 0}, platform::TouchPhase::Began)},
            {detail::Finger(0, at, {0, 0}, platform::TouchPhase::Ended)},
            {}};
}

// One finger from `from` to `to`.
inline std::vector<TouchFrame> DragTouches(platform::Vector2 from, platform::Vector2 to, int frames) {
    return detail::Follow(1, frames, [&](int, double k) {
        return platform::Vector2{float(from.x + (to.x - from.x) * k), float(from.y + (to.y - from.y) * k)};
    });
}

// Two fingers on a horizontal line through `at`, their distance going from `fromDistance` to `toDistance`
// (a larger end distance pinches out).
inline std::vector<TouchFrame> PinchTouches(platform::Vector2 at, double fromDistance, double toDistance, int frames) {
    return detail::Follow(2, frames, [&](int finger, double k) {
        const double half = (fromDistance + (toDistance - fromDistance) * k) / 2;
        const double side = finger == 0 ? -1 : 1;
        return platform::Vector2{float(at.x + side * half), at.y};
    });
}

// Two fingers `distance` apart around `at`, turning together by `degrees` (positive: counter-clockwise on a
// screen whose y grows upwards).
inline std::vector<TouchFrame> TwistTouches(platform::Vector2 at, double distance, double degrees, int frames) {
    return detail::Follow(2, frames, [&](int finger, double k) {
        const double a = (degrees * k + (finger == 0 ? 180.0 : 0.0)) * 3.14159265358979323846 / 180.0;
        return platform::Vector2{float(at.x + std::cos(a) * distance / 2), float(at.y + std::sin(a) * distance / 2)};
    });
}

}  // namespace driver

// The primary pointer that tap rules poll (the first touch, else mouse button 0) and the engine's random
// numbers.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/Input.h"
#include "platform/Random.h"

namespace {

using platform::Input;
using platform::TouchPhase;

// The finger id defaults to 0, so just a second simultaneous touch has to give its own.
platform::Touch At(float x, float y, TouchPhase phase, int finger = 0) {
    platform::Touch t;
    t.fingerId = finger;
    t.position = {x, y};
    t.phase = phase;
    return t;
}

TEST(PrimaryPointer, TheFirstTouchWinsOverTheMouseAndItsPhasesArePressAndRelease) {
    Input::Reset();
    struct Case {
        std::vector<platform::Touch> touches;
        bool mouseDown;
        bool down, up;
        platform::Vector2 at;
    };
    // The rows share one Input state and depend on their order: the row with the mouse pressed
    // leaves button 0 held, and the last row can see a release because of that. In the two-finger
    // row the second touch begins, yet no press is reported, since the first touch is the pointer
    // and it is stationary.
    const Case cases[] = {
        {{At(10, 20, TouchPhase::Began)}, false, true, false, {10, 20}},
        {{At(11, 21, TouchPhase::Moved)}, false, false, false, {11, 21}},
        {{At(12, 22, TouchPhase::Ended)}, false, false, true, {12, 22}},
        {{At(13, 23, TouchPhase::Canceled)}, false, false, true, {13, 23}},
        {{At(5, 5, TouchPhase::Stationary), At(40, 40, TouchPhase::Began, 1)}, false, false, false, {5, 5}},
        {{}, true, true, false, {300, 400}},   // no touch: the mouse's press
        {{}, false, false, true, {300, 400}},  // and its release
    };
    Input::SetMousePosition({300, 400});
    for (const Case& c : cases) {
        // Touches and button are set before BeginFrame and the queries read after it, so each row
        // is one frame.
        Input::SetTouches(c.touches);
        Input::SetMouseButton(0, c.mouseDown);
        Input::BeginFrame();
        EXPECT_EQ(Input::GetPrimaryPointerDown(), c.down) << c.at.x;
        EXPECT_EQ(Input::GetPrimaryPointerUp(), c.up) << c.at.x;
        EXPECT_EQ(Input::primaryPointerPosition().x, c.at.x);
        EXPECT_EQ(Input::primaryPointerPosition().y, c.at.y);
    }
    // Input is static state, so it is cleared for whatever test runs next in this process.
    Input::Reset();
}

TEST(EngineRandom, ASeedRepeatsItsDrawsWhichStayInRange) {
    auto draws = [](uint32_t seed) {
        platform::Random::InitState(seed);
        std::vector<int> out;
        for (int i = 0; i < 40; ++i) out.push_back(platform::Random::Range(2, 5));
        return out;
    };
    const auto a = draws(3), b = draws(3);
    EXPECT_EQ(a, b);
    // The upper bound is exclusive: 40 draws from Range(2, 5) must yield 2, 3 and 4, and never 5.
    EXPECT_EQ(std::set<int>(a.begin(), a.end()), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(platform::Random::Range(4, 4), 4) << "an empty range gives its start";
    EXPECT_EQ(platform::Random::Range(4, 1), 4);
}

}  // namespace

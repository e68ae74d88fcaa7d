// Keys as the frame loop turns injected presses into down, held and up.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/Input.h"

using namespace platform;

TEST_F(EngineTest, KeyPressReadsDownOnceHeldWhilePressedAndUpAfterRelease) {
    struct Frame {
        bool pressBefore;  // the key's state injected before the frame
        bool down, held, up;
    };
    const Frame frames[] = {
        {true, true, true, false},    // pressed: down in the next frame
        {true, false, true, false},   // still pressed: held only
        {false, false, false, true},  // released: up in the frame after
        {false, false, false, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        Input::SetKey(KeyCode::Space, f.pressBefore);
        Engine::Step();
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), f.down) << "frame " << n;
        EXPECT_EQ(Input::GetKey(KeyCode::Space), f.held) << "frame " << n;
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), f.up) << "frame " << n;
        EXPECT_FALSE(Input::GetKey(KeyCode::A)) << "frame " << n;
        ++n;
    }
}

TEST(Input, KeyNames) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    for (Case c : {Case{"a", KeyCode::A}, Case{"Z", KeyCode::Z}, Case{"0", KeyCode::Alpha0}, Case{"f1", KeyCode::F1},
                   Case{"F12", KeyCode::F12}, Case{"f13", KeyCode::None}, Case{"space", KeyCode::Space},
                   Case{"enter", KeyCode::Return}, Case{"", KeyCode::None}, Case{"ab", KeyCode::None}})
        EXPECT_EQ(Input::KeyFromName(c.name), c.key) << c.name;
}

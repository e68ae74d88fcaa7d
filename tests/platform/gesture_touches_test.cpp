// The gesture kit's per-finger touches: start, held and end with the finger and the touch count, for one
// finger, two overlapping fingers and a lift in the middle of a two-finger touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Input.h"
#include "platform/gestures/Gestures.h"

using namespace platform;

namespace {

// Scripts touch frames into the engine and checks the text log that the touch listeners build from
// them. SetUp subscribes one recorder per event, Frame hands its touches to Input and steps the
// engine once, and the recorders append entries such as "start 4/1", finger 4 with one touch, to
// seen. The test clears seen before each case, so the three events form one ordered list per case.
class GestureTouchesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Gestures::Enable();
        App::SetScreenSize(200, 400);
        auto rec = [this](const char* kind) {
            return [this, kind](const Gesture& g) { seen.push_back(std::string(kind) + " " + std::to_string(g.fingerIndex) + "/" + std::to_string(g.touchCount)); };
        };
        tokens = {Gestures::On_TouchStart.Subscribe(rec("start")), Gestures::On_TouchDown.Subscribe(rec("held")),
                  Gestures::On_TouchUp.Subscribe(rec("end"))};
    }
    void TearDown() override {
        // The tokens are in SetUp's subscription order, so a change of order there has to be
        // matched here.
        Gestures::On_TouchStart.Unsubscribe(tokens[0]);
        Gestures::On_TouchDown.Unsubscribe(tokens[1]);
        Gestures::On_TouchUp.Unsubscribe(tokens[2]);
        Input::Reset();
        EngineTest::TearDown();
    }
    struct F {
        int id;
        float x, y;
    };
    void Frame(std::vector<F> down, std::vector<F> ended = {}) {
        std::vector<Touch> t;
        // A finger's first frame is sent as Moved too, so the phase cannot be what yields the
        // expected start.
        for (auto& f : down) t.push_back({f.id, {f.x, f.y}, {}, TouchPhase::Moved});
        for (auto& f : ended) t.push_back({f.id, {f.x, f.y}, {}, TouchPhase::Ended});
        Input::SetTouches(t);
        Engine::Step();
    }
    std::vector<std::string> seen;
    std::vector<int> tokens;
};

using V = std::vector<std::string>;

TEST_F(GestureTouchesTest, EachFingerStartsIsHeldAndEndsWithItsIndexAndTheCount) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::vector<F>, std::vector<F>>> frames;  // down, ended
        V expect;
    };
    // A lifting finger still counts itself, but no longer counts for a finger that stays down:
    // when finger 1 ends beside finger 2 the log reads "held 2/1", then "end 1/2".
    const Case cases[] = {
        {"one finger, held still then moved",
         {{{{4, 10, 10}}, {}}, {{{4, 10, 10}}, {}}, {{{4, 30, 10}}, {}}, {{}, {{4, 30, 10}}}},
         {"start 4/1", "held 4/1", "held 4/1", "end 4/1"}},
        {"a second finger joins and lifts first",
         {{{{1, 10, 10}}, {}}, {{{1, 10, 10}, {2, 90, 90}}, {}}, {{{2, 90, 90}}, {{1, 10, 10}}}, {{}, {{2, 90, 90}}}},
         {"start 1/1", "held 1/2", "start 2/2", "held 2/1", "end 1/2", "end 2/1"}},
        {"two fingers in the same frame", {{{{5, 10, 10}, {6, 50, 50}}, {}}, {{}, {{5, 10, 10}, {6, 50, 50}}}},
         {"start 5/2", "start 6/2", "end 5/2", "end 6/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        for (const auto& [down, ended] : c.frames) Frame(down, ended);
        Frame({});
        EXPECT_EQ(seen, c.expect);
    }
}

}  // namespace

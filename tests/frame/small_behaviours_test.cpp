// The clip-event component and the "is this touch on the user interface" question.
#include <gtest/gtest.h>

#include "frame/ClickIsOverUI.h"
#include "frame/QAnimation.h"
#include "platform/EngineFixture.h"
#include "platform/assets/Animation.h"
#include "platform/assets/AnimationClip.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Builds clips by hand and plays them on a stepped engine to check that marking a clip with
// SetAnimEvent turns its start and end into named callbacks, then asks whether screen points or
// pointers lie on a canvas element. The clip events travel from the clip through the playing
// Animation to the QAnimation on the same object, and the fixture collects the names in two lists.
// The touch tests lay out two canvases in known pixel rectangles and compare answers against them.
// Both fixtures need the base SetUp to run before they create objects.
std::shared_ptr<AnimationClip> Clip(const char* name, float length, WrapMode mode) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = mode;
    return c;
}

// One actor carries both the player and the QAnimation, because clip events are delivered to the
// object that plays the clip.
class QAnimationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registration comes before the component is added below and before any clip event has to
        // reach it by function name.
        QAnimation::Register();
        actor = GameObject::Create("Actor");
        anim = actor->AddComponent<Animation>();
        q = actor->AddComponent<QAnimation>();
        // The listeners append rather than set a flag, so a test can tell one report from two.
        q->OnAnimationStart.Subscribe([this](std::string n) { starts.push_back(n); });
        q->OnAnimationEnd.Subscribe([this](std::string n) { ends.push_back(n); });
    }
    GameObject* actor = nullptr;
    Animation* anim = nullptr;
    QAnimation* q = nullptr;
    std::vector<std::string> starts, ends;
};

}  // namespace

TEST_F(QAnimationTest, AMarkedClipReportsItsStartAndItsEndByName) {
    auto clip = Clip("wave", 1.0f, WrapMode::Once);
    // Marking edits the clip itself through a raw pointer; the local shared pointer keeps the clip
    // alive until AddClip receives it.
    q->SetAnimEvent(clip.get());
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].functionName, "OnAnimStart");
    // The second event sits at the clip's length, here 1.0, so it fires as playback reaches the
    // end.
    EXPECT_FLOAT_EQ(clip->events[1].time, 1.0f);
    anim->AddClip(clip, "wave");
    anim->Play("wave");
    // A single step is enough for the start event at the beginning of the clip, while the end is
    // still far off.
    Engine::Step();
    EXPECT_EQ(starts, std::vector<std::string>{"wave"});
    EXPECT_TRUE(ends.empty());
    // At 30 frames a second, 40 more frames are about 1.33 s, which passes the 1.0 s end once.
    Engine::StepFrames(40);
    EXPECT_EQ(ends, std::vector<std::string>{"wave"});
}

// SetAnimEvent does not look for earlier marks: every call adds its own events, so a clip shared
// or reused by callers reports as often as it was marked.
TEST_F(QAnimationTest, AClipMarkedTwiceEndsTwiceAndALoopEndsEachRound) {
    auto once = Clip("bow", 0.5f, WrapMode::Once);
    q->SetAnimEvent(once.get());
    q->SetAnimEvent(once.get());
    anim->AddClip(once, "bow");
    anim->Play("bow");
    Engine::StepFrames(30);
    EXPECT_EQ(ends, (std::vector<std::string>{"bow", "bow"}));

    // The two "bow" entries must go first, or the loop's count below would include them.
    ends.clear();
    auto loop = Clip("breathing", 1.0f, WrapMode::Loop);
    q->SetAnimEvent(loop.get());
    anim->AddClip(loop, "breathing");
    anim->Play("breathing");
    Engine::StepFrames(75);  // 2.5 s
    // Rounds finish at 1.0 s and 2.0 s; the third is only half played at 2.5 s, so it has not
    // reported.
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(QAnimationTest, NoClipIsLoggedAndTheEndCallbackReplacesEveryOtherListener) {
    LogCapture log;
    q->SetAnimEvent(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "animClip is null"), 1);

    std::vector<std::string> only;
    // Unlike Subscribe, this call clears the listeners already there, including the one the
    // fixture added to fill ends.
    q->SetAnimationEndCallback([&](const std::string& n) { only.push_back(n); });
    q->OnAnimEnd("x");
    EXPECT_EQ(only, std::vector<std::string>{"x"});
    EXPECT_TRUE(ends.empty()) << "the earlier listener was dropped";
    // Not on the playing object: nothing reaches it.
    auto* other = GameObject::Create("Other")->AddComponent<QAnimation>();
    int heard = 0;
    other->OnAnimationEnd.Subscribe([&](std::string) { ++heard; });
    auto clip = Clip("jump", 0.2f, WrapMode::Once);
    // The mark names a function, not a receiver, so marking through other does not bind the clip
    // to other.
    other->SetAnimEvent(clip.get());
    anim->AddClip(clip, "jump");
    anim->Play("jump");
    Engine::StepFrames(20);
    EXPECT_EQ(heard, 0);
    // The first entry is the direct "x" call and the second is "jump", reported by q because its
    // object played the clip.
    EXPECT_EQ(only.size(), 2u);
}

namespace {

// Two canvases with one button each let a hit be tied to the right canvas, with empty screen
// between them.
class ClickIsOverUITest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With a 400 by 400 screen, the right button at 300 plus 100 ends exactly at the far
        // corner.
        App::SetScreenSize(400, 400);
        left = MakeCanvas("Left");
        right = MakeCanvas("Right");
        Button(left, {0, 0, 100, 100});
        Button(right, {300, 300, 100, 100});
    }
    void TearDown() override {
        // The finger test leaves pointer 0 down and also begins by expecting finger 0 to be
        // unseen, so pointer state must not outlive a test.
        EventSystem::Reset();
        EngineTest::TearDown();
    }
    static Canvas* MakeCanvas(const char* name) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<RectTransform>();
        return g->AddComponent<Canvas>();
    }
    static void Button(Canvas* canvas, Rect r) {
        GameObject* g = GameObject::Create("Button", canvas->transform());
        auto* rt = g->AddComponent<RectTransform>();
        // With both anchors and the pivot at zero, the position is the rectangle's own corner and
        // sizeDelta is its full size, so r reads directly as screen pixels.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        g->AddComponent<Image>();
    }
    Canvas* left = nullptr;
    Canvas* right = nullptr;
};

}  // namespace

TEST_F(ClickIsOverUITest, PositionsAgainstAllCanvasesOrOne) {
    auto& click = *QFrame::ClickIsOverUI::Instance();
    struct Case {
        Vector2 at;
        bool any, onLeft, onRight;
    };
    // The points are inside the left button, inside the right one, in the gap, and half a pixel
    // past the left button's edge at 100.
    for (const Case& c : {Case{{50, 50}, true, true, false}, Case{{350, 350}, true, false, true},
                          Case{{200, 200}, false, false, false}, Case{{100.5f, 50}, false, false, false}}) {
        EXPECT_EQ(click.IsPointerOverUIObject(c.at), c.any) << c.at.x << "," << c.at.y;
        EXPECT_EQ(click.IsPointerOverUIObject(left, c.at), c.onLeft) << c.at.x << "," << c.at.y;
        EXPECT_EQ(click.IsPointerOverUIObject(right, c.at), c.onRight) << c.at.x << "," << c.at.y;
    }
    // The typed null selects the canvas form; a missing canvas counts as not hit, even at a point
    // that the left button covers.
    EXPECT_FALSE(click.IsPointerOverUIObject(static_cast<Canvas*>(nullptr), {50, 50}));
    left->gameObject()->SetActive(false);
    EXPECT_FALSE(click.IsPointerOverUIObject({50, 50})) << "a hidden canvas is not hit";
}

TEST_F(ClickIsOverUITest, AFingerIsOverTheUiOnlyWhileItTouchesAnElement) {
    auto& click = *QFrame::ClickIsOverUI::Instance();
    EXPECT_FALSE(click.IsPointerOverUIObject(0)) << "a finger never seen";
    EventSystem::PointerDown({50, 50}, 0);
    EventSystem::PointerDown({200, 200}, 1);
    EXPECT_TRUE(click.IsPointerOverUIObject(0));
    EXPECT_FALSE(click.IsPointerOverUIObject(1));
    // The answer follows the finger's current place, not where it was pressed: finger 0 leaves its
    // button and finger 1 slides onto the right one.
    EventSystem::PointerMove({200, 210}, 0);
    EXPECT_FALSE(click.IsPointerOverUIObject(0)) << "moved off the button";
    EventSystem::PointerMove({360, 360}, 1);
    EXPECT_TRUE(click.IsPointerOverUIObject(1));
    EventSystem::PointerUp({360, 360}, 1);
    EXPECT_FALSE(click.IsPointerOverUIObject(1)) << "a lifted finger touches nothing";
    // The mouse keeps its place when its button is up.
    EventSystem::PointerDown({50, 50}, EventSystem::kMousePointerId);
    // Both (50, 50) and (60, 60) lie in the left button, so the released mouse is still over it,
    // unlike a lifted finger.
    EventSystem::PointerUp({60, 60}, EventSystem::kMousePointerId);
    EXPECT_TRUE(click.IsPointerOverUIObject(EventSystem::kMousePointerId));
}

// The avatar rotaters: how far a drag turns the avatar, the angle limit, the timed turn back to exactly
// zero, taps that close the suit panel, and which avatar each screen turns.
#include <gtest/gtest.h>

#include <cmath>

#include "avatar/Character.h"
#include "editor/AvatarRotaters.h"
#include "platform/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using platform::Engine;
using platform::GameObject;
using platform::Quaternion;
using platform::ui::PointerEventData;
using Tavimo::Characters::Character;
using Tavimo::UI::Setup::AvatarRotater;
using Tavimo::UI::Setup::CharacterRotater;

namespace {

// Takes the suit panel's place and counts the requests to close it. It starts open, and back()
// also marks it closed, so a rotater that asks IsShowItem first will not close it twice.
class SuitPanelSpy : public platform::Component, public EditorSeams::ISuitPanel {
public:
    bool IsShowItem() const override { return shown; }
    void back() override {
        ++backs;
        shown = false;
    }
    bool shown = true;
    int backs = 0;
};

PointerEventData Move(float dx) {
    PointerEventData e;
    e.delta = {dx, 0};
    return e;
}

// The signed turn about y, in degrees, of a rotation that only turns about y.
float Yaw(const platform::Transform* t) {
    // For a turn about y alone, y is the sine and w the cosine of half the angle. At -100 degrees
    // they are about -0.766 and 0.643, atan2 gives -50, and doubling restores -100 with its sign.
    const Quaternion q = t->localRotation();
    return static_cast<float>(2.0 * std::atan2(q.y, q.w) * 180.0 / M_PI);
}

// Compares without a tolerance, so a turn back that stops a rounding error short of the identity
// fails.
bool IsExactlyZero(const platform::Transform* t) {
    const Quaternion q = t->localRotation();
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

class RotaterTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        avatar = GameObject::Create("User")->AddComponent<Character>();
        // The rotater is given no avatar of its own; it turns whichever one this static reference
        // names. TearDown clears it so that it does not outlive the test.
        Character::user = avatar;
        rotater = GameObject::Create("Rotater")->AddComponent<CharacterRotater>();
        panel = GameObject::Create("Suit panel")->AddComponent<SuitPanelSpy>();
        rotater->suitItemPlane = panel;
        Engine::Step();
    }
    void TearDown() override {
        Character::user.reset();
        // Frames changes the engine's step length for good. Tests that count frames need the usual
        // step back: 15 frames cover the 0.3 s turn only if they are long enough.
        Engine::SetFixedDeltaTime(1.0 / 30.0);
        EditorTest::TearDown();
    }
    // Sends one OnDrag per move and steps no frame, so the avatar turns at once and a turn back
    // does not progress until Frames is called. With end false the finger stays down, and the
    // caller must end the drag if it wants the turn back.
    void Drag(AvatarRotater* r, std::initializer_list<float> moves, bool end = true) {
        PointerEventData e;
        r->OnBeginDrag(e);
        for (float dx : moves) {
            PointerEventData m = Move(dx);
            r->OnDrag(m);
        }
        if (end) r->OnEndDrag(e);
    }
    // Frames of the given lengths.
    void Frames(std::initializer_list<double> lengths) {
        for (double dt : lengths) {
            Engine::SetFixedDeltaTime(dt);
            Engine::Step();
        }
    }
    platform::Transform* T() const { return avatar->transform(); }

    Character* avatar = nullptr;
    CharacterRotater* rotater = nullptr;
    SuitPanelSpy* panel = nullptr;
};

TEST_F(RotaterTest, ADragTurnsTheOtherWayAndTheTurnBackEndsAtExactlyZero) {
    // Moves of 60 and 40 add up to -100 degrees, one degree per unit and against the drag. The
    // whole angle is to be undone in 0.3 s, hence a speed of -100 / 0.3, about -333 degrees a
    // second.
    Drag(rotater, {60, 40});
    EXPECT_NEAR(Yaw(T()), -100, 1e-3);
    EXPECT_FLOAT_EQ(rotater->rotateAngle, -100);
    EXPECT_NEAR(rotater->rotateBackSpeed, -100 / 0.3, 1e-3);
    // Uneven frames: part of the way back after 0.17 s, exactly zero once 0.3 s have passed.
    Frames({0.05, 0.12});
    EXPECT_NEAR(Yaw(T()), -100 + 100 * 0.17 / 0.3, 1e-2);
    EXPECT_TRUE(rotater->isRotatingBack);
    // After 0.24 s about -20 degrees remain. The next frame of 0.11 s would turn back some 37
    // degrees and overshoot, but 0.35 s is past the 0.3 s limit, so the rotation is set to exactly
    // zero.
    Frames({0.07});
    EXPECT_FALSE(IsExactlyZero(T()));
    Frames({0.11});
    EXPECT_TRUE(IsExactlyZero(T()));
    EXPECT_FALSE(rotater->isRotatingBack);
    EXPECT_EQ(rotater->rotateBackCounter, 0);
}

TEST_F(RotaterTest, AMoveReachingTheLimitIsSkippedNotClipped) {
    struct Case {
        std::initializer_list<float> moves;
        float want;
    };
    // A move whose sum would reach 175 degrees either way is dropped whole. From -100, a move of
    // 75 would give -175 and is ignored, while 74 gives -174 and counts. Later moves go on from
    // the kept angle: -100, -80, -70 yields 100, then 180 refused, then 170.
    for (const Case& c : {Case{{100, 75}, -100}, Case{{100, 74}, -174}, Case{{-100, -80, -70}, 170}, Case{{175}, 0},
                          Case{{-174.5f}, 174.5f}, Case{{100, 75, -50}, -50}}) {
        // The previous case left its drag open, so no turn back has straightened the avatar.
        // rotateAngle needs no reset here, as it counts from the start of each drag.
        T()->SetLocalRotation(Quaternion::identity());
        Drag(rotater, c.moves, false);
        EXPECT_NEAR(rotater->rotateAngle, c.want, 1e-3);
        EXPECT_NEAR(Yaw(T()), c.want, 1e-2);
    }
}

TEST_F(RotaterTest, ATapClosesTheSuitPanelOnlyOutsideADrag) {
    PointerEventData tap;
    Drag(rotater, {10}, false);
    rotater->OnTap(tap);
    EXPECT_EQ(panel->backs, 0) << "the finger is still down";
    PointerEventData e;
    rotater->OnEndDrag(e);
    // OnTap and OnPointerClick both lead to the same closing, so one is tried during the drag and
    // the other after it.
    rotater->OnPointerClick(tap);
    EXPECT_EQ(panel->backs, 1);
    rotater->OnTap(tap);
    EXPECT_EQ(panel->backs, 1) << "a closed panel is not closed again";
}

TEST_F(RotaterTest, ANewDragStopsTheTurnBackAndTheNextReturnsByItsOwnAngle) {
    Drag(rotater, {90});
    Frames({0.1});
    const float afterFirst = Yaw(T());
    EXPECT_NEAR(afterFirst, -60, 1e-2);
    // The second drag starts from the -60 degrees still left, so the avatar reaches -90 while the
    // drag's own angle is only -30. The speed of the next turn back comes from that -30.
    Drag(rotater, {30}, false);
    Frames({0.1, 0.1});
    EXPECT_NEAR(Yaw(T()), -90, 1e-2) << "no turn back while dragging";
    PointerEventData e;
    rotater->OnEndDrag(e);
    EXPECT_NEAR(rotater->rotateBackSpeed, -30 / 0.3, 1e-3);
    Frames({0.15});
    EXPECT_NEAR(Yaw(T()), -75, 1e-2);
    // At 100 degrees a second the avatar would still stand near -60 when 0.3 s are over. The end
    // of the turn sets zero whatever remains, which is why a small speed still finishes upright.
    Frames({0.16});
    EXPECT_TRUE(IsExactlyZero(T()));
}

TEST_F(RotaterTest, TheProfileRotaterIgnoresDragsWithNoAvatarShown) {
    auto* profile = GameObject::Create("ProfileRotater")->AddComponent<ProfileRotater>();
    GameObject* anchor = GameObject::Create("Anchor");
    // The field holds the anchor, and the avatar turned is the anchor's child. The test covers
    // three ways to have none: an empty anchor, a child destroyed during the turn back, and no
    // anchor at all.
    profile->user = anchor;
    Engine::Step();
    Drag(profile, {50});
    EXPECT_EQ(profile->rotateAngle, 0) << "nothing shown: ignored";
    Frames({0.1, 0.3});
    GameObject* shown = GameObject::Create("Friend", &anchor->transform());
    Drag(profile, {50});
    EXPECT_NEAR(Yaw(&shown->transform()), -50, 1e-3);
    platform::Destroy(shown);
    Frames({0.1});  // the avatar goes while turning back
    Frames({0.3});
    profile->user.reset();
    Drag(profile, {20});
    Frames({0.4});
    EXPECT_EQ(profile->rotateAngle, 0);
}

TEST_F(RotaterTest, MyHomeKeepsALiveAvatarAndTakesANewOneWhenItsAvatarIsGone) {
    auto* home = GameObject::Create("MyHomeRotater")->AddComponent<MyHomeCharacterRotater>();
    Character* first = GameObject::Create("First")->AddComponent<Character>();
    Character* second = GameObject::Create("Second")->AddComponent<Character>();
    home->SetCharacter(first);
    home->SetCharacter(second);
    EXPECT_EQ(home->user.get(), first);
    platform::Destroy(first->gameObject());
    // The destroyed avatar must read as gone before SetCharacter is called again, since a live one
    // keeps its place.
    Engine::Step();
    home->SetCharacter(second);
    EXPECT_EQ(home->user.get(), second);
    Drag(home, {40});
    EXPECT_NEAR(Yaw(second->transform()), -40, 1e-3);
    Character* third = GameObject::Create("Third")->AddComponent<Character>();
    home->SetCharacter(third);
    EXPECT_EQ(home->user.get(), second);
}

}  // namespace

namespace {

// The editor scene's rotate area turns the user's avatar by drag.
TEST_F(RotaterTest, TheEditorScenesRotateAreaTurnsTheUsersAvatar) {
    ASSERT_TRUE(platform::SceneManager::LoadScene("Character Setup"));
    Engine::Step();
    Engine::Step();
    Character* user = GameObject::Create("Scene user")->AddComponent<Character>();
    // Replaces the fixture's avatar, which was made before the scene was loaded, so that the
    // scene's own rotater turns a character known to be alive.
    Character::user = user;
    ASSERT_TRUE(platform::ui::EventSystem::Drag("Avatar Rotate Area", {80, 0}, 4));
    // One degree is a loose bound on purpose: it shows that the event arrived, while the exact
    // angles are checked by the tests that call the rotater directly.
    EXPECT_GT(std::fabs(Yaw(user->transform())), 1) << "the drag reached the rotater";
    Engine::StepFrames(15);
    EXPECT_TRUE(IsExactlyZero(user->transform()));
}

}  // namespace

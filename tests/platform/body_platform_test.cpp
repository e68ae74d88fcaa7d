// Platform pieces of the body-tracking scene: trigger contacts (enter, stay, exit; the shapes; switched-off
// colliders), renderer visibility to cameras, particle effects that stop and say so, the gesture kit's
// two-finger touch start and recognition switches, and screen points in a canvas rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/App.h"
#include "platform/Input.h"
#include "platform/assets/Renderers.h"
#include "platform/gestures/Gestures.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Triggers.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Visibility.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

using namespace platform;

namespace {

// Each test builds its own small scene through the engine fixture, moves objects or feeds input,
// and compares the outcome with numbers worked out by hand. Overlap and frustum tests query the
// platform directly, while contacts, particles and gestures need Engine::Step to run before
// anything is reported. Callbacks write into local logs or counters, so the order and number of
// events are checked along with their content. Settings that belong to the platform and not to a
// scene object, such as the gesture switches and touches, are put back by the test that changes
// them.
class BodyPlatformTest : public EngineTest {};

// Turns trigger callbacks into text such as "plane enter foot", receiver first. Several listeners
// can share one log, which then also records the order in which the two sides of a contact are
// told. The log pointer must be set before the first contact, because the callbacks use it without
// a check.
struct Listener : Component, TriggerReceiver {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider* o) override { log->push_back(name() + " enter " + o->name()); }
    void OnTriggerStay(Collider* o) override { log->push_back(name() + " stay " + o->name()); }
    void OnTriggerExit(Collider* o) override { log->push_back(name() + " exit " + o->name()); }
};

// The object is called "plane" in every test, and that name is what the expected log lines
// contain. It gets no Listener here; a test adds one where it wants to hear the contacts.
BoxCollider* TriggerBox(Vector3 at, Vector3 size) {
    auto* g = GameObject::Create("plane");
    g->transform().SetPosition(at);
    auto* box = g->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return box;
}

// Calls Overlap directly after moving a transform, with no engine step between, so the answer has
// to come from the current transforms.
TEST_F(BodyPlatformTest, OverlapOfATriggerBoxWithEachShape) {
    BoxCollider* trigger = TriggerBox({0, -0.025f, 0}, {1, 0.05f, 1});  // top face at y = 0
    auto* g = GameObject::Create("foot");
    auto* sphere = g->AddComponent<SphereCollider>();
    sphere->radius = 0.05f;
    const struct {
        Vector3 at;
        bool overlaps;
    } spheres[] = {{{0, 0.05f, 0}, true}, {{0, 0.0501f, 0}, false}, {{0.5f, 0.03f, 0.5f}, true}, {{0.6f, 0, 0}, false},
                   {{0, -0.2f, 0}, false}, {{0, -0.02f, 0}, true}};
    // Touching counts as overlap: at y 0.05 the sphere of radius 0.05 just reaches the top face,
    // at 0.0501 it misses. At x 0.6 it is 0.1 away from the side face at 0.5, more than its
    // radius. At y -0.02 the centre lies inside the box, where the distance to a face must not
    // matter.
    for (const auto& c : spheres) {
        g->transform().SetPosition(c.at);
        EXPECT_EQ(Triggers::Overlap(*trigger, *sphere), c.overlaps) << c.at.x << "," << c.at.y;
    }
    // A scaled sphere grows with its largest scale.
    g->transform().SetPosition({0, 0.09f, 0});
    // The radius becomes 0.05 * 2 = 0.1, which covers the 0.09 down to the top face; unscaled it
    // would fall 0.04 short.
    g->transform().SetLocalScale({1, 2, 1});
    EXPECT_TRUE(Triggers::Overlap(*trigger, *sphere));

    auto* b = GameObject::Create("box");
    auto* box = b->AddComponent<BoxCollider>();
    box->size = {0.2f, 0.2f, 0.2f};
    b->transform().SetPosition({0, 0.14f, 0});
    b->transform().SetEulerAngles({0, 0, 45});  // a corner points down: 0.1414 below the centre
    EXPECT_TRUE(Triggers::Overlap(*trigger, *box));
    // Unturned, the box reaches only 0.1 below its centre at 0.14 and stays 0.04 above the
    // trigger. A test on a bounding sphere would wrongly report a hit here.
    b->transform().SetEulerAngles({0, 0, 0});
    EXPECT_FALSE(Triggers::Overlap(*trigger, *box));

    auto* c = GameObject::Create("capsule");
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->radius = 0.05f;
    cap->height = 1;
    cap->direction = 0;  // along x, lying flat
    // Half the height is 0.5, so the left end is at x 0.4, inside the trigger's edge at 0.5. The
    // axis is 0.04 above the top face, less than the radius.
    c->transform().SetPosition({0.9f, 0.04f, 0});
    EXPECT_TRUE(Triggers::Overlap(*trigger, *cap)) << "its left end reaches over the box";
    // Now the left end is at x 0.6, past the edge, although the height above the face is
    // unchanged.
    c->transform().SetPosition({1.1f, 0.04f, 0});
    EXPECT_FALSE(Triggers::Overlap(*trigger, *cap));
}

TEST_F(BodyPlatformTest, EnterStayExitReachBothObjectsAfterAnimation) {
    std::vector<std::string> log;
    BoxCollider* trigger = TriggerBox({0, -0.025f, 0}, {1, 0.05f, 1});
    trigger->gameObject()->AddComponent<Listener>()->log = &log;
    auto* foot = GameObject::Create("foot");
    foot->AddComponent<SphereCollider>()->radius = 0.05f;
    foot->AddComponent<Listener>()->log = &log;
    // One unit up is far out of reach, so the first step must log nothing.
    foot->transform().SetPosition({0, 1, 0});
    Engine::Step();
    EXPECT_TRUE(log.empty());
    foot->transform().SetPosition({0, 0.01f, 0});
    // The first of these two steps gives the enter and the second the stay; no stay comes in the
    // same step as the enter.
    Engine::Step();
    Engine::Step();
    foot->transform().SetPosition({0, 0.5f, 0});
    // The exit comes in the first step after the foot has left. The further step shows that it is
    // not repeated and that no stay follows it.
    Engine::Step();
    Engine::Step();
    // Within each step the plane's listener, on the trigger, is told before the foot's.
    const std::vector<std::string> expected = {"plane enter foot", "foot enter plane", "plane stay foot", "foot stay plane",
                                               "plane exit foot", "foot exit plane"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Triggers::contactCount(), 0);
}

TEST_F(BodyPlatformTest, SwitchedOffCollidersLeaveWithoutAnExitAndTriggersIgnoreEachOther) {
    std::vector<std::string> log;
    BoxCollider* trigger = TriggerBox({0, 0, 0}, {1, 1, 1});
    trigger->gameObject()->AddComponent<Listener>()->log = &log;
    // It overlaps the first box by 0.8 in x, so a contact between triggers would show up as "plane
    // enter plane" in the log. It has no Listener, so its own contact with the foot leaves no
    // line.
    BoxCollider* other = TriggerBox({0.2f, 0, 0}, {1, 1, 1});  // a second trigger: no contact
    (void)other;
    auto* foot = GameObject::Create("foot");
    auto* sphere = foot->AddComponent<SphereCollider>();
    Engine::Step();
    ASSERT_EQ(log, std::vector<std::string>{"plane enter foot"});
    // Disabling the collider drops the contact silently. That it is really gone shows when the
    // collider is enabled again: the log gets a second enter, not a stay.
    sphere->SetEnabled(false);
    Engine::Step();
    sphere->SetEnabled(true);
    Engine::Step();
    // Deactivating the whole object behaves like disabling the collider: no exit line is added.
    foot->SetActive(false);
    Engine::Step();
    const std::vector<std::string> expected = {"plane enter foot", "plane enter foot"};
    EXPECT_EQ(log, expected);
}

// A unit cube mesh renderer at `at`.
MeshRenderer* Cube(Vector3 at) {
    auto mesh = std::make_shared<Mesh>();
    // The three low bits of c choose the sign of x, y and z, so the eight values give each corner
    // once: c = 5 (binary 101) is (0.5, -0.5, 0.5).
    for (int c = 0; c < 8; ++c) mesh->vertices.push_back({(c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f});
    mesh->submeshes = {{0, 1, 2}};
    auto* g = GameObject::Create("cube");
    g->transform().SetPosition(at);
    auto* r = g->AddComponent<MeshRenderer>();
    r->sharedMesh = mesh;
    return r;
}

TEST_F(BodyPlatformTest, VisibilityFollowsTheFrustumTheMaskAndTheSkin) {
    App::SetScreenSize(400, 400);
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();  // at the origin looking along +z, 60 degrees
    MeshRenderer* r = Cube({0, 0, 5});
    const struct {
        const char* name;
        Vector3 at;
        bool visible;
    } cases[] = {{"ahead", {0, 0, 5}, true},        {"behind", {0, 0, -5}, false},     {"far right", {10, 0, 5}, false},
                 {"at the edge", {3.3f, 0, 5}, true}, {"beyond the far plane", {0, 0, 1001}, false}, {"under", {0, -4, 5}, false}};
    // On a square screen the half width of the view at depth z is z * tan 30. For "at the edge"
    // the cube spans x 2.8 to 3.8, and at its back face, z 5.5, the view reaches 3.18, so a part
    // is inside although the centre is not. For "under" the top is at y -3.5, outside even at the
    // back face.
    for (const auto& c : cases) {
        r->transform()->SetPosition(c.at);
        EXPECT_EQ(IsVisibleToCamera(*r, *cam), c.visible) << c.name;
        EXPECT_EQ(IsVisibleToAnyCamera(*r), c.visible) << c.name;
    }
    // Back to a visible place, so each check below fails for one reason only; every switch is
    // restored before the next one is tried.
    r->transform()->SetPosition({0, 0, 5});
    // Clears bit 3 and leaves the other layers drawn.
    cam->cullingMask = ~(1 << 3);
    r->gameObject()->SetLayer(3);
    EXPECT_FALSE(IsVisibleToAnyCamera(*r)) << "culled layer";
    r->gameObject()->SetLayer(0);
    r->SetEnabled(false);
    EXPECT_FALSE(IsVisibleToAnyCamera(*r)) << "disabled renderer";
    r->SetEnabled(true);
    cam->SetEnabled(false);
    EXPECT_FALSE(IsVisibleToAnyCamera(*r)) << "no enabled camera";
    cam->SetEnabled(true);

    // A skinned mesh is where its bone takes it, not where its object stands.
    auto mesh = std::make_shared<Mesh>(*r->sharedMesh);
    // One entry per vertex: all eight corners follow bone 0 with full weight. With an identity
    // bind pose the bone's transform alone places the cube.
    mesh->boneWeights.assign(8, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
    mesh->bindposes = {glm::mat4(1)};
    auto* s = GameObject::Create("skinned")->AddComponent<SkinnedMeshRenderer>();
    s->sharedMesh = mesh;
    auto* bone = GameObject::Create("bone");
    s->bones = {&bone->transform()};
    bone->transform().SetPosition({0, 0, 5});
    s->transform()->SetPosition({50, 0, 0});
    EXPECT_TRUE(IsVisibleToAnyCamera(*s));
    // Bone and object swap roles, so code that used the object's own position would fail both this
    // check and the one before.
    bone->transform().SetPosition({50, 0, 5});
    s->transform()->SetPosition({0, 0, 5});
    EXPECT_FALSE(IsVisibleToAnyCamera(*s));
    Bounds b;
    ASSERT_TRUE(RendererWorldBounds(*s, b));
    // The bone is at x 50 and the cube's half size is 0.5, hence 49.5.
    EXPECT_NEAR(b.min.x, 49.5f, 1e-4f);
    // A renderer without a mesh has no bounds and says so through the return value.
    EXPECT_FALSE(RendererWorldBounds(*GameObject::Create("empty")->AddComponent<MeshRenderer>(), b));
}

TEST_F(BodyPlatformTest, ParticleEffectsStopOnceAfterTheirLastParticle) {
    const struct {
        bool loop;
        bool stopAt1s;
        int stopFrame;  // frame (1/30 s) at which `stopped` fires, -1 never within 3 s
    } cases[] = {
        {false, false, 27},  // one 0.3 s cycle, the last particle born at 0.26 s lives 0.6 s
        {true, false, -1},
        {true, true, 48},    // stop at 1 s: the particles born until then live their 0.6 s
    };
    // The frame counter runs on from case to case, so firing times are measured from the start of
    // each one.
    for (const auto& c : cases) {
        auto* g = GameObject::Create("fx");
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->loop = c.loop;
        ps->duration = 0.3f;
        ps->lifetime = 0.6f;
        ps->maxParticles = 8;
        int fired = 0, firedAt = -1;
        ps->stopped.Subscribe([&] {
            ++fired;
            firedAt = Time::frameCount();
        });
        const int start = Time::frameCount();
        ps->Play();
        for (int f = 1; f <= 90; ++f) {
            // Stop comes before step 30, at 1 s. It ends the emission but not the living
            // particles, which need another 0.6 s, or 18 frames: 30 + 18 = 48.
            if (c.stopAt1s && f == 30) ps->Stop();
            Engine::Step();
            if (f == 5) {
                EXPECT_GT(ps->particleCount(), 0);
            }
        }
        EXPECT_EQ(fired, c.stopFrame < 0 ? 0 : 1) << c.loop;
        if (c.stopFrame >= 0) {
            EXPECT_NEAR(firedAt - start, c.stopFrame, 1) << c.loop;
        }
        EXPECT_EQ(ps->isPlaying(), c.stopFrame < 0);
        // The looping effect is still playing, and its handler refers to counters local to this
        // pass, so the object has to go before they do.
        Destroy(g);
        Engine::Step();
    }
}

TEST_F(BodyPlatformTest, TwoFingerTouchStartAndTheRecognitionSwitches) {
    Input::Reset();
    Gestures::Enable();
    App::SetScreenSize(200, 400);
    std::vector<std::string> seen;
    Gestures::On_TouchStart2Fingers.Subscribe([&](const Gesture& g) {
        seen.push_back("start " + std::to_string(int(g.position.x)) + "," + std::to_string(g.touchCount));
    });
    Gestures::On_Pinch.Subscribe([&](const Gesture&) { seen.push_back("pinch"); });
    Gestures::On_Twist.Subscribe([&](const Gesture&) { seen.push_back("twist"); });
    // Replaces the whole set of touches and runs one step; an empty list lifts every finger.
    auto frame = [](std::vector<Touch> t) {
        Input::SetTouches(std::move(t));
        Engine::Step();
    };
    // Even a finger's first frame is passed as Moved, so these tests supply no Began phase for a
    // start to depend on.
    auto down = [](int id, float x, float y) { return Touch{id, {x, y}, {}, TouchPhase::Moved}; };
    // Spread and turn at once: both recognised with the switches on.
    frame({down(1, 100, 100)});
    frame({down(1, 100, 100), down(2, 140, 100)});
    // The distance grows from 40 to about 63 and the line between the fingers turns by about 18
    // degrees, enough for both gestures. The start's x of 120 is the midpoint of 100 and 140.
    frame({down(1, 100, 100), down(2, 160, 120)});
    EXPECT_EQ(seen, (std::vector<std::string>{"start 120,2", "pinch", "twist"}));
    frame({});
    seen.clear();
    Gestures::SetTwistEnabled(false);
    Gestures::SetPinchEnabled(true);
    frame({down(1, 100, 100), down(2, 140, 100)});
    frame({down(1, 100, 100), down(2, 160, 120)});
    frame({down(1, 100, 100), down(2, 170, 140)});
    EXPECT_EQ(seen, (std::vector<std::string>{"start 120,2", "pinch", "pinch"})) << "no twist while switched off";
    // A third finger and a lift do not start a new two-finger touch.
    seen.clear();
    // Fingers 1 and 2 keep their places, so going to three touches and back to two can give no
    // pinch of its own, and a start would be plainly wrong.
    frame({down(1, 100, 100), down(2, 170, 140), down(3, 10, 10)});
    frame({down(1, 100, 100), down(2, 170, 140)});
    EXPECT_EQ(seen, std::vector<std::string>{});
    frame({});
    Gestures::SetPinchEnabled(false);
    seen.clear();
    frame({down(1, 100, 100), down(2, 140, 100)});
    // The fingers spread from 40 to 80 along a level line, a clear pinch, yet only the start is
    // reported.
    frame({down(1, 100, 100), down(2, 180, 100)});
    EXPECT_EQ(seen, std::vector<std::string>{"start 120,2"});
    // A new boot switches both on again.
    Engine::Shutdown();
    Engine::Boot({});
    Gestures::Enable();
    EXPECT_TRUE(Gestures::twistEnabled());
    EXPECT_TRUE(Gestures::pinchEnabled());
    // The handlers hold a reference to the local list `seen`, so they must be removed before it
    // goes out of scope.
    Gestures::On_TouchStart2Fingers.Clear();
    Gestures::On_Pinch.Clear();
    Gestures::On_Twist.Clear();
    Input::Reset();
}

TEST_F(BodyPlatformTest, ScreenPointToLocalPointOfACanvasRectangle) {
    App::SetScreenSize(375, 667);
    auto* canvasGo = GameObject::Create("Canvas");
    auto* rect = canvasGo->AddComponent<ui::RectTransform>();
    auto* canvas = canvasGo->AddComponent<ui::Canvas>();
    auto* scaler = canvasGo->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {750, 1334};
    // Matching by height gives a scale of 667 / 1334 = 0.5, so the canvas is 750 by 1334 units on
    // this screen.
    scaler->matchWidthOrHeight = 1;
    (void)canvas;
    // Starts away from zero, so a result of zero must have been written by the call.
    Vector2 local{-1, -1};
    ASSERT_TRUE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {187.5f, 333.5f}, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // The bottom right pixel is 187.5 right of and 333.5 below the centre; divided by 0.5 that is
    // (375, -667), measured from the rectangle's centre.
    ASSERT_TRUE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {375, 0}, nullptr, local));
    EXPECT_NEAR(local.x, 375, 0.5f) << "canvas units are half a screen pixel here";
    EXPECT_NEAR(local.y, -667, 0.5f);
    Vector2 untouched{7, 7};
    EXPECT_FALSE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {1, 1}, nullptr, untouched));
    auto* squashed = GameObject::Create("Squashed", &canvasGo->transform())->AddComponent<ui::RectTransform>();
    // A zero scale in x flattens the rectangle, so its transform has no inverse and no local point
    // exists. As with the null rectangle, the call returns false and leaves the output alone.
    squashed->transform()->SetLocalScale({0, 1, 1});
    EXPECT_FALSE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(squashed, {1, 1}, nullptr, untouched));
    EXPECT_EQ(untouched, (Vector2{7, 7}));
}

}  // namespace

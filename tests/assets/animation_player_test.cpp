/*
 * Plays clips through the Animation component on a small object tree and checks what reaches the
 * children and the event receivers. The fixture builds a root with "Arm" and "Face" below it; a
 * test adds a clip as "Move", plays it, and advances time by engine frames or by stepping the
 * player directly. The first step after Play shows time 0 without advancing, so frame counts here
 * are one higher than the elapsed time suggests.
 */
#include <gtest/gtest.h>

#include "platform/TypeRegistry.h"
#include "platform/assets/Animation.h"
#include "platform/assets/Renderers.h"
#include "platform/EngineFixture.h"

using namespace platform;

namespace {

// Records event texts and can stop or destroy the player from inside the very callback that player
// is making.
struct Receiver : Component {
    std::vector<std::string> calls;
    bool stopOnEvent = false;
    bool destroyOnEvent = false;
    void OnHit(const std::string& arg) {
        // The call is recorded first and destruction comes last: DestroyImmediate takes this
        // component with its object, so no member may be touched after it.
        calls.push_back(arg);
        if (stopOnEvent) GetComponent<Animation>()->Stop();
        if (destroyOnEvent) DestroyImmediate(gameObject());
    }
};
// Takes no argument, to show that an event carrying a text also reaches a method without
// parameters.
struct OtherReceiver : Component {
    int hits = 0;
    void OnHit() { ++hits; }
};

// x goes 0 -> 10 over 1 s on child "Arm"; a blend shape "open" 0 -> 100 on child "Face"; events by name.
std::shared_ptr<AnimationClip> MoveClip(WrapMode mode, std::vector<AnimationEvent> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "Move";
    c->length = 1;
    c->wrapMode = mode;
    TransformCurve x;
    // Curve paths are relative to the object holding the Animation; the fixture's child names must
    // match them.
    x.path = "Arm";
    x.property = TransformProperty::Position;
    x.times = {0, 1};
    x.values = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    c->transformCurves.push_back(x);
    BlendShapeCurve open;
    open.path = "Face";
    open.shapeName = "open";
    open.times = {0, 1};
    open.values = {0, 100};
    c->blendShapeCurves.push_back(open);
    for (auto& e : events) c->AddEvent(e);
    return c;
}

AnimationEvent Hit(float t, const char* arg) {
    AnimationEvent e;
    e.time = t;
    e.functionName = "OnHit";
    e.stringParameter = arg;
    return e;
}

class AnimationPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Events find their method by name through the registry, so both receiver types are
        // registered before a clip plays.
        TypeRegistry::Register<Receiver>("Receiver").Method("OnHit", &Receiver::OnHit);
        TypeRegistry::Register<OtherReceiver>("OtherReceiver").Method("OnHit", &OtherReceiver::OnHit);
        root = GameObject::Create("Root");
        arm = &GameObject::Create("Arm", &root->transform())->transform();
        auto* face = GameObject::Create("Face", &root->transform());
        faceRenderer = face->AddComponent<SkinnedMeshRenderer>();
        auto mesh = std::make_shared<Mesh>();
        // One vertex with one delta is enough for the renderer to have a shape called "open" whose
        // weight can be read back.
        mesh->vertices = {{0, 0, 0}};
        mesh->blendShapes = {{"open", {{0, 0, 1}}, {}}};
        faceRenderer->sharedMesh = mesh;
        anim = root->AddComponent<Animation>();
    }
    GameObject* root = nullptr;
    Transform* arm = nullptr;
    SkinnedMeshRenderer* faceRenderer = nullptr;
    Animation* anim = nullptr;
};

}  // namespace

TEST_F(AnimationPlayerTest, SamplesCurvesInTheAnimationPhase) {
    anim->AddClip(MoveClip(WrapMode::Loop), "Move");
    ASSERT_TRUE(anim->Play("Move"));
    // An unknown name is refused and leaves "Move" playing, as the steps below rely on.
    EXPECT_FALSE(anim->Play("Nope"));
    Engine::Step();  // the first step shows the start
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0);
    Engine::StepFrames(15);  // 15 x 1/30 s
    EXPECT_NEAR(arm->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(faceRenderer->GetBlendShapeWeight("open"), 50, 1e-3);
    AnimationState* s = anim->GetState("Move");
    EXPECT_NEAR(s->time, 0.5f, 1e-5);
    EXPECT_NEAR(s->normalizedTime(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(s->length(), 1);
    // Frozen at a chosen time: speed 0 and a time set by hand show in the next frame.
    s->speed = 0;
    // With speed 0 the frame adds nothing to the time, so the pose is exactly the one for 0.25 s:
    // x = 2.5.
    s->time = 0.25f;
    Engine::Step();
    EXPECT_NEAR(arm->localPosition().x, 2.5f, 1e-4);
    // Sampling at a given time applies it at once, without a frame and without moving the time.
    s->time = 0.75f;
    anim->Sample();
    EXPECT_NEAR(arm->localPosition().x, 7.5f, 1e-4);
    EXPECT_NEAR(faceRenderer->GetBlendShapeWeight("open"), 75, 1e-3);
    EXPECT_FLOAT_EQ(s->time, 0.75f);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(s->time, 0);
}

TEST_F(AnimationPlayerTest, WrapModesAtTheEnd) {
    struct Case {
        WrapMode mode;
        float step;
        float x;
        bool playing;
    } cases[] = {
        {WrapMode::Once, 1.25f, 10, false},       {WrapMode::Default, 3.0f, 10, false},
        {WrapMode::Loop, 1.25f, 2.5f, true},      {WrapMode::Loop, 2.75f, 7.5f, true},
        {WrapMode::PingPong, 1.25f, 7.5f, true},  {WrapMode::PingPong, 2.25f, 2.5f, true},
        {WrapMode::ClampForever, 1.25f, 10, true}, {WrapMode::Once, 0.5f, 5, true},
    };
    // The clip is added under the same name in each round and has to replace the previous one, or
    // the first case's wrap mode would stay in force.
    for (const auto& c : cases) {
        anim->AddClip(MoveClip(c.mode), "Move");
        anim->Play("Move");
        anim->Step(1.0f / 30);  // the first step shows time 0
        // Stepping the player directly allows one long step of exact size. Ping-pong at 1.25 s is
        // back at 0.75, so x = 7.5; loop at 2.75 s is 0.75 into its third pass, also 7.5.
        anim->Step(c.step);
        EXPECT_NEAR(arm->localPosition().x, c.x, 1e-4) << int(c.mode) << " " << c.step;
        EXPECT_EQ(anim->IsPlaying("Move"), c.playing) << int(c.mode) << " " << c.step;
        if (!c.playing) {
            // A clip that ran out leaves the arm at its end pose, x = 10, but its state is rewound
            // to 0.
            EXPECT_FLOAT_EQ(anim->GetState("Move")->time, 0);
        }
        anim->Stop();
    }
}

TEST_F(AnimationPlayerTest, EventsCallMethodsByNameOnTheObjectsComponents) {
    auto* a = root->AddComponent<Receiver>();
    auto* b = root->AddComponent<OtherReceiver>();
    // The events are handed over out of time order; they must still fire by time.
    anim->AddClip(MoveClip(WrapMode::Loop, {Hit(0.5f, "half"), Hit(0.0f, "start")}), "Move");
    anim->Play("Move");
    Engine::Step();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"start"}));
    Engine::StepFrames(14);  // t = 14/30 < 0.5
    EXPECT_EQ(a->calls.size(), 1u);
    Engine::StepFrames(2);  // t = 16/30 > 0.5
    EXPECT_EQ(a->calls, (std::vector<std::string>{"start", "half"}));
    EXPECT_EQ(b->hits, 2);  // every component with the method is called, text or not
    // 46/30 is about 1.53 s: passing 1.0 fires "start" for the new pass and passing 1.5 fires
    // "half".
    Engine::StepFrames(30);  // t = 46/30: through the loop, start again, then half
    EXPECT_EQ(a->calls, (std::vector<std::string>{"start", "half", "start", "half"}));

    // No receiver: an error line names the event.
    auto* lone = GameObject::Create("Lone");
    auto* anim2 = lone->AddComponent<Animation>();
    anim2->AddClip(MoveClip(WrapMode::Once, {Hit(0.1f, "x")}), "Move");
    anim2->Play("Move");
    LogCapture log;
    // Five frames reach 4/30 s, just past the event at 0.1 s; the clip plays once, so a single
    // error line is expected.
    Engine::StepFrames(5);
    EXPECT_EQ(log.Count(LogLevel::Error, "AnimationEvent 'OnHit'"), 1);
}

TEST_F(AnimationPlayerTest, ReceiversMayStopOrDestroyThePlayer) {
    auto* r = root->AddComponent<Receiver>();
    r->stopOnEvent = true;
    anim->AddClip(MoveClip(WrapMode::Loop, {Hit(0.2f, "a"), Hit(0.3f, "b")}), "Move");
    anim->Play("Move");
    // Uses up the step that shows time 0, so that the next one really covers 0 to 0.5 s.
    anim->Step(0);
    anim->Step(0.5f);  // crosses both, the first stops the player: the second still fires (already crossed)
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(r->calls.size(), 2u);

    r->stopOnEvent = false;
    r->destroyOnEvent = true;
    anim->Play("Move");
    // The Ref turns false once the component is destroyed, whereas the raw pointers anim and r
    // would dangle and are not used again.
    Ref<Animation> weak = anim;
    Engine::StepFrames(20);  // the receiver destroys the whole object mid-step
    EXPECT_FALSE(weak);
    Engine::StepFrames(3);   // nothing left to step, and no crash
}

TEST_F(AnimationPlayerTest, StatesFollowTheComponentFields) {
    auto clip = MoveClip(WrapMode::Loop);
    // Fields are set directly, as loaded data would do, without AddClip: the states must follow
    // from them and take the clip's own name.
    anim->clips = {clip};
    anim->clip = clip;
    GameObject* tmplRoot = root;
    GameObject* copy = Instantiate(tmplRoot);
    auto* a2 = copy->GetComponent<Animation>();
    ASSERT_TRUE(a2);
    ASSERT_TRUE(a2->GetState("Move"));
    EXPECT_TRUE(a2->Play());  // the default clip
    EXPECT_TRUE(a2->IsPlaying("Move"));
    EXPECT_FALSE(anim->isPlaying());  // the original is not affected
    // The first frame shows 0 and three more give 0.1 s, so the copy's arm is at x = 1. The
    // original's arm stays at 0, which proves the copy drives its own children.
    Engine::StepFrames(4);
    EXPECT_NEAR(copy->transform().Find("Arm")->localPosition().x, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0);
}

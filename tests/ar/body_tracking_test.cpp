// The body-tracking scene's components on a small rig built in code: the tracker's rig, stage plane,
// entrance and guide; the bone mapping and joint table; the pinch and its clamp; idle and jump; the stage's
// feet, jumps and foot effects; the visibility reporter and the self-ending effects. Includes the two faults
// handled here: a removed body takes its stage plane (and, when it was the last, the guide) with it, and a
// body removed during its entrance ends the entrance.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ar/AppData.h"
#include "ar/ARKitMapper2.h"
#include "ar/ArBoot.h"
#include "ar/BodyAvatar.h"
#include "ar/BoneController.h"
#include "ar/HumanBodyTracker.h"
#include "frame/QAnimation.h"
#include "frame/ParticleAutoDestory.h"
#include "frame/RenderInCamera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/Renderers.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavDecoder.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HelpFixture.h"

using namespace platform;
using platform::ar::HumanBody;
using platform::ar::HumanBodiesChanged;
using J = BoneController::JointIndices;

namespace {

// Tolerance for positions, rotations and scales in scene units. Checks in screen pixels use a
// looser 0.01.
constexpr float kEps = 1e-4f;

// Bits 0, 1 and 2 of the corner number choose the sign of x, y and z, so corner 5 (binary 101) is
// (half, -half, half). The single triangle uses corners 0, 1 and 2 and covers just half of one
// face. The other corners are there to give the mesh the extent of a full cube.
std::shared_ptr<Mesh> CubeMesh(float half) {
    auto mesh = std::make_shared<Mesh>();
    for (int c = 0; c < 8; ++c) mesh->vertices.push_back({(c & 1) ? half : -half, (c & 2) ? half : -half, (c & 4) ? half : -half});
    mesh->submeshes = {{0, 1, 2}};
    return mesh;
}

// Builds a clip with one curve that drives the child "Reference", so playing it never moves the
// rig's root, which the tracker places. Keys are spread evenly over the length: three values over
// 1.2 s fall at 0, 0.6 and 1.2 s. Pass at least two values, because the spacing divides by the
// number of values minus one.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float seconds, TransformProperty property, std::vector<glm::vec4> values) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = seconds;
    c->wrapMode = WrapMode::Once;
    TransformCurve curve;
    curve.path = "Reference";
    curve.property = property;
    for (size_t i = 0; i < values.size(); ++i) curve.times.push_back(seconds * float(i) / float(values.size() - 1));
    // The values are moved out only after the loop above has used their count to work out the key
    // times.
    curve.values = std::move(values);
    c->transformCurves.push_back(curve);
    return c;
}

// Each test gets a freshly booted engine with one empty scene, a main camera and a set of
// templates. A test either builds a whole tracker with MakeTracker and feeds it bodies through
// Add, Update and Remove, or copies the rig and plane templates and works on those components
// directly. Frames advance only when a test steps the engine, so frame counts stand for exact
// times.
class BodyTrackingTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        settingsFile = (root / "data" / "settings.db").string();
        Boot();
        // The stored settings are wiped here and not in Boot, so that a test can shut the engine
        // down, call Boot again and find what the earlier run saved, as on a second launch.
        Settings::DeleteAll();
    }
    void TearDown() override {
        Input::Reset();
        Engine::Shutdown();
        HelpFixture::TearDown();
    }
    // Starts the engine and rebuilds everything that depends on it: registered components, scene,
    // camera and templates. It can run again in the middle of a test after Engine::Shutdown. From
    // then on, pointers taken from the earlier run must not be used, and MakeTracker has to be
    // called again to renew the tracker's objects.
    void Boot() {
        EngineConfig config;
        // At 30 frames a second, 21 frames are the jump's 0.7 s, 90 frames are 3 s, and the 110
        // frames used to sit out an entrance are about 3.7 s.
        config.fixedDeltaTime = 1.0 / 30.0;
        config.settingsFile = settingsFile;
        Engine::Boot(config);
        Input::Reset();
        // The guide's expected position depends on this size: half of it, 180 by 320, is
        // subtracted from the screen point.
        App::SetScreenSize(360, 640);
        ArBoot::Register();
        QAnimation::Register();
        RenderInCamera::Register();
        ParticleAutoDestory::Register();
        const std::string empty = (root / "empty_scene.json").string();
        std::ofstream(empty) << R"({"objects": []})";
        SceneManager::RegisterScene("Body", empty);
        ASSERT_TRUE(SceneManager::LoadScene("Body"));
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // The camera stays unrotated slightly behind the origin, and the bodies stand near z 2.5,
        // in front of it. The tests that need a rig out of view move it sideways, up or down from
        // there.
        cam->transform().SetPosition({0, 0.85f, -0.3f});
        camera = cam->AddComponent<Camera>();
        rigTemplate = BuildRig();
        // The trigger box is 0.05 high around y -0.015, so it spans -0.04 to 0.01 above the
        // plane's origin. A rig standing 0.807 above the plane has its soles at 0, which is 0.01
        // inside the box; lifting a foot by slightly more than that takes it out of the trigger.
        planeTemplate = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "Plane", "id": 1, "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, -0.015, 0], "size": [1.2, 0.05, 1.2]}},
            {"type": "StageCheck"}]}]})"), "plane");
        effectTemplate = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "FootEffect", "id": 1, "components": [
            {"type": "ParticleSystem", "fields": {"duration": 0.3, "lifetime": 0.5}}, {"type": "ParticleAutoDestory"}]}]})"), "effect");
        // The effect has to be set on the template before any plane is copied from it, since the
        // copies are what play the foot effects. That is why the effect template is built first.
        planeTemplate->GetComponent<StageCheck>()->footEffectPrefab = effectTemplate;
        startTemplate = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "StartAnim", "id": 1}]})"), "start");
        guideTemplate = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "ZoomGuide", "id": 1, "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [200, 80]}}]}]})"), "guide");
    }

    // Root "Rig" (the rig's components, a picking box), "Reference" holding the bones Root > Hips > legs
    // with foot colliders whose bottoms are 1.614 below the root, a spine with Spine8, the head with its
    // eyes and nose; a cube renderer "Body" with the visibility reporter.
    std::shared_ptr<GameObject> BuildRig() {
        // References between objects go by id, for example the foot bones 14 and 17. Everything
        // under "Reference" is halved by its scale, so soles 1.614 below the root bone end up
        // 0.807 below the rig, the height that recurs in the tests. The picking box sits on the
        // root, outside that scale. Spine8 and the foot colliders have names that are not joints,
        // so they exercise the unmapped case.
        auto t = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "Rig", "id": 1, "components": [
            {"type": "BoneController", "id": 2, "fields": {"m_SkeletonRoot": {"ref": 11}}},
            {"type": "Animation", "id": 3},
            {"type": "AvatarAnimController", "id": 4, "fields": {"leftFootBone": {"ref": 14}, "rightFootBone": {"ref": 17}}},
            {"type": "AvatarController", "id": 5, "fields": {"tfRenfrence": {"ref": 10}}},
            {"type": "BoxCollider", "id": 6, "fields": {"center": [0, 0.1, 0], "size": [0.7, 1.4, 0.4]}}],
          "children": [{"name": "Reference", "id": 10, "scale": [0.5, 0.5, 0.5], "children": [
            {"name": "Root", "id": 11, "children": [{"name": "Hips", "id": 12, "children": [
                {"name": "LeftUpLeg", "id": 13, "position": [0.2, -0.05, 0], "children": [
                    {"name": "LeftFoot", "id": 14, "position": [0, -1.48, 0], "children": [
                        {"name": "LeftFootCollider", "id": 15, "components": [{"type": "SphereCollider", "fields": {"radius": 0.084}}]}]}]},
                {"name": "RightUpLeg", "id": 16, "position": [-0.2, -0.05, 0], "children": [
                    {"name": "RightFoot", "id": 17, "position": [0, -1.48, 0], "children": [
                        {"name": "RightFootCollider", "id": 18, "components": [{"type": "SphereCollider", "fields": {"radius": 0.084}}]}]}]},
                {"name": "Spine1", "id": 19, "position": [0, 0.16, 0], "children": [
                    {"name": "Spine8", "id": 21, "children": [
                        {"name": "Head", "id": 22, "position": [0, 0.8, 0], "children": [
                            {"name": "LeftEye", "id": 23, "position": [0.06, 0.14, 0.16]},
                            {"name": "Nose", "id": 24, "position": [0, 0.08, 0.2]}]}]}]}]}]},
            {"name": "Body", "id": 30, "components": [{"type": "MeshRenderer"}, {"type": "RenderInCamera"}]}]}]}]})"),
                                           "rig");
        // The reporter needs something with an extent to be seen. Under the 0.5 scale, this cube
        // reaches 0.25 to each side of the rig's position.
        t->transform().Find("Reference/Body")->gameObject()->GetComponent<MeshRenderer>()->sharedMesh = CubeMesh(0.5f);
        auto* anim = t->GetComponent<Animation>();
        const glm::quat sway = glm::angleAxis(glm::radians(6.0f), glm::vec3(0, 1, 0));
        // Rotation keys are written x, y, z, w, so {0, 0, 0, 1} is no rotation. Both clips begin
        // and end at rest, which leaves "Reference" where it was once a clip has run to its end.
        anim->clips = {Clip("idle", 1.2f, TransformProperty::Rotation, {{0, 0, 0, 1}, {sway.x, sway.y, sway.z, sway.w}, {0, 0, 0, 1}}),
                       Clip("jump", 0.7f, TransformProperty::Position, {{0, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0, 0}})};
        return t;
    }

    // A tracker with every reference set (the run and manager exist but replay nothing by themselves).
    HumanBodyTracker* MakeTracker() {
        auto* session = GameObject::Create("AR Session");
        // Session, origin and tracker are created inactive so that their references can be filled
        // in before they start. They are activated at the end, the tracker last, because it works
        // with the other two.
        session->SetActive(false);
        run = session->AddComponent<platform::ar::BodyTrackingRun>();
        auto* origin = GameObject::Create("AR Session Origin");
        origin->SetActive(false);
        manager = origin->AddComponent<platform::ar::HumanBodyManager>();
        manager->session = run;
        // Body() hands this transform to each body as its anchor parent. Bodies meant for a
        // tracker must therefore be made after MakeTracker; before it, the anchor parent is null.
        origin_ = &origin->transform();
        auto* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<ui::RectTransform>();
        canvas = canvasGo->AddComponent<ui::Canvas>();
        auto* g = GameObject::Create("HumanBodyTracker");
        g->SetActive(false);
        auto* t = g->AddComponent<HumanBodyTracker>();
        t->m_Session = run;
        t->m_HumanBodyManager = manager;
        t->m_SkeletonPrefab = rigTemplate;
        t->arPlanePrefab = planeTemplate;
        t->startAnimPrefab = startTemplate;
        t->zoomGuidePrefab = guideTemplate;
        t->uiCanvas = canvas;
        recorder = GameObject::Create("Recorder")->AddComponent<ReplayCamComponent>();
        t->replayCamComponent = recorder;
        // The tests hand the tracker its bodies; the manager and run stay switched off.
        manager->SetEnabled(false);
        run->SetEnabled(false);
        session->SetActive(true);
        origin->SetActive(true);
        g->SetActive(true);
        return t;
    }

    // Makes a tracked body as the tracking back end would report it. The id is the key under which
    // the tracker keeps the rig. With `joints` false, the pose is filled in but marked as not
    // created.
    HumanBody Body(const std::string& id, Vector3 at, bool joints = true) {
        HumanBody b;
        b.trackableId = id;
        b.position = at;
        b.rotation = Quaternion::identity();
        b.anchorParent = origin_;
        b.jointsCreated = joints;
        b.joints = platform::ar::NeutralBodyPose();
        for (auto& j : b.joints) j.localPosition = {};  // the rig's own rest: Root and Hips at the origin
        return b;
    }
    // The change event holds pointers to the caller's body, not copies, and is handled before this
    // function returns. A temporary passed straight in, as in Add(t, Body(...)), lives just long
    // enough for that, so nothing may rely on the pointer afterwards.
    void Add(HumanBodyTracker* t, const HumanBody& b) {
        HumanBodiesChanged c;
        c.added = {&b};
        t->OnHumanBodiesChanged(c);
    }
    void Update(HumanBodyTracker* t, const HumanBody& b) {
        HumanBodiesChanged c;
        c.updated = {&b};
        t->OnHumanBodiesChanged(c);
    }
    void Remove(HumanBodyTracker* t, const HumanBody& b) {
        HumanBodiesChanged c;
        c.removed = {&b};
        t->OnHumanBodiesChanged(c);
    }
    // Counts inactive objects too, and leaves out those already marked as destroyed.
    static int CountNamed(const std::string& name) {
        int n = 0;
        for (auto* tr : FindObjectsOfType<Transform>(true))
            if (tr->gameObject()->name() == name && !tr->gameObject()->IsDestroyed()) ++n;
        return n;
    }
    // Looks the id up without inserting it, and gives null both for an unknown id and for an entry
    // whose rig no longer exists.
    GameObject* RigOf(HumanBodyTracker* t, const std::string& id) {
        auto it = t->m_SkeletonTracker.find(id);
        return it == t->m_SkeletonTracker.end() || !it->second ? nullptr : it->second->gameObject();
    }

    std::string settingsFile;
    Camera* camera = nullptr;
    // The fixture shares ownership of the templates. The raw pointers below refer to objects in
    // the running scene and are valid only until Engine::Shutdown.
    std::shared_ptr<GameObject> rigTemplate, planeTemplate, effectTemplate, startTemplate, guideTemplate;
    platform::ar::BodyTrackingRun* run = nullptr;
    platform::ar::HumanBodyManager* manager = nullptr;
    Transform* origin_ = nullptr;
    ui::Canvas* canvas = nullptr;
    ReplayCamComponent* recorder = nullptr;
};

// Follows one body from its first report through the entrance to normal tracking. A person at x
// 1.0 puts the rig at 0.3, and a body height of 0.807 puts the stage at 0. The rig exists at once
// but stays inactive until the entrance ends.
TEST_F(BodyTrackingTest, TheRigWaitsForItsEntranceThenStandsBesideThePersonOnItsStage) {
    LogCapture log;
    HumanBodyTracker* t = MakeTracker();
    const HumanBody first = Body("p1", {1.0f, 0.807f, 2.5f});
    Add(t, first);
    GameObject* rig = RigOf(t, "p1");
    ASSERT_TRUE(rig);
    EXPECT_EQ(log.Count("Adding a new skeleton [p1]."), 1);
    EXPECT_FALSE(rig->activeSelf());
    EXPECT_EQ(rig->transform().parent(), origin_);
    EXPECT_NEAR(rig->transform().position().x, 0.3f, kEps);
    EXPECT_NEAR(rig->transform().Find("Reference")->localScale().x, 0.5f, kEps);
    GameObject* plane = t->PlaneOf("p1");
    ASSERT_TRUE(plane);
    EXPECT_NEAR(plane->transform().position().y, 0.0f, kEps);
    EXPECT_EQ(plane->GetComponent<StageCheck>()->avatarAnimController.get(), rig->GetComponent<AvatarAnimController>());

    // During the entrance an update moves nothing: neither the rig nor its bones.
    Engine::Step();
    // If this update were applied, the rig would jump to x 1.3 and the hips' w would fall to about
    // 0.707, so the two checks after it would both fail.
    HumanBody moved = Body("p1", {2.0f, 1.2f, 3.0f});
    moved.joints[size_t(J::Hips)].localRotation = Quaternion::Euler(0, 90, 0);
    Update(t, moved);
    EXPECT_NEAR(rig->transform().position().x, 0.3f, kEps);
    EXPECT_NEAR(rig->transform().Find("Reference/Root/Hips")->localRotation().w, 1, kEps);
    // The effect stands on the stage, half size, and the figure rises out of it.
    GameObject* effect = GameObject::Find("StartAnim(Clone)") ? GameObject::Find("StartAnim(Clone)") : nullptr;
    Transform* figure = nullptr;
    // Matching by prefix accepts the name with or without a clone suffix. Only active objects are
    // searched, and the last match is used.
    for (auto* tr : FindObjectsOfType<Transform>())
        if (tr->gameObject()->name().rfind("StartAnim", 0) == 0) effect = tr->gameObject();
    ASSERT_TRUE(effect);
    const std::string effectName = effect->name();  // the effect is gone before the last check
    EXPECT_NEAR(effect->transform().position().x, 0.3f, kEps);
    EXPECT_NEAR(effect->transform().position().y, 0.0f, kEps);
    EXPECT_NEAR(effect->transform().localScale().x, 0.5f, kEps);
    ASSERT_EQ(effect->transform().childCount(), 1);
    figure = effect->transform().GetChild(0);
    // The figure is a child of the half-size effect, so its heights are in local units: -1.614 is
    // 0.807 below the stage. By 51 frames after the entrance began it has climbed to 0.807, or
    // about 0.40 above the stage, while the entrance is still running.
    EXPECT_NEAR(figure->localPosition().y, -1.614f, kEps);
    Engine::StepFrames(50);
    EXPECT_NEAR(figure->localPosition().y, 0.807f, kEps);
    EXPECT_TRUE(t->EntranceRunning("p1"));
    Engine::StepFrames(60);
    EXPECT_FALSE(t->EntranceRunning("p1"));
    EXPECT_TRUE(t->m_BodyInit);
    EXPECT_TRUE(rig->activeSelf());
    EXPECT_EQ(log.Count("初始化完成"), 1);
    // Destroyed objects are gone only after a further frame. From here on `effect` and `figure`
    // must not be used, which is why the name was copied earlier.
    Engine::Step();
    EXPECT_EQ(CountNamed(effectName), 0) << "the effect and the figure are gone";

    // From now on each update places the rig 0.7 m to the person's -x side, the stage 0.807 m under it.
    const struct {
        Vector3 body;
        float rigX;
    } cases[] = {{{1.0f, 0.807f, 2.5f}, 0.3f}, {{-0.5f, 1.0f, 2.0f}, -1.2f}, {{0.7f, 0.9f, 3.0f}, 0.0f}};
    for (const auto& c : cases) {
        HumanBody b = Body("p1", c.body);
        // The body is turned to show that the 0.7 offset stays on the world's x axis. Were it
        // turned with the person, x would shift by about 0.61 and z by 0.35, and the z check would
        // fail. The rig still takes over the rotation itself.
        b.rotation = Quaternion::Euler(0, 30, 0);
        Update(t, b);
        const Vector3 r = rig->transform().position(), p = plane->transform().position();
        EXPECT_NEAR(r.x, c.rigX, kEps);
        EXPECT_NEAR(r.y, c.body.y, kEps);
        EXPECT_NEAR(r.z, c.body.z, kEps);
        EXPECT_NEAR(p.x, r.x, kEps);
        EXPECT_NEAR(p.y, r.y - 0.807f, kEps);
        EXPECT_NEAR(p.z, r.z, kEps);
        EXPECT_NEAR(rig->transform().rotation().y, b.rotation.y, kEps);
    }
}

TEST_F(BodyTrackingTest, ARemovedBodyTakesItsStagePlaneAndTheLastOneTheGuide) {
    HumanBodyTracker* t = MakeTracker();
    const HumanBody a = Body("a", {1, 0.807f, 2.5f}), b = Body("b", {-1, 0.807f, 2.5f});
    Add(t, a);
    Engine::StepFrames(110);
    ASSERT_TRUE(t->m_ZoomGuideGo);
    EXPECT_TRUE(t->m_ZoomGuideGo->activeSelf());
    Add(t, b);
    // Ref handles turn false once their object is destroyed, so they can be tested after the
    // removals, where raw pointers would dangle.
    Ref<GameObject> planeA = t->PlaneOf("a"), planeB = t->PlaneOf("b");
    ASSERT_TRUE(planeA && planeB);
    // The tracker's single plane and avatar handles point at the newest body. Removing that body
    // has to move them back to the one that is left.
    EXPECT_EQ(t->m_ARPlaneGo.get(), planeB.get());
    Remove(t, b);
    Engine::Step();
    EXPECT_FALSE(planeB) << "the plane goes with its body";
    EXPECT_TRUE(planeA);
    EXPECT_EQ(t->m_ARPlaneGo.get(), planeA.get()) << "the scene-wide handles follow the body still tracked";
    EXPECT_EQ(t->m_AvatarGo.get(), RigOf(t, "a"));
    EXPECT_TRUE(t->m_ZoomGuideGo->activeSelf()) << "a rig is left";
    Remove(t, a);
    Engine::Step();
    EXPECT_FALSE(planeA);
    EXPECT_FALSE(t->m_ZoomGuideGo->activeSelf()) << "no rig left: the guide hides";
    EXPECT_EQ(CountNamed("Plane(Clone)") + CountNamed("Plane"), 0);
    // A reset's remove and add leave one stage, whose trigger talks to the live rig.
    Add(t, a);
    // No frame passes between the removal and the new add with the same id, so the old plane may
    // still be waiting for its destruction when the new one is made. After the step exactly one
    // stage may remain, wired to the new rig and not to the removed one.
    Remove(t, a);
    Add(t, a);
    Engine::Step();
    int planes = 0;
    for (auto* s : FindObjectsOfType<StageCheck>(true)) {
        ++planes;
        EXPECT_EQ(s->avatarAnimController.get(), RigOf(t, "a")->GetComponent<AvatarAnimController>());
    }
    EXPECT_EQ(planes, 1);
}

TEST_F(BodyTrackingTest, ABodyRemovedDuringItsEntranceEndsTheEntrance) {
    LogCapture log;
    HumanBodyTracker* t = MakeTracker();
    const HumanBody a = Body("a", {1, 0.807f, 2.5f});
    Add(t, a);
    // Twenty frames are about 0.67 s, well inside the entrance.
    Engine::StepFrames(20);
    ASSERT_TRUE(t->EntranceRunning("a"));
    int effects = 0;
    for (auto* tr : FindObjectsOfType<Transform>(true)) effects += tr->gameObject()->name().rfind("StartAnim", 0) == 0;
    EXPECT_EQ(effects, 1);
    Remove(t, a);
    // 120 frames are longer than a full entrance. If it were still running after the removal, it
    // would have finished by now, set m_BodyInit and logged its completion.
    Engine::StepFrames(120);
    EXPECT_FALSE(t->m_BodyInit);
    EXPECT_EQ(log.Count("初始化完成"), 0);
    effects = 0;
    for (auto* tr : FindObjectsOfType<Transform>(true)) effects += tr->gameObject()->name().rfind("StartAnim", 0) == 0;
    EXPECT_EQ(effects, 0) << "the effect and the rising figure went with the body";
    EXPECT_TRUE(FindObjectsOfType<BoneController>(true).empty());
    // A later body still gets its full entrance.
    Add(t, Body("b", {1, 0.807f, 2.5f}));
    Engine::StepFrames(110);
    // The flag was still false after the removal, so it can only have been set by the second
    // body's own entrance.
    EXPECT_TRUE(t->m_BodyInit);
    EXPECT_TRUE(RigOf(t, "b")->activeSelf());
}

TEST_F(BodyTrackingTest, ThePinchGuideFollowsTheRigUntilTheFirstPinchAcrossLaunches) {
    EXPECT_TRUE(AppData::IsARBodyFirstGuide()) << "a fresh install";
    HumanBodyTracker* t = MakeTracker();
    Add(t, Body("a", {1, 0.807f, 2.5f}));
    Engine::StepFrames(110);
    ASSERT_TRUE(t->m_ZoomGuideGo);
    GameObject* rig = RigOf(t, "a");
    // The guide's anchored position is measured from the middle of the 360 by 640 screen. The
    // rig's screen point is shifted by -180 and -320 to that origin, and the guide is then placed
    // 20 to the right and 200 above it.
    const Vector3 screen = camera->WorldToScreenPoint(rig->transform().position());
    auto* rect = t->m_ZoomGuideGo->GetComponent<ui::RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition.x, screen.x - 180 + 20, 0.01f);
    EXPECT_NEAR(rect->anchoredPosition.y, screen.y - 320 + 200, 0.01f);
    EXPECT_EQ(t->m_ZoomGuideGo->transform().parent(), canvas->transform());
    // Recording hides it.
    recorder->handleBeginRecording.Invoke();
    EXPECT_FALSE(t->m_ZoomGuideGo->activeSelf());
    // The first pinch on the rig ends the guide for good.
    Gesture g;
    g.pickedObject = rig;
    g.deltaPinch = 10;
    rig->GetComponent<AvatarController>()->OnPinch(g);
    EXPECT_FALSE(AppData::IsARBodyFirstGuide());
    // Recording has already hidden the guide, so this step shows that the per-frame update does
    // not bring it back after the pinch.
    Engine::Step();
    EXPECT_FALSE(t->m_ZoomGuideGo->activeSelf());
    // The stored number is the reverse of the flag: 1 means the guide is finished, 0 means it is
    // still due. The default of -1 tells a missing entry from either.
    EXPECT_EQ(Settings::GetInt("ARBodyFirstGuide", -1), 1);
    // Next launch: still off, and no guide is made.
    Engine::Shutdown();
    Boot();
    EXPECT_FALSE(AppData::IsARBodyFirstGuide());
    HumanBodyTracker* again = MakeTracker();
    Add(again, Body("a", {1, 0.807f, 2.5f}));
    Engine::StepFrames(110);
    EXPECT_FALSE(again->m_ZoomGuideGo);
    AppData::SetIsARBodyFirstGuide(true);
    EXPECT_EQ(Settings::GetInt("ARBodyFirstGuide", -1), 0);
}

TEST_F(BodyTrackingTest, BonesMapByExactNameAndFollowOnlyTheirJointsRotations) {
    LogCapture log;
    GameObject* rig = Instantiate(rigTemplate.get());
    auto* bones = rig->GetComponent<BoneController>();
    bones->InitializeSkeletonJoints();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Spine8 was not found."), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "LeftFootCollider was not found."), 1);
    const auto& map = bones->GetBoneMapping();
    // Joints without a bone of the same name stay as empty references in the table, so counting
    // the filled ones gives the number of matches.
    int mapped = 0;
    for (auto& b : map) mapped += static_cast<bool>(b);
    EXPECT_EQ(mapped, 10) << "Root, Hips, both legs and feet, Spine1, Head, LeftEye, Nose";
    EXPECT_EQ(map[size_t(J::Nose)]->gameObject()->name(), "Nose");

    Transform* hips = map[size_t(J::Hips)].get();
    const Vector3 headRest = map[size_t(J::Head)]->localPosition();
    HumanBody body = Body("p", {0, 0, 0});
    // All joints get the same pose, one that no bone has at rest: the z rotation component is
    // 0.342 instead of 0, and no bone checked below starts at a local y of 0.2. Any bone that
    // shows these values must have taken them from the body.
    for (auto& j : body.joints) {
        j.localPosition = {0.1f, 0.2f, 0.3f};
        j.localRotation = Quaternion::Euler(0, 0, 40);
    }
    // Joints not created: nothing moves.
    body.jointsCreated = false;
    bones->ApplyBodyPose(body);
    EXPECT_NEAR(hips->localRotation().w, 1, kEps);
    EXPECT_NEAR(hips->localPosition().x, 0, kEps);
    body.jointsCreated = true;
    bones->ApplyBodyPose(body);
    // Root and Hips take both rotation and position, because they carry the whole figure. Other
    // bones take the rotation alone, so the rig keeps its own limb lengths. LeftEye is mapped and
    // yet left untouched.
    const struct {
        J joint;
        bool turns, moves;
    } cases[] = {{J::Root, true, true},     {J::Hips, true, true}, {J::LeftUpLeg, true, false}, {J::Head, true, false},
                 {J::LeftEye, false, false}, {J::Nose, true, false}};
    const Quaternion q = Quaternion::Euler(0, 0, 40);
    for (const auto& c : cases) {
        Transform* b = map[size_t(c.joint)].get();
        ASSERT_TRUE(b);
        EXPECT_EQ(std::fabs(b->localRotation().z - q.z) < kEps, c.turns) << BoneController::JointName(c.joint);
        EXPECT_EQ(std::fabs(b->localPosition().y - 0.2f) < kEps, c.moves) << BoneController::JointName(c.joint);
    }
    EXPECT_NEAR(map[size_t(J::Head)]->localPosition().y, headRest.y, kEps) << "the rig keeps its proportions";
    EXPECT_NEAR(rig->transform().Find("Reference/Root/Hips/Spine1/Spine8")->localRotation().w, 1, kEps) << "unmapped bones stay";

    // The joint names and the rest rows.
    EXPECT_EQ(BoneController::JointName(J::RightHandThumbEnd), "RightHandThumbEnd");
    // A name outside the joint list parses to Invalid, which is why the rig's Spine8 bone gets a
    // warning and no place in the mapping.
    EXPECT_EQ(BoneController::ParseJoint("Spine8"), J::Invalid);
    EXPECT_EQ(bones->robotPose.size(), 91u);
    EXPECT_NEAR(bones->robotPose[J::LeftUpLeg].x, -0.525191f, 1e-6f);
    EXPECT_NEAR(bones->robotPose[J::Neck3].w, 0.435338f, 1e-6f);
    bones->InitBoneRotation();
    EXPECT_EQ(bones->m_BoneRotation.size(), 91u);
    EXPECT_EQ(log.Count("key missing is"), 0);
    // With one row taken out, the rebuild reports the joint by name. The run before it, with all
    // 91 rows present, reported nothing.
    bones->robotPose.erase(J::Jaw);
    bones->InitBoneRotation();
    EXPECT_EQ(log.Count(LogLevel::Error, "key missing is Jaw"), 1);
}

TEST_F(BodyTrackingTest, APinchOnTheRigScalesReferenceWithinItsLimits) {
    GameObject* rig = Instantiate(rigTemplate.get());
    auto* control = rig->GetComponent<AvatarController>();
    Transform* reference = rig->transform().Find("Reference");
    int pinches = 0;
    control->onPinchEvent = [&] { ++pinches; };
    // A pinch adds 0.003 per unit of delta, and the result is held between 0.3 and 1.0. So 0.6
    // with -50 gives 0.45, while 0.9 with 100 would give 1.2 and stops at 1.0, and 0.5 with -100
    // would give 0.2 and stops at 0.3.
    const struct {
        float start, delta, expected;
    } cases[] = {{0.9f, 100, 1.0f}, {0.5f, 100, 0.8f}, {0.5f, -100, 0.3f}, {0.3f, -1000, 0.3f}, {1.0f, 2000, 1.0f}, {0.6f, -50, 0.45f}};
    for (const auto& c : cases) {
        reference->SetLocalScale(Vector3::one() * c.start);
        Gesture g;
        g.pickedObject = rig;
        g.deltaPinch = c.delta;
        control->OnPinch(g);
        EXPECT_NEAR(reference->localScale().x, c.expected, kEps) << c.start << " + " << c.delta;
        EXPECT_NEAR(reference->localScale().z, c.expected, kEps);
    }
    // The event fires for each pinch on the rig, including the two that start at a limit and leave
    // the scale unchanged.
    EXPECT_EQ(pinches, 6);
    // Off the root (another object, or nothing): nothing changes and nobody is told.
    reference->SetLocalScale(Vector3::one() * 0.5f);
    Gesture off;
    off.deltaPinch = 100;
    control->OnPinch(off);
    // The picked object must be the rig's root itself; even a child of the rig does not count.
    off.pickedObject = rig->transform().Find("Reference/Body")->gameObject();
    control->OnPinch(off);
    EXPECT_NEAR(reference->localScale().x, 0.5f, kEps);
    EXPECT_EQ(pinches, 6);
    // A two-finger touch on the rig turns twist off and pinch on; elsewhere it changes nothing.
    Gestures::SetTwistEnabled(true);
    Gestures::SetPinchEnabled(false);
    control->OnTouchStart2Fingers(off);
    EXPECT_TRUE(Gestures::twistEnabled());
    Gesture on;
    on.pickedObject = rig;
    control->OnTouchStart2Fingers(on);
    EXPECT_FALSE(Gestures::twistEnabled());
    EXPECT_TRUE(Gestures::pinchEnabled());
}

TEST_F(BodyTrackingTest, IdlePlaysAboutEveryThreeSecondsAndNeverDuringAJump) {
    LogCapture log;
    GameObject* rig = Instantiate(rigTemplate.get());
    rig->transform().SetPosition({0, 0.807f, 2.5f});
    auto* anim = rig->GetComponent<AvatarAnimController>();
    auto* player = rig->GetComponent<Animation>();
    std::vector<int> idleStarts;
    bool wasIdle = false;
    // The 330 frames leave room for a third idle. The jump begins at frame 200 and takes 21
    // frames, to about 221, and another wait of some 92 frames leads to about 313.
    for (int f = 1; f <= 330; ++f) {
        if (f == 200) anim->PlayJumpAnim();
        Engine::Step();
        const bool idle = player->IsPlaying("idle");
        // Only the first frame of each idle is recorded. The gaps therefore run from start to
        // start, and the 36 frames that the idle clip itself lasts fall within the wait instead of
        // adding to it.
        if (idle && !wasIdle) idleStarts.push_back(f);
        wasIdle = idle;
        if (anim->m_Jumped) {
            EXPECT_FALSE(idle) << "frame " << f;
        }
    }
    ASSERT_GE(idleStarts.size(), 3u);
    // Three seconds are 90 frames; the tolerance allows for the frame or so that starting the clip
    // takes. The second idle is due near frame 184 and would last to 220, so the jump at 200 cuts
    // into it.
    EXPECT_NEAR(idleStarts[0], 92, 1);
    EXPECT_NEAR(idleStarts[1] - idleStarts[0], 92, 1);
    // The jump at frame 200 lasts 0.7 s; idle waits for its end, then for its own 3 s.
    EXPECT_GT(idleStarts[2], 200 + 21);
    EXPECT_EQ(log.Count("动画播放结束 => jump"), 1);
    EXPECT_FALSE(anim->m_Jumped);
}

TEST_F(BodyTrackingTest, BothFeetLeavingTheStageInOneFrameJumpOnceOneFootDoesNot) {
    LogCapture log;
    GameObject* rig = Instantiate(rigTemplate.get());
    rig->transform().SetPosition({0, 0.807f, 2.5f});
    GameObject* plane = Instantiate(planeTemplate.get());
    plane->transform().SetPosition({0, 0, 2.5f});
    auto* stage = plane->GetComponent<StageCheck>();
    auto* anim = rig->GetComponent<AvatarAnimController>();
    stage->avatarAnimController = anim;
    // The soles start inside the trigger box, and these frames let the physics report both feet
    // entering it.
    Engine::StepFrames(2);
    int jumps = 0;
    // The rig template lists no QAnimation; the component is present only once the copy has been
    // set up.
    rig->GetComponent<QAnimation>()->OnAnimationStart.Subscribe([&](const std::string& clip) {
        if (clip == "jump") ++jumps;
    });
    EXPECT_EQ(log.Count("左脚落地"), 1);
    EXPECT_EQ(log.Count("右脚落地"), 1);
    // A foot's flag is true while that foot is off the stage and false while it stands on it.
    EXPECT_FALSE(stage->m_LeftFootLevel);
    EXPECT_FALSE(stage->m_RightFootLevel);

    // One foot up (the left leg swung forward): no jump.
    Transform* leftUpLeg = rig->transform().Find("Reference/Root/Hips/LeftUpLeg");
    // The foot bone hangs 0.74 below the hip joint, so a 60 degree swing raises it by 0.37, far
    // out of the thin trigger.
    leftUpLeg->SetLocalRotation(Quaternion::Euler(-60, 0, 0));
    Engine::StepFrames(3);
    EXPECT_TRUE(stage->m_LeftFootLevel);
    EXPECT_FALSE(stage->m_RightFootLevel);
    EXPECT_FALSE(anim->m_Jumped);
    leftUpLeg->SetLocalRotation(Quaternion::identity());
    Engine::StepFrames(2);
    EXPECT_FALSE(stage->m_LeftFootLevel);

    // Both feet up in one frame (the hips rise): one jump.
    rig->transform().Find("Reference/Root/Hips")->SetLocalPosition({0, 0.3f, 0});
    Engine::StepFrames(3);
    EXPECT_TRUE(anim->m_Jumped);
    EXPECT_EQ(jumps, 1);
    // The left foot has left twice, in the swing and in the jump; the right foot only in the jump.
    EXPECT_EQ(log.Count("OnTriggerExit => LeftFootCollider"), 2);
    EXPECT_EQ(log.Count("OnTriggerExit => RightFootCollider"), 1);
}

TEST_F(BodyTrackingTest, FootEffectsLandBesideTheFootBoneAndEndThemselves) {
    LogCapture log;
    GameObject* rig = Instantiate(rigTemplate.get());
    rig->transform().SetPosition({0, 3, 2.5f});  // above the stage: no landing effects
    GameObject* plane = Instantiate(planeTemplate.get());
    plane->transform().SetPosition({0, 0, 2.5f});
    auto* stage = plane->GetComponent<StageCheck>();
    stage->avatarAnimController = rig->GetComponent<AvatarAnimController>();
    Transform* left = rig->transform().Find("Reference/Root/Hips/LeftUpLeg/LeftFoot");
    Transform* right = rig->transform().Find("Reference/Root/Hips/RightUpLeg/RightFoot");
    left->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // the bone's x axis points up
    // The effects are added as children of the plane in the order they are played, so the left one
    // sits at index `before` and the right one after it.
    const int before = plane->transform().childCount();
    stage->PlayEffect("LeftFootCollider");
    stage->PlayEffect("RightFootCollider");
    stage->PlayEffect("BodyRig");
    ASSERT_EQ(plane->transform().childCount(), before + 2) << "only the two feet make effects";
    const Vector3 l = plane->transform().GetChild(before)->position(), r = plane->transform().GetChild(before + 1)->position();
    const Vector3 lf = left->position(), rf = right->position();
    // The bones carry the rig's 0.5 scale: 0.11 along x and 0.07 along y become 0.055 and 0.035 metres.
    EXPECT_NEAR(l.x - lf.x, -0.035f, kEps);  // turned: x up, y to -x
    EXPECT_NEAR(l.y - lf.y, 0.055f, kEps);
    // The offset is mirrored between the feet: positive along the left bone's x and y, negative
    // along the right's. This foot is not turned, so its offset shows directly on the world axes.
    EXPECT_NEAR(r.x - rf.x, -0.055f, kEps);
    EXPECT_NEAR(r.y - rf.y, -0.035f, kEps);
    EXPECT_NEAR(r.z - rf.z, 0, kEps);
    // An effect emits for 0.3 s and its particles live 0.5 s, so it is over after 0.8 s, or 24
    // frames. Forty frames leave room for the stop to be noticed and the object to be removed.
    Engine::StepFrames(40);
    EXPECT_EQ(plane->transform().childCount(), before) << "the effects destroyed themselves";
    EXPECT_EQ(log.Count("粒子停止"), 2);
}

TEST_F(BodyTrackingTest, ARigSeenByNoCameraResetsTheTrackingRun) {
    HumanBodyTracker* t = MakeTracker();
    // At x 0.7 the body puts its rig at x 0, in the middle of the view.
    HumanBody a = Body("a", {0.7f, 0.807f, 2.5f});
    Add(t, a);
    Engine::StepFrames(110);
    ASSERT_TRUE(t->m_BodyInit);
    auto* reporter = RigOf(t, "a")->GetComponentInChildren<RenderInCamera>();
    ASSERT_TRUE(reporter);
    EXPECT_TRUE(reporter->visible());
    // Only the increase is checked, because the run may already have been reset before this point.
    const int resets = run->resetCount();
    // The rig moves to x 7.3, far to the side at a depth of 2.5, so the camera loses it in the
    // next frame.
    a.position = {8, 0.807f, 2.5f};
    Update(t, a);
    Engine::Step();
    EXPECT_FALSE(reporter->visible());
    EXPECT_EQ(run->resetCount(), resets + 1);
    // Disabling the tracker clears the callbacks, resets and disables the run.
    t->SetEnabled(false);
    EXPECT_FALSE(reporter->handleRenderInCamera);
    EXPECT_FALSE(RigOf(t, "a")->GetComponent<AvatarController>()->onPinchEvent);
    EXPECT_EQ(run->resetCount(), resets + 2);
    EXPECT_FALSE(run->enabled());
}

TEST_F(BodyTrackingTest, MusicMessagesAndTheMessagesThatDoNothing) {
    HumanBodyTracker* t = MakeTracker();
    auto* music = GameObject::Create("BgMusic")->AddComponent<AudioSource>();
    music->clip = std::make_shared<AudioClip>();
    music->clip->format = "wav";
    // 4410 samples at 44100 a second make a tenth of a second of mono sound. No frame passes
    // between the messages, so the clip cannot run out before it is closed.
    music->clip->bytes = EncodeWav16(std::vector<float>(4410, 0.1f), 44100, 1);
    t->bgMusic = music;
    Engine::DeliverHostMessage("HumanBodyTracker", "OpenBgMusic", "");
    EXPECT_TRUE(music->isPlaying());
    Engine::DeliverHostMessage("HumanBodyTracker", "CloseBgMusic", "");
    EXPECT_FALSE(music->isPlaying());
    // The result says that a receiver took the message, even though it has no effect. The host can
    // go on sending these two without an error.
    EXPECT_TRUE(Engine::DeliverHostMessage("HumanBodyTracker", "UnityCheckHumanInCamera", "true"));
    EXPECT_TRUE(Engine::DeliverHostMessage("HumanBodyTracker", "SetHumanHintActive", "false"));
    t->bgMusic = nullptr;
    Engine::DeliverHostMessage("HumanBodyTracker", "OpenBgMusic", "");  // no music: nothing
}

TEST_F(BodyTrackingTest, TheVisibilityReporterCallsOnEachChangeOnly) {
    GameObject* rig = Instantiate(rigTemplate.get());
    rig->transform().SetPosition({0, 5, 2.5f});  // above the view
    auto* reporter = rig->GetComponentInChildren<RenderInCamera>();
    ASSERT_TRUE(reporter);
    Engine::Step();  // no callback yet, nothing seen: nothing happens
    std::vector<bool> calls;
    reporter->handleRenderInCamera = [&](bool v) { calls.push_back(v); };
    // `after` lists all calls made so far, not just those of the row. Moving within the view (0.8
    // to 0.9) or outside it (-6 to -7) adds nothing, and the first row adds nothing because the
    // reporter starts out as not seen.
    const struct {
        float y;
        std::vector<bool> after;
    } cases[] = {{5, {}}, {0.8f, {true}}, {0.9f, {true}}, {-6, {true, false}}, {-7, {true, false}}, {0.8f, {true, false, true}}};
    for (const auto& c : cases) {
        rig->transform().SetPosition({0, c.y, 2.5f});
        Engine::Step();
        EXPECT_EQ(calls, c.after) << "at y " << c.y;
    }
    // Hidden and shown again while in view: seen afresh.
    rig->SetActive(false);
    Engine::Step();
    rig->SetActive(true);
    Engine::Step();
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true, true}));
    // Without a callback the reporter still keeps its own state up to date, so visible() can be
    // read at any time.
    reporter->handleRenderInCamera = nullptr;
    rig->transform().SetPosition({0, -6, 2.5f});
    Engine::Step();
    EXPECT_FALSE(reporter->visible());
}

TEST_F(BodyTrackingTest, TheNeutralPoseDebugViewBuildsASphereSkeleton) {
    auto* mapper = GameObject::Create("Mapper")->AddComponent<ARKitMapper2>();
    Engine::Step();
    // 1488 numbers are 93 matrices of 16, one for each entry of the parent table.
    ASSERT_EQ(ARKitMapper2::xforms.size(), 1488u);
    ASSERT_EQ(ARKitMapper2::parentIndex.size(), 93u);
    const std::vector<int> head(ARKitMapper2::parentIndex.begin(), ARKitMapper2::parentIndex.begin() + 14);
    // Each entry is the parent's index, and -1 marks the joint that hangs from the fake root.
    // Joint 1 branches here: joints 2, 7 and 12 all name it as their parent.
    EXPECT_EQ(head, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 1, 7, 8, 9, 10, 1, 12}));
    // The 93 joints plus the extra root, which is kept under the key -1. That lets a parent index
    // of -1 be looked up like any other.
    ASSERT_EQ(mapper->fakeRig.size(), 94u);
    EXPECT_EQ(mapper->fakeRig[-1]->gameObject()->name(), "FakeRoot");
    EXPECT_EQ(mapper->fakeRig[0]->gameObject()->name(), "Root");
    EXPECT_EQ(mapper->fakeRig[92]->gameObject()->name(), "");
    EXPECT_EQ(mapper->fakeRig[2]->parent(), mapper->fakeRig[1].get());
    const Vector3 p = mapper->fakeRig[2]->position();
    EXPECT_NEAR(p.x, 0.1005f, 1e-5f);
    EXPECT_NEAR(p.y, -0.02498f, 1e-5f);
    EXPECT_NEAR(p.z, 0.000958f, 1e-5f);
    EXPECT_NEAR(mapper->fakeRig[0]->position().magnitude(), 0, 1e-6f) << "joint 0 is the identity";
    // Joint 5 sits several levels deep, so a scale of 1 here shows that no scaling builds up along
    // the chain of parents.
    EXPECT_NEAR(mapper->fakeRig[5]->lossyScale().x, 1, 1e-5f);
}

}  // namespace

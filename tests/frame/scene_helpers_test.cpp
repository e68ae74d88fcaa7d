// Small scene helpers: the visibility reporter, the self-destroying particle effect and the booth cameras'
// full-screen viewports.
#include <gtest/gtest.h>

#include "frame/InitPhotoBooCamereRect.h"
#include "frame/ParticleAutoDestory.h"
#include "frame/RenderInCamera.h"
#include "platform/EngineFixture.h"
#include "platform/Log.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Renderers.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

namespace {

class SceneHelpersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RenderInCamera::Register();
        ParticleAutoDestory::Register();
        InitPhotoBooCamereRect::Register();
    }
    // A camera at (x, 0, 5) looking towards -z.
    static Camera* MakeCamera(float x = 0) {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition({x, 0, 5});
        go->transform().SetRotation(Quaternion::Euler(0, 180, 0));
        return go->AddComponent<Camera>();
    }
    // A small cube at the origin with the reporter; `calls` collects what it reports.
    RenderInCamera* MakeReporter() {
        GameObject* go = GameObject::Create("Body");
        auto mesh = std::make_shared<Mesh>();
        for (int c = 0; c < 8; ++c) mesh->vertices.push_back({(c & 1) ? 0.3f : -0.3f, (c & 2) ? 0.3f : -0.3f, (c & 4) ? 0.3f : -0.3f});
        mesh->submeshes = {{0, 1, 2}};
        mesh->RecalculateBounds();
        go->AddComponent<MeshRenderer>()->sharedMesh = mesh;
        auto* r = go->AddComponent<RenderInCamera>();
        r->handleRenderInCamera = [this](bool v) { calls.push_back(v); };
        return r;
    }
    std::vector<bool> calls;
};

// Seen by one of two cameras is still seen; only leaving every view reports false, and each change once.
TEST_F(SceneHelpersTest, VisibilityIsReportedOnceAtEachChangeAcrossAllCameras) {
    MakeCamera(0);
    Camera* far = MakeCamera(100);
    RenderInCamera* r = MakeReporter();
    Engine::StepFrames(3);
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    r->transform()->SetPosition({100, 0, 0});  // out of the first view, into the second
    Engine::StepFrames(3);
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    far->gameObject()->SetActive(false);
    Engine::StepFrames(3);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // No callback: changes are only noted.
    r->handleRenderInCamera = nullptr;
    r->transform()->SetPosition({0, 0, 0});
    Engine::StepFrames(2);
    EXPECT_TRUE(r->visible());
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// A looping effect plays one cycle only, then its object goes, with one log line.
TEST_F(SceneHelpersTest, ParticleEffectStopsLoopingAndDestroysItsObjectWhenDone) {
    LogCapture log;
    GameObject* go = GameObject::Create("FootEffect");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->duration = 0.3f;
    ps->lifetime = 0.2f;
    ASSERT_TRUE(ps->loop);
    go->AddComponent<ParticleAutoDestory>();
    Ref<GameObject> ref(go);
    Engine::Step();
    EXPECT_FALSE(ps->loop);
    EXPECT_TRUE(ref) << "still playing";
    Engine::StepFrames(30);  // 1 s: one cycle and the last particle's life are over
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.Count("粒子停止"), 1);
}

TEST_F(SceneHelpersTest, ParticleHelperWithoutAnEffectLeavesItsObject) {
    GameObject* go = GameObject::Create("Plain");
    go->AddComponent<ParticleAutoDestory>();
    Ref<GameObject> ref(go);
    Engine::StepFrames(40);
    EXPECT_TRUE(ref);
}

// Each camera that is set covers the whole screen afterwards; an unset one is skipped.
TEST_F(SceneHelpersTest, BoothCamerasCoverTheWholeScreen) {
    App::SetScreenSize(300, 500);
    for (bool both : {true, false}) {
        SCOPED_TRACE(both ? "both cameras" : "only the background camera");
        Camera* avatar = MakeCamera();
        Camera* background = MakeCamera();
        avatar->rect = {0.25f, 0.1f, 0.5f, 0.5f};
        background->rect = {0, 0.5f, 1, 0.5f};
        auto* init = GameObject::Create("Booth")->AddComponent<InitPhotoBooCamereRect>();
        if (both) init->_3DCamera = avatar;
        init->backgroundCamera = background;
        Engine::Step();
        const Rect px = background->pixelRect();
        EXPECT_EQ(px.x, 0);
        EXPECT_EQ(px.y, 0);
        EXPECT_EQ(px.width, 300);
        EXPECT_EQ(px.height, 500);
        if (both) EXPECT_EQ(avatar->pixelRect().width, 300);
        else EXPECT_EQ(avatar->rect.x, 0.25f) << "a camera that is not set keeps its viewport";
    }
}

}  // namespace

// The AR stand-in's camera rig: its two cameras by name, the scene camera on the device track, and the
// camera image drawn full-screen by the background camera, read back from its target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/SceneData.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/ar/ArSession.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/App.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/ArStandInFixture.h"

using namespace arstandin;
using platform::Camera;
using platform::Engine;
using platform::GameObject;
using platform::Rgba8;
using platform::ar::ArCameraRig;
using platform::ar::ArSession;

namespace {

int CountNamed(const platform::Transform& t, const std::string& name) {
    int n = t.gameObject()->name() == name;
    for (int i = 0; i < t.childCount(); ++i) n += CountNamed(*t.GetChild(i), name);
    return n;
}

// Renders the rig's background camera into a w x h target and reads pixel (x, y) from the bottom-left.
struct Shot {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    Rgba8 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    // Every pixel, corners and centre included, is `c` (within 1 per channel).
    bool All(Rgba8 c) const {
        for (size_t i = 0; i < px.size(); i += 4)
            if (std::abs(px[i] - c.r) > 1 || std::abs(px[i + 1] - c.g) > 1 || std::abs(px[i + 2] - c.b) > 1) return false;
        return true;
    }
};
Shot Shoot(Camera* cam, int w, int h) {
    Shot s;
    s.w = w, s.h = h;
    auto target = std::make_shared<platform::RenderTexture>(w, h, 24);
    auto before = cam->targetTexture;
    cam->targetTexture = target;
    EXPECT_TRUE(cam->Render());
    EXPECT_TRUE(target->ReadPixelsBottomUp(s.px));
    cam->targetTexture = before;
    return s;
}

}  // namespace

// Cameras given in scene data are found by exact name at any depth and used as they are; a rig without
// them makes both, with the documented settings; an object of the right name without a camera is no camera.
TEST_F(ArStandInTest, RigFindsOrMakesItsCamerasByName) {
    auto roots = platform::SceneData::Instantiate(platform::Json::parse(R"({"objects": [
        {"name": "ArSdk", "components": [{"type": "ArCameraRig"}], "children": [
            {"name": "Holder", "children": [
                {"name": "BackgroundCamera", "components": [{"type": "Camera", "fields": {"depth": -5}}]},
                {"name": "ArSdkCamera", "components": [{"type": "Camera", "fields": {"fieldOfView": 45}}]}]}]},
        {"name": "Other", "components": [{"type": "ArCameraRig"}], "children": [
            {"name": "BackgroundCamera"}, {"name": "backgroundcamera", "components": [{"type": "Camera"}]}]}]})"));
    ASSERT_EQ(roots.size(), 2u);
    auto* given = roots[0]->GetComponent<ArCameraRig>();
    ASSERT_TRUE(given->backgroundCamera() && given->sceneCamera());
    EXPECT_EQ(given->backgroundCamera()->gameObject(), roots[0]->transform().Find("Holder/BackgroundCamera")->gameObject());
    EXPECT_FLOAT_EQ(given->backgroundCamera()->depth, -5);
    EXPECT_EQ(given->sceneCamera()->gameObject()->name(), "ArSdkCamera");
    EXPECT_FLOAT_EQ(given->sceneCamera()->fieldOfView, 45);
    EXPECT_EQ(CountNamed(roots[0]->transform(), "BackgroundCamera"), 1);
    EXPECT_EQ(CountNamed(roots[0]->transform(), "ArSdkCamera"), 1);

    auto* made = roots[1]->GetComponent<ArCameraRig>();
    EXPECT_EQ(made->sceneCameraName(), "OtherCamera");
    ASSERT_TRUE(made->backgroundCamera() && made->sceneCamera());
    Camera* bg = made->backgroundCamera();
    EXPECT_EQ(bg->transform()->parent(), &roots[1]->transform()) << "made under the rig, not the camera-less namesake";
    EXPECT_EQ(bg->cullingMask, 0);
    EXPECT_EQ(bg->clearFlags, platform::CameraClearFlags::SolidColor);
    EXPECT_LT(bg->depth, made->sceneCamera()->depth);
    EXPECT_EQ(made->sceneCamera()->clearFlags, platform::CameraClearFlags::Depth);
    EXPECT_EQ(made->sceneCamera()->gameObject()->tag(), "MainCamera");
    EXPECT_EQ(Camera::main(), made->sceneCamera()) << "the given scene camera is untagged; the made one is the main camera";
}

// Each frame the scene camera takes the device pose of the track at the session time, relative to the rig.
TEST_F(ArStandInTest, SceneCameraFollowsTheDeviceTrack) {
    UseTimeline(R"({"device": [{"at": 0, "position": [0, 1.5, -3], "rotation": [10, 0, 0]},
                              {"at": 1, "position": [1, 1.5, -3], "rotation": [10, 60, 0]},
                              {"at": 2, "position": [1, 0.5, -1], "rotation": [0, 0, 0, 1]}]})");
    auto* rigObject = GameObject::Create("Rig");
    rigObject->transform().SetPosition({5, 0, 0});
    auto* rig = rigObject->AddComponent<ArCameraRig>();
    ASSERT_NE(rig->sceneCamera(), nullptr);
    EXPECT_EQ(rig->sceneCamera()->transform()->localPosition(), (platform::Vector3{0, 1.5f, -3})) << "posed when made";
    for (int frames : {10, 15, 20, 30}) {
        Engine::StepFrames(frames);
        const auto want = ArSession::timeline().PoseAt(ArSession::time());
        const auto* t = rig->sceneCamera()->transform();
        EXPECT_NEAR(t->localPosition().x, want.position.x, 1e-5) << ArSession::time();
        EXPECT_NEAR(t->localPosition().y, want.position.y, 1e-5);
        EXPECT_NEAR(t->localPosition().z, want.position.z, 1e-5);
        const auto q = t->localRotation(), w = want.rotation;
        EXPECT_NEAR(std::abs(q.x * w.x + q.y * w.y + q.z * w.z + q.w * w.w), 1, 1e-5);
        EXPECT_NEAR(t->position().x, want.position.x + 5, 1e-4) << "relative to the rig";
    }
    EXPECT_GT(ArSession::time(), 2.0);
    EXPECT_NEAR(rig->sceneCamera()->transform()->localPosition().y, 0.5f, 1e-5) << "holds after the last key";
}

// The camera image from a two-frame PNG sequence: frame by frame over session time, looping, covering the
// whole target of any size; from a colour; and nothing but the clear colour with the live preview off.
TEST_F(ArStandInTest, CameraImageIsDrawnFullScreenFromFramesOrAColour) {
    ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
    const Rgba8 red{220, 30, 40, 255}, blue{20, 60, 200, 255};
    WritePng(dir_ / "cam" / "0.png", red, 16, 9);
    WritePng(dir_ / "cam" / "1.png", blue, 16, 9);
    UseTimeline(R"({"cameraImage": {"folder": "cam", "fps": 2}})");
    auto* rig = GameObject::Create("Rig")->AddComponent<ArCameraRig>();
    Camera* bg = rig->backgroundCamera();
    ASSERT_NE(bg, nullptr);

    Engine::Step();
    ASSERT_LT(ArSession::time(), 0.5);
    EXPECT_EQ(rig->shownFrame(), 0);
    EXPECT_TRUE(Shoot(bg, 64, 32).All(red));
    EXPECT_TRUE(Shoot(bg, 30, 50).All(red)) << "another target size is covered too";
    Engine::StepFrames(15);  // past 0.5 s
    ASSERT_GE(ArSession::time(), 0.5);
    EXPECT_EQ(rig->shownFrame(), 1);
    EXPECT_TRUE(Shoot(bg, 64, 32).All(blue));
    Engine::StepFrames(15);  // past 1.0 s: the sequence loops
    EXPECT_EQ(rig->shownFrame(), 0);
    EXPECT_TRUE(Shoot(bg, 64, 32).All(red));

    rig->SetLivePreview(false);
    EXPECT_TRUE(Shoot(bg, 64, 32).All({0, 0, 0, 255})) << "only the clear colour";
    rig->SetLivePreview(true);
    EXPECT_TRUE(Shoot(bg, 64, 32).All(red));

    // A plain colour.
    platform::DestroyImmediate(rig->gameObject());
    UseTimeline(R"({"cameraImage": {"color": [0, 0.5, 1]}})", "colour.json");
    rig = GameObject::Create("Rig2")->AddComponent<ArCameraRig>();
    Engine::Step();
    EXPECT_EQ(rig->shownFrame(), -1);
    EXPECT_TRUE(Shoot(rig->backgroundCamera(), 40, 40).All({0, 128, 255, 255}));
}

// The picture stands upright and unmirrored: its top-left quarter is drawn at the target's top left.
TEST_F(ArStandInTest, CameraImageIsUprightAndUnmirrored) {
    ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
    const Rgba8 tl{250, 0, 0, 255}, tr{0, 250, 0, 255}, bl{0, 0, 250, 255}, br{250, 250, 250, 255};
    std::vector<uint8_t> rgba;  // rows top-down
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgba8 c = y < 4 ? (x < 4 ? tl : tr) : (x < 4 ? bl : br);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    const auto png = platform::EncodePng(rgba, 8, 8);
    fs::create_directories(dir_ / "cam");
    std::ofstream(dir_ / "cam" / "0.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    UseTimeline(R"({"cameraImage": {"folder": "cam"}})");
    auto* rig = GameObject::Create("Rig")->AddComponent<ArCameraRig>();
    Engine::Step();
    const Shot s = Shoot(rig->backgroundCamera(), 64, 64);  // read back bottom-up
    EXPECT_EQ(s.At(16, 48), tl);
    EXPECT_EQ(s.At(48, 48), tr);
    EXPECT_EQ(s.At(16, 16), bl);
    EXPECT_EQ(s.At(48, 16), br);
}

// On the screen the scene camera's drawing lies over the camera image: the image camera draws first and
// culls the scene, the scene camera clears only depth.
TEST_F(ArStandInTest, SceneIsDrawnOverTheCameraImageOnTheScreen) {
    ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
    platform::App::SetScreenSize(64, 64);
    const Rgba8 image{30, 140, 60, 255};
    WritePng(dir_ / "cam" / "0.png", image);
    UseTimeline(R"({"cameraImage": {"folder": "cam"}, "device": [{"at": 0, "position": [0, 0, -5]}]})");
    GameObject::Create("Rig")->AddComponent<ArCameraRig>();
    Engine::Step();
    // A red quad 1 m wide at the origin, 5 m in front of the device.
    platform::DrawItem quad;
    quad.mesh = std::make_shared<platform::Mesh>();
    quad.mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    quad.mesh->normals.assign(4, glm::vec3(0, 0, -1));
    quad.mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    quad.mesh->submeshes = {{0, 1, 2, 1, 3, 2}};
    quad.mesh->RecalculateBounds();
    auto mat = std::make_shared<platform::Material>("Unlit/Color");
    mat->SetColor("_Color", glm::vec4(1, 0, 0, 1));
    quad.materials = {mat};
    platform::Graphics::DrawMesh(quad);
    platform::Graphics::RenderScreenCameras();
    Shot s;
    s.w = s.h = 64;
    ASSERT_TRUE(platform::RenderTexture::screen().ReadPixelsBottomUp(s.px));
    EXPECT_EQ(s.At(32, 32), (Rgba8{255, 0, 0, 255})) << "the scene in the middle";
    EXPECT_EQ(s.At(2, 2), image) << "the camera image around it";
    EXPECT_EQ(s.At(61, 61), image);
}

// A disabled background camera leaves its picture undrawn rather than over the screen; a frame that cannot
// be read is logged once and the one before stays.
TEST_F(ArStandInTest, CameraImageStaysBehindItsCameraAndSurvivesABrokenFrame) {
    ASSERT_TRUE(platform::RenderDevice::Acquire()) << platform::RenderDevice::failureReason();
    const Rgba8 green{10, 200, 30, 255};
    WritePng(dir_ / "cam" / "0.png", green);
    WriteText(dir_ / "cam" / "1.png", "not a png");
    UseTimeline(R"({"cameraImage": {"folder": "cam", "fps": 10}})");
    auto* rig = GameObject::Create("Rig")->AddComponent<ArCameraRig>();
    // Another camera that draws the screen-sized target.
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    other->clearFlags = platform::CameraClearFlags::SolidColor;
    other->backgroundColor = {1, 1, 1, 1};
    Engine::Step();
    EXPECT_TRUE(Shoot(rig->backgroundCamera(), 32, 32).All(green));
    rig->backgroundCamera()->SetEnabled(false);
    Engine::Step();
    EXPECT_TRUE(Shoot(other, 32, 32).All({255, 255, 255, 255})) << "the picture is not drawn as an overlay";
    rig->backgroundCamera()->SetEnabled(true);

    platform::LogCapture capture;
    Engine::StepFrames(6);  // into frame 1 and back towards 0 within the loop
    EXPECT_EQ(capture.Count(platform::LogLevel::Error, "1.png not a readable image"), 1);
    EXPECT_TRUE(Shoot(rig->backgroundCamera(), 32, 32).All(green));

    // A broken first frame: the default grey until a frame reads.
    platform::DestroyImmediate(rig->gameObject());
    WriteText(dir_ / "broken" / "0.png", "not a png either");
    WritePng(dir_ / "broken" / "1.png", green);
    UseTimeline(R"({"cameraImage": {"folder": "broken", "fps": 10}})", "broken.json");
    rig = GameObject::Create("Rig2")->AddComponent<ArCameraRig>();
    Engine::Step();
    EXPECT_EQ(rig->shownFrame(), -1);
    EXPECT_TRUE(Shoot(rig->backgroundCamera(), 16, 16).All({64, 64, 64, 255}));
    Engine::StepFrames(3);
    EXPECT_EQ(rig->shownFrame(), 1);
    EXPECT_TRUE(Shoot(rig->backgroundCamera(), 16, 16).All(green));
}

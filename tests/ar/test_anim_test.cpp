// The developers' still test: started, it renders its recorder's view at 2048x2048 and writes the PNG as
// "chrismas.png" in the install data folder; its Play task takes 2 s and then 1 s.
#include "render/RenderFixture.h"

#include <filesystem>

#include "ar/ArBoot.h"
#include "ar/BodyAvatar.h"
#include "ar/TestAnim.h"
#include "frame/FileUtility.h"
#include "media/CameraRecorder.h"
#include "media/MediaBoot.h"
#include "platform/Log.h"
#include "platform/SceneData.h"
#include "platform/Task.h"
#include "platform/TypeRegistry.h"

namespace {

using namespace rendertest;
using Tavimo::GIF::CameraRecorder;
namespace fs = std::filesystem;

class TestAnimTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        MediaBoot::Register();
        ArBoot::Register();
        // The still goes into the install data folder: a folder of this test's own, not the build's data.
        folder = fs::temp_directory_path() / ("tavimo-testanim-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        App::SetInstallDataPath(folder.string());
    }
    void TearDown() override {
        RenderTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path Still() const { return folder / "chrismas.png"; }
    fs::path folder;
};

TEST_F(TestAnimTest, StartWritesTheRecordersViewAsA2048SquarePng) {
    ASSERT_NE(platform::TypeRegistry::Find("TestAnim"), nullptr);
    Camera* cam = MakeCamera({0, 0, 5});
    auto* recorder = cam->gameObject()->AddComponent<CameraRecorder>();
    // A red quad in the middle of the view; the rest stays the recorder's transparent white.
    Graphics::DrawMesh(Item(Quad(2, 2), Mat("Unlit/Color", {1, 0, 0, 1})));
    auto* anim = GameObject::Create("TestAnim")->AddComponent<TestAnim>();
    anim->cameraRecorder = recorder;
    anim->avatarContrl = GameObject::Create("Avatar")->AddComponent<AvatarController>();
    ASSERT_FALSE(fs::exists(Still()));
    Engine::Step();
    Graphics::ClearQueuedDraws();
    EXPECT_EQ(recorder->recordWidth, 2048);
    EXPECT_EQ(recorder->recordHeight, 2048);
    ASSERT_TRUE(fs::exists(Still()));
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(Utils::FileUtility::ReadBytes(Still().string()), img));
    ASSERT_EQ(img.width, 2048);
    ASSERT_EQ(img.height, 2048);
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 2048 + x) * 4;
        return Rgba8{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    };
    EXPECT_EQ(at(1024, 1024), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(at(5, 5).a, 0);
}

// Placed by scene data: the recorder and the avatar controller are references by id.
TEST_F(TestAnimTest, SceneDataReferencesReachTheRecorder) {
    const auto made = SceneData::Instantiate(Json::parse(R"({"objects": [
        {"name": "Recorder", "id": 1, "position": [0, 0, 5],
         "components": [{"type": "Camera", "id": 2}, {"type": "CameraRecorder", "id": 3}]},
        {"name": "Avatar", "id": 4, "components": [{"type": "AvatarController", "id": 5}]},
        {"name": "Test", "id": 6, "components": [{"type": "TestAnim", "id": 7,
            "fields": {"cameraRecorder": {"ref": 3}, "avatarContrl": {"ref": 5}}}]}]})"));
    ASSERT_EQ(made.size(), 3u);
    auto* anim = made[2]->GetComponent<TestAnim>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->cameraRecorder.get(), made[0]->GetComponent<CameraRecorder>());
    EXPECT_EQ(anim->avatarContrl.get(), made[1]->GetComponent<AvatarController>());
    Engine::Step();
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(Utils::FileUtility::ReadBytes(Still().string()), img));
    EXPECT_EQ(img.width, 2048);
    EXPECT_EQ(img.height, 2048);
}

// A recorder that cannot render (no camera on its object) leaves no file behind, nor does a missing one.
TEST_F(TestAnimTest, NoPictureNoFile) {
    for (bool withRecorder : {false, true}) {
        SCOPED_TRACE(withRecorder ? "recorder without a camera" : "no recorder");
        LogCapture log;
        auto* anim = GameObject::Create("TestAnim")->AddComponent<TestAnim>();
        if (withRecorder) anim->cameraRecorder = GameObject::Create("Bare")->AddComponent<CameraRecorder>();
        Engine::Step();
        EXPECT_FALSE(fs::exists(Still()));
        EXPECT_GE(log.Count(LogLevel::Error, withRecorder ? "" : "cameraRecorder is missing"), 1);
    }
}

platform::Task Await(TestAnim* anim, bool* done) {
    co_await anim->Play();
    *done = true;
}

TEST_F(TestAnimTest, PlayWaitsThreeSeconds) {
    Engine::SetFixedDeltaTime(0.1);
    auto* anim = GameObject::Create("TestAnim")->AddComponent<TestAnim>();
    bool done = false;
    anim->StartCoroutine(Await(anim, &done));
    Engine::StepFrames(25);
    EXPECT_FALSE(done) << "after 2.5 s";
    Engine::StepFrames(10);
    EXPECT_TRUE(done) << "after 3.5 s";
}

}  // namespace

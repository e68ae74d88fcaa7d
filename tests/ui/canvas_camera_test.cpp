// A canvas drawn by a camera names that camera in scene data, and lets go of it when the camera goes.
#include "tests/platform/EngineFixture.h"

#include "platform/SceneData.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace platform;

class CanvasCameraTest : public EngineTest {};

TEST_F(CanvasCameraTest, SceneDataNamesTheCameraThatDrawsACanvas) {
    const auto roots = SceneData::Instantiate(Json::parse(R"({"objects": [
        {"name": "UI Camera", "id": 1, "components": [{"type": "Camera", "id": 2}]},
        {"name": "Drawn", "id": 3, "components": [{"type": "RectTransform", "id": 4},
            {"type": "Canvas", "id": 5, "fields": {"renderMode": "ScreenSpaceCamera", "worldCamera": {"ref": 2}}}]},
        {"name": "Overlay", "id": 6, "components": [{"type": "RectTransform", "id": 7}, {"type": "Canvas", "id": 8}]}]})"));
    ASSERT_EQ(roots.size(), 3u);
    auto* camera = roots[0]->GetComponent<Camera>();
    auto* drawn = roots[1]->GetComponent<ui::Canvas>();
    auto* overlay = roots[2]->GetComponent<ui::Canvas>();
    ASSERT_TRUE(camera && drawn && overlay);
    EXPECT_EQ(drawn->renderMode, ui::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(drawn->worldCamera.get(), camera);
    EXPECT_FALSE(overlay->worldCamera);
    // A copy of the canvas keeps naming the same camera (it is outside the copied tree).
    GameObject* copy = Instantiate(roots[1]);
    EXPECT_EQ(copy->GetComponent<ui::Canvas>()->worldCamera.get(), camera);
    // The camera destroyed: the canvas reads as having none, rather than keeping a dangling camera.
    DestroyImmediate(roots[0]);
    EXPECT_FALSE(drawn->worldCamera);
    EXPECT_EQ(drawn->worldCamera.get(), nullptr);
}

}  // namespace

#include "render/RenderFixture.h"

#include "platform/Log.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Renderers.h"

namespace rendertest {

// The scene's skinned renderers draw as the same plain draw item would; inactive objects, disabled
// renderers and culled layers do not draw; a lost bone keeps its vertices at the bind pose.
TEST_F(RenderTest, SceneRenderersMatchPlainDraws) {
    Model m = BuildSkinnedFigure({.triangles = 64});
    auto tpl = BuildModelTemplate(m, "Figure");
    ASSERT_NE(tpl, nullptr);
    GameObject* figure = Instantiate(tpl.get());
    auto* smr = figure->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr);
    ASSERT_EQ(smr->bones.size(), 4u);
    // Bend joint 1 and smile, in the scene and in the plain item alike.
    smr->bones[1]->SetLocalRotation(Quaternion::Euler(0, 0, 35));
    smr->SetBlendShapeWeight("smile", 100);
    Camera* cam = MakeCamera({5, 2, 5}, 225);
    const auto scene = Shoot(cam, {}, 128, 128);
    const auto plain = [&] {
        figure->SetActive(false);
        auto px = Shoot(cam, {FigureItem(m, 35, 100)}, 128, 128);
        figure->SetActive(true);
        return px;
    }();
    EXPECT_LT(MeanDiff(scene, plain), 0.05);
    int covered = 0;
    for (size_t i = 3; i < scene.size(); i += 4) covered += scene[i] == 255;
    EXPECT_GT(covered, 300);

    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    const Case hidden[] = {
        {"inactive object", [&] { figure->SetActive(false); }, [&] { figure->SetActive(true); }},
        {"disabled renderer", [&] { smr->SetEnabled(false); }, [&] { smr->SetEnabled(true); }},
        {"culled layer", [&] { smr->gameObject()->SetLayer(9); cam->cullingMask = ~(1 << 9); },
         [&] { smr->gameObject()->SetLayer(0); cam->cullingMask = -1; }},
    };
    for (const auto& c : hidden) {
        c.apply();
        const auto px = Shoot(cam, {}, 128, 128);
        int drawn = 0;
        for (size_t i = 3; i < px.size(); i += 4) drawn += px[i] != 0;
        EXPECT_EQ(drawn, 0) << c.what;
        c.undo();
    }

    // A destroyed bone: its vertices stay at the bind pose, as the unbent figure's, and it is warned once.
    smr->bones[1]->SetLocalRotation(Quaternion::Euler(0, 0, 0));
    smr->SetBlendShapeWeight("smile", 0);
    const auto rest = Shoot(cam, {}, 128, 128);
    LogCapture log;
    DestroyImmediate(smr->bones[3]->gameObject());
    const auto lost = Shoot(cam, {}, 128, 128);
    Shoot(cam, {}, 128, 128);
    EXPECT_LT(MeanDiff(lost, rest), 0.05);
    EXPECT_EQ(log.Count(LogLevel::Warning, "bones missing"), 1);
}

}  // namespace rendertest

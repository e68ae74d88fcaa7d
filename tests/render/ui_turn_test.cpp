// A UI graphic turned about z draws turned about its own pivot; an unturned one (or a full turn) does not.
#include <gtest/gtest.h>

#include "platform/render/UiDraws.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "tests/platform/EngineFixture.h"

using namespace platform;

TEST_F(EngineTest, UiGraphicsTurnAboutTheirPivot) {
    App::SetScreenSize(200, 400);
    ui::RegisterUiTypes();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    GameObject* image = GameObject::Create("Image", &canvas->transform());
    auto* rt = image->AddComponent<ui::RectTransform>();
    // On a 200 by 400 screen, with anchors and pivot centred, the pivot lands at (100 + 20, 200 -
    // 50) = (120, 150).
    rt->anchoredPosition = {20, -50};
    rt->sizeDelta = {60, 40};
    image->AddComponent<ui::Image>();
    struct Case {
        float degrees;
        float want;
    };
    // Angles are expected from 0 up to 360: -90 comes back as 270, and a full turn as 0.
    for (const Case& k : {Case{0, 0}, Case{30, 30}, Case{-90, 270}, Case{360, 0}}) {
        SCOPED_TRACE(k.degrees);
        image->transform().SetLocalEulerAngles({0, 0, k.degrees});
        const auto quads = CollectUiQuads(nullptr, 1);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].rotation, k.want, 1e-3);
        // The left edge stays that of the unturned rect, 120 less half the width = 90, at all four
        // angles; the turn is carried by `rotation` and the pivot.
        EXPECT_FLOAT_EQ(quads[0].x, 100 + 20 - 30);
        if (k.want != 0) {
            EXPECT_FLOAT_EQ(quads[0].pivotX, 120);
            EXPECT_FLOAT_EQ(quads[0].pivotY, 150);
        }
    }
}

// Screen, world and ray conversions of the camera: a table of known points for perspective and orthographic
// cameras on the screen, on a part of it and on a render texture; round trips; rays through screen points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

using namespace platform;

namespace {

class CameraConversionTest : public EngineTest {
protected:
    Camera* MakeCamera(Vector3 position, Vector3 euler) {
        auto* g = GameObject::Create("cam");
        g->transform().SetPosition(position);
        g->transform().SetEulerAngles(euler);
        return g->AddComponent<Camera>();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraConversionTest, KnownPointsOnScreen) {
    struct Case {
        std::string name;
        bool ortho;
        Rect rect;
        std::shared_ptr<RenderTexture> target;
        Vector3 camPos, camEuler;
        Vector3 world, screen;
    };
    auto tex = std::make_shared<RenderTexture>(64, 32, 0);
    // Screen 200 x 100; field of view 90 (tan 45 = 1); aspect 2: at depth 10 the view spans x -20..20,
    // y -10..10. Orthographic size 5: y -5..5, x -10..10 at any depth.
    const Case cases[] = {
        {"centre", false, {0, 0, 1, 1}, nullptr, {}, {}, {0, 0, 10}, {100, 50, 10}},
        {"top right", false, {0, 0, 1, 1}, nullptr, {}, {}, {20, 10, 10}, {200, 100, 10}},
        {"bottom left quarter", false, {0, 0, 1, 1}, nullptr, {}, {}, {-10, -5, 10}, {50, 25, 10}},
        {"depth 2", false, {0, 0, 1, 1}, nullptr, {}, {}, {4, -2, 2}, {200, 0, 2}},
        // Right half of the screen: 100 x 100, aspect 1, the view spans x -10..10 at depth 10.
        {"right half centre", false, {0.5f, 0, 0.5f, 1}, nullptr, {}, {}, {0, 0, 10}, {150, 50, 10}},
        {"right half edge", false, {0.5f, 0, 0.5f, 1}, nullptr, {}, {}, {-10, 10, 10}, {100, 100, 10}},
        // A moved camera turned to look down +x (90 about y): world +z is screen left.
        {"turned", false, {0, 0, 1, 1}, nullptr, {1, 2, 3}, {0, 90, 0}, {11, 2, 3}, {100, 50, 10}},
        {"turned left", false, {0, 0, 1, 1}, nullptr, {1, 2, 3}, {0, 90, 0}, {11, 2, 13}, {50, 50, 10}},
        // A render texture of 64 x 32 (aspect 2): pixels of the texture.
        {"texture", false, {0, 0, 1, 1}, tex, {}, {}, {20, 10, 10}, {64, 32, 10}},
        {"ortho centre", true, {0, 0, 1, 1}, nullptr, {}, {}, {0, 0, 3}, {100, 50, 3}},
        {"ortho corner", true, {0, 0, 1, 1}, nullptr, {}, {}, {10, 5, 7}, {200, 100, 7}},
        {"ortho left", true, {0, 0, 1, 1}, nullptr, {}, {}, {-5, 0, 1}, {50, 50, 1}},
        {"ortho moved", true, {0, 0, 1, 1}, nullptr, {2, 1, -4}, {}, {2, 1, 0}, {100, 50, 4}},
    };
    App::SetScreenSize(200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.camPos, c.camEuler);
        cam->fieldOfView = 90;
        cam->orthographic = c.ortho;
        cam->orthographicSize = 5;
        cam->rect = c.rect;
        cam->targetTexture = c.target;
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-3f);
        DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraConversionTest, PixelRectFollowsTheScreenSize) {
    App::SetScreenSize(1080, 1920);
    Camera* cam = MakeCamera({}, {});
    cam->rect = {0.25f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(cam->pixelRect(), (Rect{270, 960, 540, 960}));
    EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 960.0f);
    App::SetScreenSize(720, 1280);
    EXPECT_EQ(cam->pixelRect(), (Rect{180, 640, 360, 640}));
}

TEST_F(CameraConversionTest, RoundTripsAndRaysThroughScreenPoints) {
    App::SetScreenSize(720, 1280);
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera({0.5f, 1.6f, -3}, {15, -30, 5});
        cam->orthographic = ortho;
        cam->fieldOfView = 60;
        cam->nearClipPlane = 0.3f;
        cam->rect = {0.1f, 0.2f, 0.8f, 0.7f};
        const Vector3 worlds[] = {{0, 1, 0}, {1.5f, 0.2f, 2}, {-2, 3, 5}, {0.3f, 1.1f, 40}};
        for (Vector3 w : worlds) {
            const Vector3 s = cam->WorldToScreenPoint(w);
            ExpectNear(cam->ScreenToWorldPoint(s), w, 2e-3f);
            // The ray through the point's screen position passes through the point.
            const Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
            const Vector3 toPoint = w - ray.origin;
            const float along = Vector3::Dot(toPoint, ray.direction);
            EXPECT_GT(along, 0);
            ExpectNear(ray.origin + ray.direction * along, w, 2e-3f);
        }
        // The ray starts on the near plane, at the screen point.
        const Ray r = cam->ScreenPointToRay({400, 600, 0});
        ExpectNear(r.origin, cam->ScreenToWorldPoint({400, 600, 0.3f}), 1e-4f);
        if (ortho) ExpectNear(r.direction, cam->transform()->forward(), 1e-5f);
        DestroyImmediate(cam->gameObject());
    }
}

}  // namespace

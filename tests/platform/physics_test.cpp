// Ray casts against box, sphere and capsule colliders under moved, turned and scaled objects; the nearest
// hit first; what is skipped (inactive objects, disabled colliders, other layers, too far, starting inside);
// the collider fields read from scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "EngineFixture.h"
#include "platform/SceneData.h"
#include "platform/physics/Physics.h"

using namespace platform;

namespace {

class PhysicsTest : public EngineTest {};

constexpr float kEps = 1e-4f;

struct ShapeCase {
    std::string name;
    std::function<Collider*(GameObject*)> add;
    Vector3 position, euler, scale;
    Ray ray;
    bool hits;
    float distance;
    Vector3 normal;
};

Collider* Box(GameObject* g, Vector3 center, Vector3 size) {
    auto* c = g->AddComponent<BoxCollider>();
    c->center = center;
    c->size = size;
    return c;
}
Collider* Sphere(GameObject* g, Vector3 center, float r) {
    auto* c = g->AddComponent<SphereCollider>();
    c->center = center;
    c->radius = r;
    return c;
}
Collider* Capsule(GameObject* g, Vector3 center, float r, float h, int dir) {
    auto* c = g->AddComponent<CapsuleCollider>();
    c->center = center;
    c->radius = r;
    c->height = h;
    c->direction = dir;
    return c;
}

TEST_F(PhysicsTest, RayAgainstEachShapeUnderTheObjectsWorldTransform) {
    const Vector3 one{1, 1, 1}, none{};
    const float s2 = std::sqrt(2.0f);
    const ShapeCase cases[] = {
        // Unit box at the origin, ray from -z: the near face at z = -0.5.
        {"box", [](GameObject* g) { return Box(g, {}, {1, 1, 1}); }, {0, 0, 0}, none, one, {{0, 0, -5}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        // The box's own centre offset (0, 0, 1) moves the face to z = 0.5.
        {"box centre", [](GameObject* g) { return Box(g, {0, 0, 1}, {1, 1, 1}); }, {0, 0, 0}, none, one, {{0, 0, -5}, {0, 0, 1}}, true, 5.5f, {0, 0, -1}},
        // Scaled 4 on z: the face at z = -2; the unnormalised direction is normalised.
        {"box scaled", [](GameObject* g) { return Box(g, {}, {1, 1, 1}); }, {0, 0, 0}, none, {1, 1, 4}, {{0, 0, -5}, {0, 0, 3}}, true, 3, {0, 0, -1}},
        // Scale on x only: a ray at x = 0.9 misses the unit box, hits the one stretched 2 on x.
        {"box miss", [](GameObject* g) { return Box(g, {}, {1, 1, 1}); }, {0, 0, 0}, none, one, {{0.9f, 0, -5}, {0, 0, 1}}, false, 0, none},
        {"box wide", [](GameObject* g) { return Box(g, {}, {1, 1, 1}); }, {0, 0, 0}, none, {2, 1, 1}, {{0.9f, 0, -5}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        // Turned 45 degrees about y: the edge faces the ray at z = -sqrt(2)/2, inside the moved object.
        {"box turned", [](GameObject* g) { return Box(g, {}, {1, 1, 1}); }, {0, 0, 10}, {0, 45, 0}, one, {{0.2f, 0, 0}, {0, 0, 1}}, true, 10 - (s2 / 2 - 0.2f), Vector3{1, 0, -1} / s2},
        // From the side (+x towards -x) onto a box moved to x = 3.
        {"box side", [](GameObject* g) { return Box(g, {}, {2, 2, 2}); }, {3, 0, 0}, none, one, {{10, 0, 0}, {-1, 0, 0}}, true, 6, {1, 0, 0}},
        {"sphere", [](GameObject* g) { return Sphere(g, {}, 0.5f); }, {0, 0, 3}, none, one, {{0, 0, 0}, {0, 0, 1}}, true, 2.5f, {0, 0, -1}},
        // A sphere takes the largest scale component: radius 0.5 x 3.
        {"sphere scaled", [](GameObject* g) { return Sphere(g, {}, 0.5f); }, {0, 0, 3}, none, {1, 3, 1}, {{0, 0, -3}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        // Its centre is in local space: (0, 1, 0) under a 90 degree turn about z lands at (-1, 0, 0) + position.
        {"sphere centre turned", [](GameObject* g) { return Sphere(g, {0, 1, 0}, 0.5f); }, {0, 0, 0}, {0, 0, 90}, one, {{-1, 5, 0}, {0, -1, 0}}, true, 4.5f, {0, 1, 0}},
        {"sphere behind", [](GameObject* g) { return Sphere(g, {}, 0.5f); }, {0, 0, -3}, none, one, {{0, 0, 0}, {0, 0, 1}}, false, 0, none},
        // Capsule along y, radius 0.5, height 2: from above it is hit on the cap at y = 1.
        {"capsule top", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 1); }, {0, 0, 0}, none, one, {{0, 5, 0}, {0, -1, 0}}, true, 4, {0, 1, 0}},
        {"capsule side", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 1); }, {0, 0, 0}, none, one, {{0, 0.4f, -5}, {0, 0, 1}}, true, 4.5f, {0, 0, -1}},
        // Along x (direction 0): from above it is only 0.5 tall, and 1 long either side.
        {"capsule x from above", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 0); }, {0, 0, 0}, none, one, {{0.9f, 5, 0}, {0, -1, 0}}, true, 5 - std::sqrt(0.25f - 0.16f), {0.4f / 0.5f, std::sqrt(0.25f - 0.16f) / 0.5f, 0}},
        {"capsule z end", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 2); }, {0, 0, 0}, none, one, {{0, 0, -5}, {0, 0, 1}}, true, 4, {0, 0, -1}},
        // Scaled 2 along its axis: height 4, the cap at y = 2; the radius follows the other axes (scale 1).
        {"capsule scaled", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 1); }, {0, 0, 0}, none, {1, 2, 1}, {{0, 5, 0}, {0, -1, 0}}, true, 3, {0, 1, 0}},
        {"capsule scaled miss", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 1); }, {0, 0, 0}, none, {1, 2, 1}, {{0.6f, 0, -5}, {0, 0, 1}}, false, 0, none},
        // A ray that passes beside the capsule, past both caps and the side (once read as a hit with no point).
        {"capsule passes beside", [](GameObject* g) { return Capsule(g, {}, 0.28f, 1.25f, 1); }, {0, 0, 0}, none, one, {{0.6f, 0.6f, 3}, {0, 0, -1}}, false, 0, none},
        // Turned 90 about z, the y capsule lies along x: hit from the side at x = 1.
        {"capsule turned", [](GameObject* g) { return Capsule(g, {}, 0.5f, 2, 1); }, {0, 0, 0}, {0, 0, 90}, one, {{5, 0, 0}, {-1, 0, 0}}, true, 4, {1, 0, 0}},
        // Height below twice the radius: a sphere of the radius.
        {"capsule short", [](GameObject* g) { return Capsule(g, {}, 1, 0.5f, 1); }, {0, 0, 0}, none, one, {{0, 5, 0}, {0, -1, 0}}, true, 4, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = GameObject::Create(c.name);
        g->transform().SetPosition(c.position);
        g->transform().SetEulerAngles(c.euler);
        g->transform().SetLocalScale(c.scale);
        Collider* col = c.add(g);
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(c.ray, hit), c.hits) << (hit.collider ? hit.gameObject()->name() : "") << " " << hit.distance;
        if (c.hits) {
            EXPECT_EQ(hit.collider.get(), col);
            EXPECT_EQ(hit.gameObject(), g);
            EXPECT_EQ(hit.transform(), &g->transform());
            EXPECT_NEAR(hit.distance, c.distance, kEps);
            const Vector3 expectPoint = c.ray.GetPoint(c.distance);
            EXPECT_NEAR(hit.point.x, expectPoint.x, kEps);
            EXPECT_NEAR(hit.point.y, expectPoint.y, kEps);
            EXPECT_NEAR(hit.point.z, expectPoint.z, kEps);
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
            EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
        }
        DestroyImmediate(g);
    }
}

TEST_F(PhysicsTest, ScaleOfAParentCountsAndAFlattenedObjectIsNotHit) {
    auto* parent = GameObject::Create("parent");
    parent->transform().SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 5});  // world z = 10
    Box(child, {}, {1, 1, 1});                         // world size 2
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.distance, 9, kEps);
    parent->transform().SetLocalScale({0, 0, 0});  // hidden by scale
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
}

TEST_F(PhysicsTest, AllHitsComeNearestFirstAndRaycastGivesTheNearest) {
    // Made far to near, so creation order is not the answer.
    const float zs[] = {9, 3, 6};
    for (float z : zs) {
        auto* g = GameObject::Create("at " + std::to_string(static_cast<int>(z)));
        g->transform().SetPosition({0, 0, z});
        Sphere(g, {}, 0.5f);
    }
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto hits = Physics::RaycastAll(ray);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "at 3");
    EXPECT_EQ(hits[1].gameObject()->name(), "at 6");
    EXPECT_EQ(hits[2].gameObject()->name(), "at 9");
    EXPECT_NEAR(hits[1].distance, 5.5f, kEps);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.gameObject()->name(), "at 3");
    // The max distance cuts the list: 6 reaches the entry of the second sphere at 5.5, not the third at 8.5.
    EXPECT_EQ(Physics::RaycastAll(ray, 6).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll(ray, 2).size(), 0u);
    EXPECT_EQ(Physics::RaycastAll(ray, 0).size(), 0u);
    EXPECT_EQ(Physics::RaycastAll({{0, 0, 0}, {0, 0, 0}}).size(), 0u);  // no direction
}

TEST_F(PhysicsTest, SkipsInactiveObjectsDisabledCollidersOtherLayersAndRaysFromInside) {
    struct Case {
        std::string name;
        std::function<void(GameObject* near, Collider* nearCollider)> change;
        int layerMask;
        Vector3 origin;
        std::string expectFirst;  // "" nothing
    };
    const Case cases[] = {
        {"all on", [](GameObject*, Collider*) {}, -1, {0, 0, 0}, "near"},
        {"near inactive", [](GameObject* g, Collider*) { g->SetActive(false); }, -1, {0, 0, 0}, "far"},
        {"near's parent inactive",
         [](GameObject* g, Collider*) {
             auto* p = GameObject::Create("holder");
             g->transform().SetParent(&p->transform());
             p->SetActive(false);
         },
         -1, {0, 0, 0}, "far"},
        {"near collider disabled", [](GameObject*, Collider* c) { c->SetEnabled(false); }, -1, {0, 0, 0}, "far"},
        {"near destroyed", [](GameObject*, Collider* c) { DestroyImmediate(c); }, -1, {0, 0, 0}, "far"},
        {"trigger still hit", [](GameObject*, Collider* c) { c->isTrigger = true; }, -1, {0, 0, 0}, "near"},
        {"near on layer 3, mask without it", [](GameObject* g, Collider*) { g->SetLayer(3); }, ~(1 << 3), {0, 0, 0}, "far"},
        {"mask of layer 3 only", [](GameObject* g, Collider*) { g->SetLayer(3); }, 1 << 3, {0, 0, 0}, "near"},
        {"empty mask", [](GameObject*, Collider*) {}, 0, {0, 0, 0}, ""},
        {"starting inside the near box", [](GameObject*, Collider*) {}, -1, {0, 0, 3}, "far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* near = GameObject::Create("near");
        near->transform().SetPosition({0, 0, 3});
        Collider* nearCollider = Box(near, {}, {1, 1, 1});
        auto* far = GameObject::Create("far");
        far->transform().SetPosition({0, 0, 8});
        Box(far, {}, {1, 1, 1});
        c.change(near, nearCollider);
        RaycastHit hit;
        const bool any = Physics::Raycast({c.origin, {0, 0, 1}}, hit, Physics::kInfinity, c.layerMask);
        EXPECT_EQ(any ? hit.gameObject()->name() : std::string(), c.expectFirst);
        DestroyImmediate(near->transform().root()->gameObject());
        DestroyImmediate(far);
    }
}

TEST_F(PhysicsTest, CollidersReadTheirFieldsFromSceneData) {
    const Json data = Json::parse(R"({"objects": [
        {"name": "b", "position": [0, 0, 10], "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 0, -1], "size": [2, 2, 2], "isTrigger": true}}]},
        {"name": "s", "components": [{"type": "SphereCollider", "fields": {"center": [1, 2, 3], "radius": 0.25}}]},
        {"name": "c", "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.2, "height": 1.5, "direction": 2}}]}
    ]})");
    auto roots = SceneData::Instantiate(data);
    ASSERT_EQ(roots.size(), 3u);
    auto* b = roots[0]->GetComponent<BoxCollider>();
    auto* s = roots[1]->GetComponent<SphereCollider>();
    auto* c = roots[2]->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(b && s && c);
    EXPECT_EQ(b->size, (Vector3{2, 2, 2}));
    EXPECT_TRUE(b->isTrigger);
    EXPECT_EQ(s->center, (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(s->radius, 0.25f);
    EXPECT_FLOAT_EQ(c->height, 1.5f);
    EXPECT_EQ(c->direction, 2);
    EXPECT_EQ(b->typeName(), "BoxCollider");
    // The box's centre offset counts: its near face at z = 10 - 1 - 1.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_NEAR(hit.distance, 8, kEps);
    // A copy keeps the fields.
    GameObject* copy = Instantiate(roots[2]);
    EXPECT_FLOAT_EQ(copy->GetComponent<CapsuleCollider>()->radius, 0.2f);
}

}  // namespace

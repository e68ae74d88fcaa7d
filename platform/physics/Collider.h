#pragma once
// Colliders: the shapes ray casts test (see Physics.h). Each shape is given in its object's local space and
// follows the object's world transform, scale included:
//   BoxCollider      an oriented box, stretched by the object's scale on each axis
//   SphereCollider   a sphere whose radius grows with the largest of the three scale components
//   CapsuleCollider  a capsule along local x, y or z (`direction` 0, 1, 2); its height follows the scale on
//                    that axis and its radius the larger of the two others; a height below twice the radius
//                    reads as a sphere
// A disabled collider, or one on an inactive object, is not hit. Triggers are hit like solid colliders.
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

// A ray in world space; `direction` need not be normalised (casts normalise it).
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction.normalized() * distance; }
};

class Collider : public Component {
public:
    bool isTrigger = false;

    // Starts the trigger contact step of this boot (Triggers.h).
    void Awake() override;

    // The nearest entry of the world-space `ray` (direction normalised) into the shape within
    // `maxDistance`: its distance along the ray and the world normal there. A ray that starts inside the
    // shape does not hit it.
    virtual bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
};

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
};

class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 x, 1 y, 2 z; other values read as y
    bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
};

// Registers "BoxCollider", "SphereCollider" and "CapsuleCollider" with their fields. Safe to call again.
void RegisterPhysicsTypes();

}  // namespace platform

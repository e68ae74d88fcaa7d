#pragma once
// Ray casts against the colliders of the loaded scenes (see Collider.h for the shapes).
//
// Only enabled colliders of active objects count, filtered by `layerMask` against the object's layer (bit
// per layer). A zero or negative direction length, or a max distance of zero or less, hits nothing.
#include <limits>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/Collider.h"

namespace platform {

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point;
    Vector3 normal;   // unit length, facing the ray's side
    float distance = 0;

    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kDefaultLayers = -1;

    // The nearest hit; `hit` is left as it was when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kDefaultLayers);
    // Every collider hit, nearest first (one hit per collider).
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultLayers);
};

}  // namespace platform

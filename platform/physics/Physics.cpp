/*
 * Casts a ray by testing it against the live colliders on the masked layers and sorting what they
 * report; Raycast takes the head of that full list, so it costs as much as RaycastAll.
 */
#include "platform/physics/Physics.h"

#include <algorithm>

namespace platform {

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    const Vector3 dir = ray.direction.normalized();
    // Written as a negated comparison so that a NaN distance also returns no hits.
    if (dir.magnitude() == 0 || !(maxDistance > 0)) return hits;
    const Ray unit{ray.origin, dir};
    for (Component* c : AllSceneComponents()) {
        auto* collider = dynamic_cast<Collider*>(c);
        if (!collider || collider->IsDestroyed() || !collider->isActiveAndEnabled()) continue;
        const int layer = collider->gameObject()->layer();
        // The range test comes first because shifting by a negative amount or by 32 and more is
        // undefined. A mask of -1 becomes 32 set bits and lets layers 0 to 31 through.
        if (layer < 0 || layer > 31 || !(static_cast<unsigned>(layerMask) & (1u << layer))) continue;
        RaycastHit hit;
        if (!collider->IntersectRay(unit, maxDistance, hit.distance, hit.normal)) continue;
        hit.collider = collider;
        hit.point = unit.origin + dir * hit.distance;
        hits.push_back(hit);
    }
    // Stable, so hits at equal distance keep the scan order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace platform

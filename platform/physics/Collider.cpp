/*
 * Casts rays against box, sphere and capsule colliders and registers their fields by name. Each
 * IntersectRay places its shape using the transform, finds the nearest entry point and writes
 * distance and normal only when it returns true. Ray directions must have unit length, since the
 * results are taken as world distances. A ray that starts inside a shape does not hit it. Spheres
 * and capsules are solved in world space and the box in its local space.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/TypeRegistry.h"
#include "platform/physics/Triggers.h"

namespace platform {

namespace {

float Largest(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A scale this close to zero on one axis leaves the world-to-local matrix without a usable
// inverse.
bool Squashed(Vector3 s) { return std::fabs(s.x) < 1e-8f || std::fabs(s.y) < 1e-8f || std::fabs(s.z) < 1e-8f; }

// Entry of a ray (unit direction) into a sphere; a ray starting inside does not enter.
bool RaySphere(const Ray& ray, Vector3 c, float r, float& t) {
    const Vector3 oc = ray.origin - c;
    // Half the usual linear coefficient, which removes the factors 2 and 4 below. From z = -5
    // towards +z at a unit sphere around the origin: b = -5, cc = 24, disc = 1, t = 5 - 1 = 4.
    const float b = Vector3::Dot(oc, ray.direction);
    const float cc = Vector3::Dot(oc, oc) - r * r;
    if (cc <= 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    // The origin is outside, so both roots have the same sign; a negative one means the sphere
    // lies behind.
    return t >= 0;
}

float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    // The clamp keeps the nearest point between a and b. A segment of zero length uses a itself,
    // avoiding a division by zero.
    const float u = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * u)).magnitude();
}

}  // namespace

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    const Transform* t = transform();
    if (Squashed(t->lossyScale())) return false;
    // In local space the box is axis aligned; distances along the unnormalised local direction equal world
    // distances because the world direction is a unit vector.
    const Matrix4x4 toLocal = t->worldToLocalMatrix();
    const Vector3 o = toLocal.MultiplyPoint(ray.origin), d = toLocal.MultiplyVector(ray.direction);
    const float lo[3] = {center.x - std::fabs(size.x) / 2, center.y - std::fabs(size.y) / 2, center.z - std::fabs(size.z) / 2};
    const float hi[3] = {center.x + std::fabs(size.x) / 2, center.y + std::fabs(size.y) / 2, center.z + std::fabs(size.z) / 2};
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    // The ray is inside the box while it is between all three pairs of faces: from the latest
    // entry to the earliest exit.
    float tEnter = -INFINITY, tExit = INFINITY;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ds[i]) < 1e-12f) {
            // Parallel to this pair of faces: the ray stays between them for its whole length or
            // never gets there.
            if (os[i] < lo[i] || os[i] > hi[i]) return false;
            continue;
        }
        // For a box from -1 to 1 and a ray from x = -5 along +x, t0 = 4 and t1 = 6, so it enters
        // at 4 with sign -1 and the normal points to -x.
        float t0 = (lo[i] - os[i]) / ds[i], t1 = (hi[i] - os[i]) / ds[i];
        float s = -1;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // On an exact tie, as at an edge, the earlier axis keeps the normal.
        if (t0 > tEnter) {
            tEnter = t0;
            axis = i;
            sign = s;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    if (axis < 0 || tEnter < 0 || tEnter > maxDistance) return false;  // inside, behind or too far
    distance = tEnter;
    // Normals go through the transpose of the world-to-local matrix.
    normal = Vector3{toLocal.at(axis, 0), toLocal.at(axis, 1), toLocal.at(axis, 2)}.normalized() * sign;
    return true;
}

bool SphereCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    // The largest axis scale counts, so the shape stays a sphere: radius 0.5 under scale (1, 2, 3)
    // gives 1.5.
    const float r = std::fabs(radius) * std::max(std::fabs(s.x), Largest(s.y, s.z));
    if (r <= 0) return false;
    const Vector3 c = t->TransformPoint(center);
    float hit = 0;
    if (!RaySphere(ray, c, r, hit) || hit > maxDistance) return false;
    distance = hit;
    normal = (ray.origin + ray.direction * hit - c).normalized();
    return true;
}

bool CapsuleCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    // 0, 1 and 2 mean x, y and z; other values fall back to y.
    const int k = (direction == 0 || direction == 2) ? direction : 1;
    const Vector3 localAxis = k == 0 ? Vector3{1, 0, 0} : (k == 1 ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
    const float axisScale = std::fabs(k == 0 ? s.x : (k == 1 ? s.y : s.z));
    const float sideScale = k == 0 ? Largest(s.y, s.z) : (k == 1 ? Largest(s.x, s.z) : Largest(s.x, s.y));
    const float r = std::fabs(radius) * sideScale;
    if (r <= 0) return false;
    // Distance from the centre to each cap's centre. Height 4 and radius 0.5 give 1.5; height 1
    // and radius 1 would give -0.5, so it becomes 0 and the capsule is a sphere.
    const float half = std::max(std::fabs(height) * axisScale / 2 - r, 0.0f);
    const Vector3 c = t->TransformPoint(center);
    const Vector3 a = (t->rotation() * localAxis).normalized();
    const Vector3 p0 = c - a * half, p1 = c + a * half;
    if (SegmentDistance(ray.origin, p0, p1) <= r) return false;  // starts inside

    float best = INFINITY;
    Vector3 bestNormal;
    // The side: the infinite cylinder around the axis, clipped to the segment.
    const Vector3 oc = ray.origin - p0;
    // Without their parts along the axis, the ray and cylinder reduce to a line against a circle.
    const Vector3 dPerp = ray.direction - a * Vector3::Dot(ray.direction, a);
    const Vector3 oPerp = oc - a * Vector3::Dot(oc, a);
    const float A = Vector3::Dot(dPerp, dPerp);
    // A ray along the axis cannot enter through the side, and A near 0 would spoil the division
    // below.
    if (A > 1e-12f && half > 0) {
        const float B = 2 * Vector3::Dot(oPerp, dPerp), C = Vector3::Dot(oPerp, oPerp) - r * r;
        const float disc = B * B - 4 * A * C;
        if (disc >= 0) {
            const float th = (-B - std::sqrt(disc)) / (2 * A);
            const float y = Vector3::Dot(oc + ray.direction * th, a);
            // y is measured from p0 along the axis; a hit beyond either end is left to the caps.
            if (th >= 0 && y >= 0 && y <= 2 * half) {
                best = th;
                bestNormal = (ray.origin + ray.direction * th - (p0 + a * y)).normalized();
            }
        }
    }
    // The end caps.
    for (Vector3 p : {p0, p1}) {
        float th = 0;
        // Whole spheres are tested. Their inner halves lie within the capsule, so they cannot be
        // entered before its real surface, and taking the smallest distance is enough.
        if (RaySphere(ray, p, r, th) && th < best) {
            best = th;
            bestNormal = (ray.origin + ray.direction * th - p).normalized();
        }
    }
    // best is still infinite when neither the side nor a cap was hit.
    if (!std::isfinite(best) || best > maxDistance) return false;
    distance = best;
    normal = bestNormal;
    return true;
}

// Runs whatever isTrigger says; the flag is not looked at here.
void Collider::Awake() { Triggers::Enable(); }

// The three shapes name Collider as their base and list only their own fields, so isTrigger is
// registered once. A new serialised field needs a line here, with its name tied to the member.
void RegisterPhysicsTypes() {
    TypeRegistry::Register<Collider>("Collider").Field("isTrigger", &Collider::isTrigger);
    TypeRegistry::Register<BoxCollider, Collider>("BoxCollider")
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    TypeRegistry::Register<SphereCollider, Collider>("SphereCollider")
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    TypeRegistry::Register<CapsuleCollider, Collider>("CapsuleCollider")
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace platform

/*
 * Builds a tree of marker objects from the joint table of the body-tracking framework. The tables
 * `xforms` and `parentIndex` are computed once during static initialization; Start unpacks the
 * first into `arkitNeutralPos`, then creates the objects in index order and links each to its
 * parent through `fakeRig`. Both tables must describe the same 93 joints in the same order.
 * `arkitNeutralPos` is static, so all instances share it and each Start writes the same values
 * again.
 */
#include "ar/ARKitMapper2.h"

#include <cmath>

#include "ar/BoneController.h"
#include "platform/TypeRegistry.h"
#include "platform/ar/HumanBodies.h"

using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;

namespace {

// World matrices of the neutral pose: the framework's 91 joints, then two more at the root.
std::vector<float> NeutralXforms() {
    // Joint positions are summed down the parent chain, and local rotations are not applied, so
    // each matrix is a pure translation. The sum reads the parent's finished world position, which
    // requires a parent to come before its children in the table. The last two entries are not
    // touched by the loop and keep the default position.
    const auto pose = platform::ar::NeutralBodyPose();
    std::vector<Vector3> world(ARKitMapper2::kJointCount);
    for (int i = 0; i < platform::ar::kBodyJointCount; ++i) {
        const int p = platform::ar::BodyJointParents()[size_t(i)];
        world[size_t(i)] = (p < 0 ? Vector3{} : world[size_t(p)]) + pose[size_t(i)].localPosition;
    }
    std::vector<float> out;
    for (const Vector3& w : world) {
        // The translation sits in elements 12 to 14, the fourth column, which Start reads back
        // with Column(m, 3).
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, w.x, w.y, w.z, 1};
        out.insert(out.end(), m, m + 16);
    }
    return out;
}

std::vector<int> Parents() {
    const auto& parents = platform::ar::BodyJointParents();
    std::vector<int> out(parents.begin(), parents.end());
    // The two extra joints hang under joint 0, which makes the list as long as `kJointCount`.
    out.push_back(0);
    out.push_back(0);
    return out;
}

// The rotation whose forward axis is `forward` and whose up axis leans to `up`.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    // A zero vector gives no direction to look along, so no turn is applied.
    if (f.magnitude() == 0) return Quaternion::identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // When `up` is zero or parallel to `forward` the cross product vanishes; the world's Y axis is
    // tried next, and for a vertical `forward` the X axis serves as the right axis.
    if (r.magnitude() == 0) r = Vector3::Cross(Vector3{0, 1, 0}, f).normalized();
    if (r.magnitude() == 0) r = {1, 0, 0};
    const Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    const float m00 = r.x, m11 = u.y, m22 = f.z, trace = m00 + m11 + m22;
    Quaternion q;
    // The branch is chosen by the trace or the largest diagonal element, so that the divisor `s`
    // stays well away from zero. With no turn the trace is 3, s is 4 and q is (0, 0, 0, 1). With
    // forward (0, 0, -1) and up (0, 1, 0) the diagonal is -1, 1, -1, the third branch gives s = 4
    // and q is (0, 1, 0, 0).
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(u.x + r.y) / s, s / 4, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, s / 4, (r.y - u.x) / s};
    }
    return q.Normalized();
}

Vector3 Column(const Matrix4x4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

}  // namespace

const std::vector<float> ARKitMapper2::xforms = NeutralXforms();
const std::vector<int> ARKitMapper2::parentIndex = Parents();
std::vector<Matrix4x4> ARKitMapper2::arkitNeutralPos;

void ARKitMapper2::Start() {
    arkitNeutralPos.assign(kJointCount, Matrix4x4{});
    for (int k = 0; k < kJointCount; ++k)
        for (int v = 0; v < 16; ++v) arkitNeutralPos[size_t(k)].m[v] = xforms[size_t(k * 16 + v)];
    fakeRig.clear();
    // Key -1 stands for the parent of a joint that has none, so the lookup in the loop needs no
    // special case.
    fakeRig[-1] = &platform::GameObject::Create("FakeRoot")->transform();
    for (int k = 0; k < kJointCount; ++k) {
        const Matrix4x4& m = arkitNeutralPos[size_t(k)];
        platform::GameObject* sphere = spherePrefab ? platform::Instantiate(spherePrefab.get()) : platform::GameObject::Create();
        sphere->SetName(k < platform::ar::kBodyJointCount ? BoneController::JointName(static_cast<BoneController::JointIndices>(k)) : "");
        // The parent's object must already be in the map: operator[] would otherwise insert an
        // empty handle. Index order ensures this as long as parents precede their children.
        platform::Transform* parent = fakeRig[parentIndex[size_t(k)]].get();
        sphere->transform().SetParent(parent, true);
        // The lengths of the three axis columns are the scale, which is 1 for the matrices built
        // above.
        sphere->transform().SetLocalScale({Column(m, 0).magnitude(), Column(m, 1).magnitude(), Column(m, 2).magnitude()});
        sphere->transform().SetRotation(LookRotation(Column(m, 2), Column(m, 1)));
        sphere->transform().SetPosition(Column(m, 3));
        fakeRig[k] = &sphere->transform();
    }
}

void ARKitMapper2::Register() {
    platform::TypeRegistry::Register<ARKitMapper2>("ARKitMapper2").Field("spherePrefab", &ARKitMapper2::spherePrefab);
}

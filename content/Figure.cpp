/*
 * Lays out one fixed rest skeleton and builds skinned meshes on it from simple shapes. The
 * skeleton is made once, and the head and eye positions and the armature nodes are read from that
 * same copy, so they agree. A shape call appends its vertices, then indices offset by the vertex
 * count at its start, so shapes may follow one another in any order. Finish comes last and adds
 * the bind poses, whose order must match the bone indices the shapes used.
 */
#include "content/Figure.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tavimo_content {

namespace {
constexpr float kPi = 3.14159265358979f;

Skeleton MakeSkeleton() {
    Skeleton s;
    // A parent must be added before its children: Find searches only the bones added so far, and
    // the child's world position builds on the parent's. Bones have no rest rotation, so offsets
    // simply add up: Head lands at y = 0.45 + 0.08 + 0.10 + 0.10 + 0.05 = 0.78.
    auto add = [&](const char* name, const char* parent, glm::vec3 offset) {
        const int p = parent ? s.Find(parent) : -1;
        s.names.push_back(name);
        s.parent.push_back(p);
        s.local.push_back(offset);
        s.world.push_back(p < 0 ? offset : s.world[p] + offset);
    };
    // A chibi figure about 1.1 m tall: big head, short limbs, feet on y = 0.
    add("Hips", nullptr, {0, 0.45f, 0});
    add("Spine", "Hips", {0, 0.08f, 0});
    add("Chest", "Spine", {0, 0.10f, 0});
    add("Neck", "Chest", {0, 0.10f, 0});
    add("Head", "Neck", {0, 0.05f, 0});
    add("LeftUpperArm", "Chest", {0.115f, 0.07f, 0});
    add("LeftLowerArm", "LeftUpperArm", {0.045f, -0.14f, 0});
    add("LeftHand", "LeftLowerArm", {0.03f, -0.12f, 0});
    add("RightUpperArm", "Chest", {-0.115f, 0.07f, 0});
    add("RightLowerArm", "RightUpperArm", {-0.045f, -0.14f, 0});
    add("RightHand", "RightLowerArm", {-0.03f, -0.12f, 0});
    add("LeftUpperLeg", "Hips", {0.065f, -0.03f, 0});
    add("LeftLowerLeg", "LeftUpperLeg", {0, -0.19f, 0});
    add("LeftFoot", "LeftLowerLeg", {0, -0.18f, 0});
    add("RightUpperLeg", "Hips", {-0.065f, -0.03f, 0});
    add("RightLowerLeg", "RightUpperLeg", {0, -0.19f, 0});
    add("RightFoot", "RightLowerLeg", {0, -0.18f, 0});
    return s;
}
}  // namespace

int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const Skeleton& HumanSkeleton() {
    static const Skeleton s = MakeSkeleton();
    return s;
}

// Index 4 is Head in the order MakeSkeleton adds bones, so a bone inserted before it would shift
// the landmarks. The centre is at y = 0.78 + 0.15 = 0.93, and the 0.17 head radius puts the crown
// at 1.10.
glm::vec3 Landmarks::HeadCenter() { return HumanSkeleton().world[4] + glm::vec3(0, 0.15f, 0.0f); }
glm::vec3 Landmarks::EyeCenter(int side) { return HeadCenter() + glm::vec3(0.062f * side, 0.0f, 0.128f); }

std::vector<int> AddArmature(platform::Model& model, int parent) {
    const Skeleton& s = HumanSkeleton();
    const int armature = model.AddNode("Armature", parent);
    std::vector<int> nodes;
    for (size_t i = 0; i < s.names.size(); ++i) {
        // One pass is enough because a parent's index is lower than its child's, so its node
        // already exists.
        const int p = s.parent[i] < 0 ? armature : nodes[s.parent[i]];
        const int n = model.AddNode(s.names[i], p);
        model.nodes[n].position = s.local[i];
        nodes.push_back(n);
    }
    return nodes;
}

// A positive angle about +x turns +z towards -y, tipping a forward point down. The axis may have
// any length but 0.
glm::vec3 RotateAbout(glm::vec3 p, glm::vec3 pivot, glm::vec3 axis, float degrees) {
    const glm::mat4 r = glm::rotate(glm::mat4(1), glm::radians(degrees), glm::normalize(axis));
    return pivot + glm::vec3(r * glm::vec4(p - pivot, 1));
}

ShapeBuilder::ShapeBuilder(std::string meshName, int submeshes) : mesh_(std::make_shared<platform::Mesh>()) {
    mesh_->name = std::move(meshName);
    mesh_->submeshes.resize(submeshes);
}

// Appends one entry to each of the four vertex arrays, which must stay equally long. wB is the
// share of boneB: 0.25 gives weights 0.75 and 0.25, while 0 or 1 is stored as a single bone. A
// normal too short to normalise becomes straight up instead of NaN.
void ShapeBuilder::Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv, int boneA, int boneB, float wB) {
    mesh_->vertices.push_back(p);
    const float len = glm::length(n);
    mesh_->normals.push_back(len > 1e-6f ? n / len : glm::vec3(0, 1, 0));
    mesh_->uv.push_back(uv);
    platform::BoneWeight bw;
    if (boneB < 0 || boneB == boneA || wB <= 0) {
        bw.boneIndex = {boneA, 0, 0, 0};
        bw.weight = {1, 0, 0, 0};
    } else if (wB >= 1) {
        bw.boneIndex = {boneB, 0, 0, 0};
        bw.weight = {1, 0, 0, 0};
    } else {
        bw.boneIndex = {boneA, boneB, 0, 0};
        bw.weight = {1 - wB, wB, 0, 0};
    }
    mesh_->boneWeights.push_back(bw);
}

void ShapeBuilder::Ellipsoid(int submesh, glm::vec3 c, glm::vec3 r, int bone, int segments, int rings, float vMin,
                             float vMax, bool flipInside) {
    const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
    // The limits are sines of latitude, that is heights on the unit sphere: -0.5 starts the band
    // at -30 degrees. The clamp keeps asin from returning NaN. A cut band stays open, without a
    // cap.
    const float a0 = std::asin(std::clamp(vMin, -1.0f, 1.0f)), a1 = std::asin(std::clamp(vMax, -1.0f, 1.0f));
    for (int ring = 0; ring <= rings; ++ring) {
        const float lat = a0 + (a1 - a0) * ring / rings;
        // The extra column repeats the first position with u = 1, so the texture does not run
        // backwards across the last segment.
        for (int seg = 0; seg <= segments; ++seg) {
            const float lon = -kPi + 2 * kPi * seg / segments;  // seam at the back
            const glm::vec3 unit(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            const glm::vec3 p = c + unit * r;
            // Dividing by the radii gives the true normal of a stretched sphere, so no radius may
            // be 0.
            glm::vec3 n = unit / r;
            if (flipInside) n = -n;
            Vertex(p, n, {static_cast<float>(seg) / segments, 0.5f - lat / kPi}, bone);  // v = 0 at the top
        }
    }
    auto& s = mesh_->submeshes[submesh];
    const uint32_t row = segments + 1;
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            const uint32_t a = base + ring * row + seg, b = a + 1, cc = a + row, d = cc + 1;
            if (flipInside) s.insert(s.end(), {a, cc, b, b, cc, d});
            else s.insert(s.end(), {a, b, cc, b, d, cc});
        }
}

void ShapeBuilder::Tube(int submesh, glm::vec3 p0, glm::vec3 p1, glm::vec2 r0, glm::vec2 r1, int boneA, int boneB,
                        int segments, int rings, bool capStart, bool capEnd) {
    const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
    // p0 and p1 must differ, or the axis and every vertex become NaN.
    const glm::vec3 axis = glm::normalize(p1 - p0);
    // A frame whose "x" stays near world x and "z" near world z.
    glm::vec3 side = glm::abs(axis.x) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    // For an axis close to world x, side starts from z, as a cross product of parallel vectors
    // would vanish. r.x then spreads along z and r.y along y.
    glm::vec3 fwd = glm::normalize(glm::cross(side, axis));
    side = glm::normalize(glm::cross(axis, fwd));
    // Turns the frame half round the axis, so that angle 0, where u = 0.5, faces +z for a tube
    // built downwards too. Flipping only one vector would mirror the tube.
    if (glm::dot(fwd, glm::vec3(0, 0, 1)) < 0 && glm::abs(axis.z) < 0.9f) fwd = -fwd, side = -side;
    for (int ring = 0; ring <= rings; ++ring) {
        const float t = static_cast<float>(ring) / rings;
        const glm::vec3 c = glm::mix(p0, p1, t);
        const glm::vec2 r = glm::mix(r0, r1, t);
        for (int seg = 0; seg <= segments; ++seg) {
            const float a = -kPi + 2 * kPi * seg / segments;
            const glm::vec3 dir = side * std::sin(a) + fwd * std::cos(a);
            const glm::vec3 p = c + side * (std::sin(a) * r.x) + fwd * (std::cos(a) * r.y);
            Vertex(p, dir, {static_cast<float>(seg) / segments, t}, boneA, boneB, t);
        }
    }
    auto& s = mesh_->submeshes[submesh];
    const uint32_t row = segments + 1;
    for (int ring = 0; ring < rings; ++ring)
        for (int seg = 0; seg < segments; ++seg) {
            const uint32_t a = base + ring * row + seg, b = a + 1, c = a + row, d = c + 1;
            s.insert(s.end(), {a, c, b, b, c, d});
        }
    // Caps need a flat normal and a disc-shaped texture mapping, hence their own vertices. Each is
    // rigid on the bone that fully holds its end ring, so no gap opens when the tube bends. boneB
    // must therefore be a real index even for a rigid tube: pass the same bone twice.
    auto cap = [&](glm::vec3 c, glm::vec2 r, bool start) {
        const uint32_t centre = static_cast<uint32_t>(mesh_->vertices.size());
        const glm::vec3 n = start ? -axis : axis;
        Vertex(c, n, {0.5f, 0.5f}, start ? boneA : boneB);
        for (int seg = 0; seg <= segments; ++seg) {
            const float a = -kPi + 2 * kPi * seg / segments;
            Vertex(c + side * (std::sin(a) * r.x) + fwd * (std::cos(a) * r.y), n,
                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}, start ? boneA : boneB);
        }
        for (int seg = 0; seg < segments; ++seg) {
            const uint32_t a = centre + 1 + seg, b = a + 1;
            if (start) s.insert(s.end(), {centre, b, a});
            else s.insert(s.end(), {centre, a, b});
        }
    };
    if (capStart) cap(p0, r0, true);
    if (capEnd) cap(p1, r1, false);
}

// Each face has its own four corners, 24 vertices in all, because shared corners could not keep a
// flat normal per face.
void ShapeBuilder::Box(int submesh, glm::vec3 c, glm::vec3 h, int bone) {
    static const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    auto& s = mesh_->submeshes[submesh];
    for (const glm::vec3& n : normals) {
        const glm::vec3 u = glm::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            Vertex(c + (n + u * su[k] + v * sv[k]) * h, n, {(su[k] + 1) / 2, (sv[k] + 1) / 2}, bone);
        s.insert(s.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void ShapeBuilder::Strip(int submesh, const std::vector<glm::vec3>& pts, float height, int bone) {
    const uint32_t base = static_cast<uint32_t>(mesh_->vertices.size());
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const float u = n > 1 ? static_cast<float>(i) / (n - 1) : 0;
        Vertex(pts[i], {0, 0, 1}, {u, 0}, bone);
        Vertex(pts[i] + glm::vec3(0, height, 0.004f), {0, 0, 1}, {u, 1}, bone);
    }
    auto& s = mesh_->submeshes[submesh];
    // Written as i + 1 < n because n is unsigned and n - 1 would wrap round for an empty list.
    // Fewer than two points make no triangles.
    for (size_t i = 0; i + 1 < n; ++i) {
        const uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        s.insert(s.end(), {a, c, b, b, c, d});
    }
}

// Call this once: the mesh is handed out, not copied, so a second call would append the bind poses
// again to a mesh already in use.
std::shared_ptr<platform::Mesh> ShapeBuilder::Finish(const std::vector<glm::vec3>& bindBones) {
    for (const glm::vec3& w : bindBones) mesh_->bindposes.push_back(glm::inverse(glm::translate(glm::mat4(1), w)));
    mesh_->RecalculateBounds();
    return mesh_;
}

}  // namespace tavimo_content

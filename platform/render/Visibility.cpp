/*
 * Computes a renderer's world-space box and tests it against a camera's clip volume.
 * IsVisibleToAnyCamera asks IsVisibleToCamera for one camera after another, and that in turn
 * builds the box with RendererWorldBounds. The box is recomputed on every call, at a cost that
 * grows with the vertex count, and nothing is cached.
 */
#include "platform/render/Visibility.h"

#include <algorithm>
#include <cstring>

#include <glm/glm.hpp>

namespace platform {

namespace {

// Copies the floats in storage order without transposing, so it depends on m.m having the
// column-major layout of glm.
glm::mat4 ToGlmMatrix(const Matrix4x4& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof m.m);
    return g;
}

// The first point replaces the box instead of extending it; otherwise the default bounds would
// count as a point.
void Grow(Bounds& b, bool& first, glm::vec3 p) {
    if (first) {
        b.min = b.max = p;
        first = false;
    } else {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
}

}  // namespace

bool RendererWorldBounds(const Renderer& renderer, Bounds& bounds) {
    std::shared_ptr<Mesh> mesh;
    const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer);
    if (skinned) mesh = skinned->sharedMesh;
    else if (auto* mr = dynamic_cast<const MeshRenderer*>(&renderer)) mesh = mr->sharedMesh;
    if (!mesh || mesh->vertices.empty()) return false;
    const glm::mat4 model = ToGlmMatrix(renderer.transform()->localToWorldMatrix());
    Bounds out;
    bool first = true;
    // Skinning needs one weight record per vertex. If anything is missing, the mesh is treated as
    // rigid below.
    const bool skin = skinned && !skinned->bones.empty() && !mesh->bindposes.empty() &&
                      mesh->boneWeights.size() == mesh->vertices.size();
    if (skin) {
        // Slots start as the object's own matrix, so a missing or destroyed bone leaves its
        // vertices following the object.
        std::vector<glm::mat4> m(mesh->bindposes.size(), model);
        for (size_t b = 0; b < m.size(); ++b)
            if (Transform* bone = b < skinned->bones.size() ? skinned->bones[b].get() : nullptr)
                m[b] = ToGlmMatrix(bone->localToWorldMatrix()) * mesh->bindposes[b];
        for (size_t v = 0; v < mesh->vertices.size(); ++v) {
            const glm::vec4 p(mesh->vertices[v], 1);
            glm::vec4 acc(0);
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                const float w = mesh->boneWeights[v].weight[size_t(k)];
                const int bi = mesh->boneWeights[v].boneIndex[size_t(k)];
                if (w <= 0 || bi < 0 || size_t(bi) >= m.size()) continue;
                acc += w * (m[size_t(bi)] * p);
                total += w;
            }
            // Dividing by the total corrects for skipped or incomplete weights: 0.5 and 0.25 sum
            // to 0.75 and are scaled back to 1. A vertex without usable weights moves with the
            // object.
            Grow(out, first, total > 0 ? glm::vec3(acc) / total : glm::vec3(model * p));
        }
    } else {
        glm::vec3 lo = mesh->vertices[0], hi = lo;
        for (const auto& v : mesh->vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        // The bits of c choose the corner: 5 means high x, low y, high z. Transforming eight
        // corners instead of all vertices can give a larger box under rotation, never a smaller
        // one.
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            Grow(out, first, glm::vec3(model * glm::vec4(corner, 1)));
        }
    }
    bounds = out;
    return true;
}

bool IsVisibleToCamera(const Renderer& renderer, const Camera& camera) {
    if (renderer.IsDestroyed() || !renderer.isActiveAndEnabled()) return false;
    const int layer = renderer.gameObject()->layer();
    // The range check must precede the shift, which is undefined for negative counts or counts of
    // 32 and above.
    if (layer < 0 || layer > 31 || !(static_cast<unsigned>(camera.cullingMask) & (1u << layer))) return false;
    Bounds b;
    if (!RendererWorldBounds(renderer, b)) return false;
    const RenderView view = camera.BuildView();
    const glm::mat4 clip = view.projection * view.view;
    // Outside when every corner lies beyond the same clip plane.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 p((c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y, (c & 4) ? b.max.z : b.min.z);
        const glm::vec4 q = clip * glm::vec4(p, 1);
        // Comparing with w instead of dividing by it keeps the test valid for corners behind the
        // camera. A box near a frustum corner can pass although it is outside, because no single
        // plane excludes all eight points.
        outside[0] += q.x < -q.w;
        outside[1] += q.x > q.w;
        outside[2] += q.y < -q.w;
        outside[3] += q.y > q.w;
        outside[4] += q.z < -q.w;
        outside[5] += q.z > q.w;
    }
    return std::none_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

bool IsVisibleToAnyCamera(const Renderer& renderer) {
    // Stops at the first match; without cameras the answer is false.
    for (Camera* cam : Camera::allCameras())
        if (IsVisibleToCamera(renderer, *cam)) return true;
    return false;
}

}  // namespace platform

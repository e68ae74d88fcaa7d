/*
 * Derives counts and bounds from a mesh's public arrays, checks that the arrays agree with each
 * other, and empties them on destruction. Since callers edit the arrays directly, nothing here
 * runs by itself: bounds and validity reflect the data only as of the last call.
 */
#include "platform/assets/Mesh.h"

#include <cmath>
#include <limits>

namespace platform {

size_t Mesh::triangleCount() const {
    size_t n = 0;
    // Whole triangles only: 7 indices count as 2.
    for (const auto& s : submeshes) n += s.size() / 3;
    return n;
}

int Mesh::GetBlendShapeIndex(const std::string& shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starts inverted so the first vertex replaces both corners. lowest() is needed because min()
    // is the smallest positive float, which would leave the upper corner wrong for a mesh lying
    // wholly at negative coordinates.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds.min = lo;
    bounds.max = hi;
}

bool Mesh::Validate(std::string* why) const {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n) return fail("normal count differs from vertex count");
    if (!uv.empty() && uv.size() != n) return fail("uv count differs from vertex count");
    if (!colors.empty() && colors.size() != n) return fail("colour count differs from vertex count");
    if (!boneWeights.empty() && boneWeights.size() != n) return fail("bone weight count differs from vertex count");
    for (const auto& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return fail("vertex not finite");
    for (size_t s = 0; s < submeshes.size(); ++s) {
        if (submeshes[s].size() % 3 != 0) return fail("submesh " + std::to_string(s) + " is not a triangle list");
        // Indices are unsigned, so the upper limit is enough; with no vertices, any index fails.
        for (uint32_t i : submeshes[s])
            if (i >= n) return fail("submesh " + std::to_string(s) + " index out of range");
    }
    for (const auto& bw : boneWeights) {
        for (int k = 0; k < 4; ++k) {
            // NaN compares false with 0, so the sign test alone would let it through.
            if (bw.weight[k] < 0 || !std::isfinite(bw.weight[k])) return fail("bad bone weight");
            // Only slots with weight are checked, so an unused slot may keep index 0 even when
            // there are no bind poses. Weights need not sum to 1.
            if (bw.weight[k] > 0 && (bw.boneIndex[k] < 0 || static_cast<size_t>(bw.boneIndex[k]) >= bindposes.size()))
                return fail("bone index out of range");
        }
    }
    for (const auto& bs : blendShapes) {
        // Position deltas are required for every vertex, even those the shape doesn't move.
        if (bs.deltaVertices.size() != n) return fail("blend shape '" + bs.name + "' has the wrong vertex count");
        if (!bs.deltaNormals.empty() && bs.deltaNormals.size() != n)
            return fail("blend shape '" + bs.name + "' has the wrong normal count");
    }
    return true;
}

void Mesh::Destroy() {
    Asset::Destroy();
    vertices = {};
    normals = {};
    uv = {};
    colors = {};
    submeshes = {};
    boneWeights = {};
    bindposes = {};
    blendShapes = {};
    bounds = {};
    gpu.Release();
    // Tells holders of an older version that the arrays they uploaded are gone.
    ++version_;
}

}  // namespace platform

#pragma once
// Mesh data as the renderer and the skinning step take it: per-vertex arrays of equal length, submeshes as
// triangle index lists (one per material slot), up to 4 bone influences per vertex, bind poses (inverse bind
// matrices, one per bone of the skinned renderer's bone list) and blend shapes by name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/Asset.h"

namespace platform {

struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
};

// One blend shape: per-vertex deltas at full weight (100). Normal deltas may be empty.
struct BlendShape {
    std::string name;
    std::vector<glm::vec3> deltaVertices;
    std::vector<glm::vec3> deltaNormals;
};

struct Bounds {
    glm::vec3 min{0}, max{0};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

class Mesh : public Asset {
public:
    AssetKind kind() const override { return AssetKind::Mesh; }

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;     // empty or one per vertex
    std::vector<glm::vec2> uv;          // empty or one per vertex
    std::vector<glm::vec4> colors;      // empty or one per vertex
    std::vector<std::vector<uint32_t>> submeshes;  // triangle lists
    std::vector<BoneWeight> boneWeights;           // empty or one per vertex
    std::vector<glm::mat4> bindposes;
    std::vector<BlendShape> blendShapes;
    Bounds bounds;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    size_t triangleCount() const;
    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // -1 when no blend shape has that name.
    int GetBlendShapeIndex(const std::string& shapeName) const;

    void RecalculateBounds();
    // Every array length, index, bone index and weight is consistent; else false with the reason.
    bool Validate(std::string* why = nullptr) const;

    // Call after changing the arrays so the renderer uploads again.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }

    void Destroy() override;
    GpuSlot gpu;

private:
    uint64_t version_ = 1;
};

}  // namespace platform

#pragma once
// Renderer components. A renderer draws a shared mesh with one shared material per submesh. `materials()`
// gives the renderer its own copies on first access (later calls return the same copies) so that changing
// them leaves the shared materials, and every other renderer that uses them, untouched.
//
// SkinnedMeshRenderer adds the bone transforms (in the mesh's bind-pose order), the root bone and the
// blend-shape weights (0..100, one per blend shape of the mesh).
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/render/Renderer.h"

namespace platform {

class RendererComponent : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    std::vector<std::shared_ptr<Material>> sharedMaterials;

    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    // This renderer's own material copies, made on first access ("<name> (Instance)").
    const std::vector<std::shared_ptr<Material>>& materials();
    std::shared_ptr<Material> material();
    bool hasOwnMaterials() const { return ownMaterials_; }

private:
    bool ownMaterials_ = false;
};

class MeshRenderer : public RendererComponent {
public:
    std::shared_ptr<Mesh> sharedMesh;
};

class SkinnedMeshRenderer : public RendererComponent {
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    std::vector<float> blendShapeWeights;

    // Index out of range: Get gives 0, Set does nothing.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // By the mesh's blend-shape name; false when the mesh has no such shape.
    bool SetBlendShapeWeight(const std::string& shapeName, float weight);
    float GetBlendShapeWeight(const std::string& shapeName) const;
};

// Registers the types, and (once per process) the draw collector through which every camera draws the
// enabled renderers of active objects: a MeshRenderer at its object's world matrix; a SkinnedMeshRenderer
// with one skin matrix per bone (bone world matrix x bind pose), or at its object's matrix when it has no
// bones; a renderer whose mesh is missing or destroyed draws nothing.
void RegisterRendererTypes();
// The draw items of every enabled renderer (what the collector hands to cameras).
void CollectRendererDraws(std::vector<DrawItem>& out);

}  // namespace platform

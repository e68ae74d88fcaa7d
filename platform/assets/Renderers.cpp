#include "platform/assets/Renderers.h"

#include "platform/TypeRegistry.h"

namespace platform {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    ownMaterials_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    sharedMaterials = std::move(m);
    ownMaterials_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!ownMaterials_) {
        for (auto& m : sharedMaterials) {
            if (!m) continue;
            auto copy = std::make_shared<Material>(*m);
            copy->name = m->name + " (Instance)";
            m = std::move(copy);
        }
        ownMaterials_ = true;
    }
    return sharedMaterials;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& m = materials();
    return m.empty() ? nullptr : m[0];
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(blendShapeWeights.size()) ? blendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    const int shapes = sharedMesh ? sharedMesh->blendShapeCount() : 0;
    if (index >= shapes) return;
    if (static_cast<int>(blendShapeWeights.size()) < shapes) blendShapeWeights.resize(shapes, 0.0f);
    blendShapeWeights[index] = weight;
}

bool SkinnedMeshRenderer::SetBlendShapeWeight(const std::string& shapeName, float weight) {
    const int index = sharedMesh ? sharedMesh->GetBlendShapeIndex(shapeName) : -1;
    if (index < 0) return false;
    SetBlendShapeWeight(index, weight);
    return true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(const std::string& shapeName) const {
    return GetBlendShapeWeight(sharedMesh ? sharedMesh->GetBlendShapeIndex(shapeName) : -1);
}

void RegisterRendererTypes() {
    TypeRegistry::Register<Renderer>("Renderer").Field("sharedMaterials", &Renderer::sharedMaterials);
    TypeRegistry::Register<MeshRenderer, Renderer>("MeshRenderer").Field("sharedMesh", &MeshRenderer::sharedMesh);
    TypeRegistry::Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

}  // namespace platform

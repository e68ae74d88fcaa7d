/*
 * Keeps a process-wide list of enabled renderers and turns it into draw items. Components add
 * themselves in OnEnable and leave in OnDisable; CollectRendererDraws then walks the list and
 * reads each one's mesh, materials and transforms afresh. The list holds Ref handles that can go
 * dead, so they are tested before use. Material instancing and blend-shape weights change the
 * component's own fields, which the next collection picks up.
 */
#include "platform/assets/Renderers.h"

#include <algorithm>
#include <cstring>

#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace platform {

namespace {
std::vector<Ref<RendererComponent>>& LiveRenderers() {
    static std::vector<Ref<RendererComponent>> live;
    return live;
}
// The byte copy needs both types to hold 16 floats in the same order; a transposed source would
// silently give wrong transforms.
glm::mat4 ToMat4(const Matrix4x4& m) {
    glm::mat4 out;
    std::memcpy(&out[0][0], m.m, sizeof(m.m));  // both column-major
    return out;
}
}  // namespace

void RendererComponent::OnEnable() {
    auto& live = LiveRenderers();
    // Dropping this renderer before adding it keeps it from being listed, and drawn, twice. The
    // same pass clears dead handles. A renderer enabled again moves to the end, so items come out
    // in order of last enabling.
    live.erase(std::remove_if(live.begin(), live.end(), [this](auto& r) { return !r || r.get() == this; }), live.end());
    live.push_back(this);
}

void RendererComponent::OnDisable() {
    auto& live = LiveRenderers();
    live.erase(std::remove_if(live.begin(), live.end(), [this](auto& r) { return !r || r.get() == this; }), live.end());
}

void CollectRendererDraws(std::vector<DrawItem>& out) {
    // This walks the live list itself, so nothing called in the loop may enable or disable a
    // renderer: that would invalidate the iteration.
    for (auto& r : LiveRenderers()) {
        if (!r || !r->isActiveAndEnabled()) continue;
        DrawItem item;
        item.materials = r->sharedMaterials;
        item.layer = r->gameObject()->layer();
        if (auto* m = dynamic_cast<MeshRenderer*>(r.get())) {
            if (!m->sharedMesh || !m->sharedMesh->alive()) continue;
            item.mesh = m->sharedMesh;
            item.model = ToMat4(m->transform()->localToWorldMatrix());
        } else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r.get())) {
            if (!s->sharedMesh || !s->sharedMesh->alive()) continue;
            item.mesh = s->sharedMesh;
            item.blendShapeWeights = s->blendShapeWeights;
            const auto& bind = s->sharedMesh->bindposes;
            // Without bones or bind poses there is nothing to skin with, so the mesh is placed
            // rigidly, like a MeshRenderer.
            if (s->bones.empty() || bind.empty()) {
                item.model = ToMat4(s->transform()->localToWorldMatrix());
            } else {
                const glm::mat4 self = ToMat4(s->transform()->localToWorldMatrix());
                item.skinMatrices.reserve(bind.size());
                for (size_t i = 0; i < bind.size(); ++i) {
                    // There is one matrix per bind pose, whatever the number of bones. With 3 bind
                    // poses and 2 bones, the third matrix is the renderer's own world matrix times
                    // bind[2]; a null bone is handled likewise.
                    Transform* bone = i < s->bones.size() ? s->bones[i].get() : nullptr;
                    item.skinMatrices.push_back((bone ? ToMat4(bone->localToWorldMatrix()) : self) * bind[i]);
                }
            }
        } else {
            continue;
        }
        out.push_back(std::move(item));
    }
}

void RendererComponent::SetSharedMaterial(std::shared_ptr<Material> m) {
    // Replaces slot 0 and leaves the others. Clearing the flag makes the next materials() call
    // copy the slots again, so the material passed in is not edited through it.
    if (sharedMaterials.empty()) sharedMaterials.resize(1);
    sharedMaterials[0] = std::move(m);
    ownMaterials_ = false;
}

void RendererComponent::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    sharedMaterials = std::move(m);
    ownMaterials_ = false;
}

const std::vector<std::shared_ptr<Material>>& RendererComponent::materials() {
    if (!ownMaterials_) {
        // The copies overwrite the slots of sharedMaterials, so drawing uses them with no further
        // step and sharedMaterial() returns the copy too. Null slots stay null, keeping the slot
        // positions.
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

std::shared_ptr<Material> RendererComponent::material() {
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
    // Weights are allocated on the first valid set. With 5 shapes and no weights yet, setting
    // index 3 to 40 gives {0, 0, 0, 40, 0}. The value is stored unclamped.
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
    // A missing mesh becomes index -1, which the index overload answers with 0.
    return GetBlendShapeWeight(sharedMesh ? sharedMesh->GetBlendShapeIndex(shapeName) : -1);
}

void RegisterRendererTypes() {
    TypeRegistry::Register<RendererComponent>("Renderer").Field("sharedMaterials", &RendererComponent::sharedMaterials);
    TypeRegistry::Register<MeshRenderer, RendererComponent>("MeshRenderer").Field("sharedMesh", &MeshRenderer::sharedMesh);
    TypeRegistry::Register<SkinnedMeshRenderer, RendererComponent>("SkinnedMeshRenderer")
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone)
        .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

}  // namespace platform

// The scene's mesh renderers as draw items: every enabled MeshRenderer and SkinnedMeshRenderer of an active
// object in the active and the permanent scene. Skinned renderers draw from their bones' world matrices; a
// missing bone falls back to the root bone, then to the renderer's own object.
#include "platform/render/SceneDraws.h"

#include <cstring>
#include <set>

#include "platform/Log.h"

#include "platform/SceneManager.h"
#include "platform/assets/Renderers.h"

namespace platform {

namespace {
// Warns once per mesh rather than once per renderer: the set is keyed by the mesh's address, so a
// second renderer sharing the mesh stays silent even if its own bones differ. The mesh must not be
// null here, because its name is read.
void WarnMissingBones(const SkinnedMeshRenderer& r, int missing) {
    static std::set<const Mesh*> warned;
    if (!warned.insert(r.sharedMesh.get()).second) return;
    Log::Warning("SkinnedMeshRenderer on \"" + r.gameObject()->name() + "\" (mesh \"" + r.sharedMesh->name + "\"): " +
                 std::to_string(missing) + " bones missing; their vertices stay at the bind pose");
}

// Copies the elements as raw bytes without transposing, so it relies on both types storing their
// floats in the same order.
glm::mat4 ToGlm(const Matrix4x4& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof m.m);
    return g;
}
}  // namespace

void CollectSceneDraws(const Camera&, std::vector<DrawItem>& out) {
    for (Scene* scene : {SceneManager::GetActiveScene(), SceneManager::GetPermanentScene()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots()) {
            if (!root || !root->activeInHierarchy()) continue;
            for (Renderer* r : root->GetComponentsInChildren<Renderer>()) {
                if (!r->enabled() || r->IsDestroyed()) continue;
                DrawItem item;
                item.materials = r->sharedMaterials;
                item.layer = r->gameObject()->layer();
                if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
                    item.mesh = mr->sharedMesh;
                    item.model = ToGlm(r->transform()->localToWorldMatrix());
                } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
                    item.mesh = sr->sharedMesh;
                    // The bind poses are read through the mesh just below, so a null one has to
                    // leave the loop here.
                    if (!item.mesh) continue;
                    item.blendShapeWeights = sr->blendShapeWeights;
                    const auto& bindposes = item.mesh->bindposes;
                    if (sr->bones.empty() || bindposes.empty()) {
                        item.model = ToGlm(r->transform()->localToWorldMatrix());
                    } else {
                        // Stands in for the whole skin matrix of a missing bone, with no bind pose
                        // applied. In this branch `model` stays identity, because the skin
                        // matrices already lead to world space.
                        const glm::mat4 rest = ToGlm(r->transform()->localToWorldMatrix());
                        int missing = 0;
                        // Runs over the bind poses, so there is one matrix for each of them: with
                        // 20 bind poses and 18 bones, entries 18 and 19 count as missing, while
                        // surplus bones are ignored.
                        for (size_t b = 0; b < bindposes.size(); ++b) {
                            Transform* bone = b < sr->bones.size() ? sr->bones[b].get() : nullptr;
                            if (bone) item.skinMatrices.push_back(ToGlm(bone->localToWorldMatrix()) * bindposes[b]);
                            else item.skinMatrices.push_back(rest), ++missing;
                        }
                        if (missing > 0) WarnMissingBones(*sr, missing);
                    }
                }
                // Also drops a renderer of neither type above, whose item never received a mesh.
                if (item.mesh) out.push_back(std::move(item));
            }
        }
    }
}

}  // namespace platform

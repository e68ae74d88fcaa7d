/*
 * Turns a model into scene-data JSON and lets SceneData::BuildTemplate create the objects from it.
 * Nodes are first written as a flat list, then moved into their parents from the leaves up, and
 * finally the root receives an Animation component if the model has clips. Meshes, materials and
 * clips are not embedded: the JSON names them by the scope's token and an index into the model.
 */
#include "platform/assets/ModelTemplate.h"

#include <typeindex>

#include "platform/Log.h"
#include "platform/SceneData.h"
#include "platform/assets/AnimationClip.h"
#include "platform/assets/AssetLayer.h"

namespace platform {

namespace {
// Generated renderer ids start far above the node ids, which run from 1 to the node count, so the
// two ranges stay apart.
constexpr int64_t kRendererIdBase = 1000000000;

Json AssetRef(int64_t token, const char* kind, size_t index) {
    return Json{{"asset", Json{{"model", token}, {kind, index}}}};
}
}  // namespace

std::shared_ptr<GameObject> BuildModelTemplate(const Model& model, const std::string& name) {
    std::string why;
    if (!model.Validate(&why)) {
        Log::Error("Model template '" + name + "': " + why);
        return nullptr;
    }
    // Without this test a model with no roots would fall through to the several-roots branch and
    // become an empty holder.
    if (model.roots.empty()) {
        Log::Error("Model template '" + name + "': no nodes");
        return nullptr;
    }
    // The scope is a local of the whole function so that it is still alive when BuildTemplate gets
    // the references carrying its token.
    ModelAssetScope scope(model);
    const int64_t token = scope.token();
    // Recursion depth is bounded by the validated tree; build iteratively to keep the stack flat anyway.
    std::vector<Json> objects(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        // Node i gets id i + 1, the number the bone references use, which leaves 0 for the holder
        // object.
        Json o = {{"name", n.name},
                  {"id", static_cast<int64_t>(i) + 1},
                  {"position", {n.position.x, n.position.y, n.position.z}},
                  {"rotation", {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w}},
                  {"scale", {n.scale.x, n.scale.y, n.scale.z}}};
        Json components = Json::array();
        if (n.components.is_array())
            for (const auto& c : n.components) components.push_back(Json::parse(c.dump()));
        if (n.mesh >= 0) {
            const Mesh& mesh = *model.meshes[n.mesh];
            Json mats = Json::array();
            // A missing material stays in the list as null, so later materials keep their submesh
            // position.
            for (int m : n.materials) mats.push_back(m >= 0 ? AssetRef(token, "material", m) : Json(nullptr));
            Json fields = {{"sharedMesh", AssetRef(token, "mesh", n.mesh)}, {"sharedMaterials", mats}};
            bool skinned = n.skin >= 0 || mesh.blendShapeCount() > 0;
            // A renderer the content already declares (so that others can refer to it by id) is completed
            // rather than doubled; fields it sets itself stay.
            Json* declared = nullptr;
            for (auto& c : components) {
                const std::string type = c.is_object() ? c.value("type", "") : "";
                if (type == "SkinnedMeshRenderer" || type == "MeshRenderer") {
                    declared = &c;
                    // The declared type overrides the guess: a declared MeshRenderer gets no bones
                    // or weights even if the node has a skin.
                    skinned = type == "SkinnedMeshRenderer";
                    break;
                }
            }
            if (skinned) {
                Json bones = Json::array();
                if (n.skin >= 0) {
                    const ModelSkin& skin = model.skins[n.skin];
                    for (int j : skin.joints) bones.push_back(Json{{"ref", j + 1}});
                    if (skin.rootBone >= 0) fields["rootBone"] = Json{{"ref", skin.rootBone + 1}};
                }
                fields["bones"] = bones;
                Json weights = Json::array();
                // The list is sized by the mesh: with 3 shapes and weights {40} it becomes 40, 0,
                // 0, and surplus weights are dropped.
                for (int s = 0; s < mesh.blendShapeCount(); ++s)
                    weights.push_back(s < static_cast<int>(n.blendShapeWeights.size()) ? n.blendShapeWeights[s] : 0.0f);
                fields["blendShapeWeights"] = weights;
            }
            if (declared) {
                if (!declared->contains("fields") || !(*declared)["fields"].is_object()) (*declared)["fields"] = Json::object();
                auto& f = (*declared)["fields"];
                for (auto& [k, v] : fields.items())
                    if (!f.contains(k)) f[k] = v;
            } else {
                components.push_back({{"type", skinned ? "SkinnedMeshRenderer" : "MeshRenderer"},
                                      {"id", kRendererIdBase + static_cast<int64_t>(i)},
                                      {"fields", fields}});
            }
        }
        o["components"] = components;
        objects[i] = std::move(o);
    }
    // Children after their parents are filled: walk bottom-up by building from a post-order list.
    std::vector<int> order;
    std::vector<int> stack(model.roots.rbegin(), model.roots.rend());
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        // Children go on the stack in reverse so they come off in order. For root 0 with children
        // 1 and 2, and 3 under 1, the order is 0, 1, 3, 2; read backwards, a child is complete
        // before its parent takes it.
        for (auto it = model.nodes[i].children.rbegin(); it != model.nodes[i].children.rend(); ++it) stack.push_back(*it);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Json children = Json::array();
        // Moving empties objects[c], which works because a validated tree has one parent per node.
        for (int c : model.nodes[*it].children) children.push_back(std::move(objects[c]));
        objects[*it]["children"] = std::move(children);
    }
    Json rootObject;
    if (model.roots.size() == 1) {
        rootObject = std::move(objects[model.roots[0]]);
    } else {
        rootObject = {{"name", name}, {"id", 0}, {"components", Json::array()}, {"children", Json::array()}};
        for (int r : model.roots) rootObject["children"].push_back(std::move(objects[r]));
    }
    if (!model.animations.empty()) {
        Json clips = Json::array();
        for (size_t k = 0; k < model.animations.size(); ++k) clips.push_back(AssetRef(token, "clip", k));
        auto& comps = rootObject["components"];
        // With several Animation components the last one is used, as the loop does not stop at a
        // match.
        Json* player = nullptr;
        for (auto& c : comps)
            if (c.is_object() && c.value("type", "") == "Animation") player = &c;
        if (!player) {
            comps.push_back({{"type", "Animation"}, {"fields", Json::object()}});
            // Taken after push_back, because adding an element may move the array's storage.
            player = &comps.back();
        }
        if (!player->contains("fields") || !(*player)["fields"].is_object()) (*player)["fields"] = Json::object();
        auto& f = (*player)["fields"];
        // Clips and a default clip set by the content stay; the model's own just fill the gaps.
        if (!f.contains("clips")) f["clips"] = clips;
        if (!f.contains("clip")) f["clip"] = AssetRef(token, "clip", 0);
    }
    Json data = {{"objects", Json::array({std::move(rootObject)})}};
    auto t = SceneData::BuildTemplate(data, name);
    if (!t) Log::Error("Model template '" + name + "': no objects were built");
    return t;
}

}  // namespace platform

/*
 * Builds and checks a model's node tree, in which nodes refer to each other, and to meshes, skins
 * and materials, by index. Each link is stored twice, as the child's parent and in the parent's
 * child list, or in the root list for a node without a parent. AddNode keeps both sides in step,
 * paths are read upwards through parents, and Validate walks downwards and compares the two.
 */
#include "platform/assets/Model.h"

namespace platform {

int Model::AddNode(const std::string& name, int parent) {
    ModelNode n;
    n.name = name;
    n.parent = parent;
    const int index = static_cast<int>(nodes.size());
    nodes.push_back(std::move(n));
    // A parent must already exist, so its index is below the new one. Anything else, including the
    // node's own index, makes the node a root: parent 0 on an empty model gives root 0 with parent
    // -1.
    if (parent >= 0 && parent < index)
        nodes[parent].children.push_back(index);
    else
        roots.push_back(index), nodes[index].parent = -1;
    return index;
}

std::string Model::NodePath(int node) const {
    if (node < 0 || node >= static_cast<int>(nodes.size())) return {};
    std::vector<const std::string*> names;
    // Depth is bounded by the node count, which also guards a malformed parent chain.
    for (int n = node, guard = 0; n >= 0 && guard <= static_cast<int>(nodes.size()); n = nodes[n].parent, ++guard) {
        const bool isRoot = nodes[n].parent < 0;
        // A sole root is left out of paths: Root > Hips > Spine gives "Hips/Spine", and Root
        // itself gives an empty path. With several roots their names are kept to tell the trees
        // apart.
        if (isRoot && roots.size() == 1) break;
        names.push_back(&nodes[n].name);
    }
    std::string path;
    // Names were gathered from the node upwards, so they are joined in reverse.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

int Model::FindNode(const std::string& path) const {
    // The lowest index wins when siblings share a name. Each candidate's path is rebuilt, so keep
    // the result when looking up repeatedly.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (NodePath(static_cast<int>(i)) == path) return static_cast<int>(i);
    return -1;
}

bool Model::Validate(std::string* why) const {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    const int n = static_cast<int>(nodes.size());
    std::vector<int> seen(n, 0);
    std::vector<int> stack;
    for (int r : roots) {
        if (r < 0 || r >= n) return fail("root index out of range");
        if (nodes[r].parent != -1) return fail("root node has a parent");
        stack.push_back(r);
    }
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        // Catches a root or child listed twice, and also ends the walk if links form a loop.
        if (seen[i]++) return fail("node " + std::to_string(i) + " is reached twice");
        for (int c : nodes[i].children) {
            if (c < 0 || c >= n) return fail("child index out of range");
            if (nodes[c].parent != i) return fail("child's parent link is wrong");
            stack.push_back(c);
        }
    }
    for (int i = 0; i < n; ++i) {
        // Nodes whose links form a closed ring apart from the roots are found only here, since the
        // walk never enters them.
        if (!seen[i]) return fail("node " + std::to_string(i) + " is not in the tree");
        const auto& node = nodes[i];
        if (node.mesh >= static_cast<int>(meshes.size()) || node.mesh < -1) return fail("mesh index out of range");
        if (node.skin >= static_cast<int>(skins.size()) || node.skin < -1) return fail("skin index out of range");
        for (int m : node.materials)
            if (m < -1 || m >= static_cast<int>(materials.size())) return fail("material index out of range");
        if (node.mesh >= 0) {
            const auto& mesh = meshes[node.mesh];
            if (!mesh) return fail("empty mesh");
            // Bind poses pair with joints by position, so the counts must match; a mesh without
            // bone weights is exempt.
            if (node.skin >= 0 && !mesh->boneWeights.empty() &&
                mesh->bindposes.size() != skins[node.skin].joints.size())
                return fail("bind pose count differs from the skin's joint count");
        }
    }
    for (const auto& s : skins) {
        for (int j : s.joints)
            if (j < 0 || j >= n) return fail("joint index out of range");
        if (s.rootBone < -1 || s.rootBone >= n) return fail("root bone out of range");
    }
    for (const auto& m : meshes) {
        std::string reason;
        // Null entries are passed over here; a null mesh is an error only when a node uses it.
        if (m && !m->Validate(&reason)) return fail("mesh '" + m->name + "': " + reason);
    }
    for (const auto& c : animations) {
        std::string reason;
        if (c && !c->Validate(&reason)) return fail("clip '" + c->name + "': " + reason);
    }
    return true;
}

}  // namespace platform

#pragma once
// The neutral in-memory form of a 3D template as read from (or written to) a glTF binary: a node tree with
// local TRS, meshes with submeshes and materials, skins, textures and animation clips. Scene code turns it
// into objects; the content generator builds one in code and writes it out.
//
// Units: blend-shape weights are 0..100 here (glTF's 0..1 times 100). Animation paths are node names joined
// by "/" from the template root: with a single root node that node is the root (its own path is ""); with
// several roots, paths start with the root's name.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/assets/AnimationClip.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Texture.h"

namespace platform {

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    int mesh = -1;                          // index into Model::meshes
    int skin = -1;                          // index into Model::skins
    std::vector<int> materials;             // one per submesh, index into Model::materials or -1
    std::vector<float> blendShapeWeights;   // initial weights, 0..100, one per blend shape (may be empty)
    nlohmann::json components;              // scene-data component list ({"type":..,"fields":{..}}), or null
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;    // node indices, in bone order
    int rootBone = -1;          // node index, or -1
};

struct Model {
    std::vector<ModelNode> nodes;
    std::vector<int> roots;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<ModelSkin> skins;
    std::vector<std::shared_ptr<AnimationClip>> animations;

    // Adds a node under `parent` (-1: a new root) and returns its index.
    int AddNode(const std::string& name, int parent = -1);
    // The animation path of a node (see above); "" for a single root.
    std::string NodePath(int node) const;
    // The node at an animation path, or -1.
    int FindNode(const std::string& path) const;
    // Tree shape, every index and every mesh consistent; else false with the reason.
    bool Validate(std::string* why = nullptr) const;
};

}  // namespace platform

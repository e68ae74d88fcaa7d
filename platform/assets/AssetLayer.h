#pragma once
// Wiring of the asset layer into the engine, done at every Engine::Boot (through RegisterPlatformTypes):
//   - the component types MeshRenderer, SkinnedMeshRenderer, Renderer and Animation;
//   - the scene-data asset resolver: {"asset": "Path/In/Resources"} loads a built-in resource of the field's
//     type; model-local references {"asset": {"model": token, "mesh"|"material"|"clip": index}} are resolved
//     while a model template is being built;
//   - built-in resource loaders under <installDataPath>/resources: Texture2D (.png .jpg .jpeg), TextAsset
//     (.txt .json .bytes and shader sources .glsl .vert .frag), JsonAsset (.json), Material (.mat.json),
//     AnimationClip (.glb), AudioClip (.wav .mp3 .ogg), and object templates from .glb files;
//   - frame hooks: pending asynchronous pack operations complete in the network phase, animation players
//     step in the animation phase.
#include <cstdint>

#include "platform/assets/Model.h"

namespace platform {

void RegisterAssetLayer();

// Makes a model's meshes, materials and clips resolvable while its template is being built.
class ModelAssetScope {
public:
    explicit ModelAssetScope(const Model& model);
    ~ModelAssetScope();
    ModelAssetScope(const ModelAssetScope&) = delete;
    ModelAssetScope& operator=(const ModelAssetScope&) = delete;
    int64_t token() const { return token_; }

private:
    int64_t token_;
};

class AssetPack;

// Makes a pack's assets resolvable by name while a template of that pack is being built.
class PackAssetScope {
public:
    explicit PackAssetScope(std::shared_ptr<AssetPack> pack);
    ~PackAssetScope();
    PackAssetScope(const PackAssetScope&) = delete;
    PackAssetScope& operator=(const PackAssetScope&) = delete;
};

}  // namespace platform

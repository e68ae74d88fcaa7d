#pragma once
// Feature updaters: one component per changeable part of an avatar template. Each swaps what its part shows
// (mesh and materials, or one texture) and colours it. Three ways in:
//   - live loaders (UpdateMesh / UpdateTexture) with a pack file path and an asset name: the assembly step;
//   - UpdateSkin with an asset the caller has already loaded;
//   - UpdateAsset through the manifest asset manager (its load tasks never complete; see ManifestLoads).
// A part whose new asset fails to load keeps what it showed: an old texture is released only after the new
// one has loaded, and never when the new one is the same object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avatar/AssetType.h"
#include "avatar/AvatarRecords.h"
#include "frame/ManifestAssets.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Renderers.h"
#include "platform/assets/Texture.h"

namespace Tavimo::Characters {

class Character;

// A load task of the manifest asset manager (the layer's own record).
using ManifestLoadTask = Utils::AssetManagement::LoadTask;
// What a finished task holds in its `asset`, as the updaters read it; null when it holds something else.
std::shared_ptr<platform::GameObject> LoadedObject(const ManifestLoadTask& task);  // an object template
std::shared_ptr<platform::Asset> LoadedAsset(const ManifestLoadTask& task);        // a texture or other asset
std::shared_ptr<Resources::EyeMakeupAsset> LoadedEyeMakeup(const ManifestLoadTask& task);

// The seam to the manifest asset manager. Without a loader no task can be created.
struct ManifestLoads {
    static inline std::function<std::shared_ptr<ManifestLoadTask>(const std::string& assetID)> loadAsset;
    static inline std::function<void(const std::shared_ptr<ManifestLoadTask>&)> unloadAsset;
};

// What UpdateSkin takes: one already loaded thing (an object template, a texture, or an eye data asset).
struct SkinObject {
    std::shared_ptr<platform::GameObject> object;
    std::shared_ptr<platform::Asset> asset;
    std::shared_ptr<Resources::EyeShapeAsset> eyeShape;
    std::shared_ptr<Resources::EyeMakeupAsset> eyeMakeup;

    bool empty() const { return !object && !asset && !eyeShape && !eyeMakeup; }
    std::string name() const;
    std::shared_ptr<platform::Texture2D> texture() const;
};

// Asset loads out of packs for the updaters: through QFrame::ResourceManager; null (logged) when no manager
// exists or the load fails.
struct PartLoads {
    static std::shared_ptr<platform::GameObject> Template(const std::string& filePath, const std::string& name);
    static std::shared_ptr<platform::Texture2D> Texture(const std::string& filePath, const std::string& name);
    // Data assets, stored in packs as JSON {"type": "EyeShapeAsset", "fields": {...}} whose asset references
    // name assets of the same pack. The same pack asset gives the same record.
    static std::shared_ptr<Resources::EyeShapeAsset> EyeShape(const std::string& filePath, const std::string& name);
    static std::shared_ptr<Resources::EyeMakeupAsset> EyeMakeup(const std::string& filePath, const std::string& name);
    // Frees one loaded asset now (nothing for null).
    static void Release(const std::shared_ptr<platform::Asset>& asset);
};

class FeatureUpdater : public platform::Component {
public:
    Resources::AssetType part = Resources::AssetType::top;
    std::shared_ptr<ManifestLoadTask> currentTask;

    bool updating() const { return updating_; }
    void SetUpdating(bool value) { updating_ = value; }

    virtual platform::SkinnedMeshRenderer* mMeshRenderer();
    virtual bool UpdateAsset(Resources::AssetType part, const std::string& assetID);
    virtual bool UpdateColor(const platform::Color& color) = 0;
    virtual void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success);
    virtual void UpdateSkin(const SkinObject& skinObj, const platform::Color& color);

    Character* character() const;

protected:
    bool updating_ = false;
    platform::Ref<platform::SkinnedMeshRenderer> _meshRenderer;
};

class MeshUpdater : public FeatureUpdater {
public:
    bool updateMaterials = true;
    std::string colorProperty = "_Color";
    std::string colorHighLight = "_HColor";
    platform::Ref<platform::GameObject> lastGameObject;
    std::shared_ptr<platform::Material> glassMaterial;

    void UpdateMesh(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                    const platform::Color& currentAssetTypeColor);
    std::vector<std::shared_ptr<platform::Material>> updateAllMaterrials(
        const std::vector<std::shared_ptr<platform::Material>>& mats) const;
    platform::Task myUpdateColor(platform::Color color);

    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;
    void OnDestroy() override;

protected:
    // Copies a template into the scene, hidden; its skinned renderer, or null.
    platform::SkinnedMeshRenderer* TakeHiddenCopy(const std::shared_ptr<platform::GameObject>& tpl);
};

class FemaleShoeUpdater : public MeshUpdater {
public:
    static inline const std::string HIGH_HEEL_SUFFIX = "_highheel";
    std::shared_ptr<platform::Mesh> normalLegMesh;
    std::shared_ptr<platform::Mesh> highHeelLegMesh;
    platform::Ref<platform::SkinnedMeshRenderer> leg;

    void Start() override;
    void ChangeShoeType(const std::string& shoesBundleName);
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;
};

class TextureUpdater : public FeatureUpdater {
public:
    std::string textureName = "_MainTex";
    std::string textureColor = "_Color";
    std::shared_ptr<platform::Texture2D> lastTexture;

    void UpdateTexture(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                       const platform::Color& currentAssetTypeColor);
    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;

protected:
    // Keeps `next` as the last texture, releasing the previous one unless it is the same object.
    void KeepTexture(const std::shared_ptr<platform::Texture2D>& next);
    // The skin texture step both texture updaters share; `who` heads its log line.
    void ApplySkinTexture(const SkinObject& skinObj, const platform::Color& color, const char* who);
    virtual void ApplyTexture(const std::shared_ptr<platform::Texture2D>& tex);
};

class EyeballUpdater : public TextureUpdater {
public:
    platform::Ref<platform::SkinnedMeshRenderer> otherEye;
    platform::Ref<platform::SkinnedMeshRenderer> leftEye;

    void Start() override;
    // A texture loader despite its name.
    void UpdateMesh(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                    const platform::Color& currentAssetTypeColor);
    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;

protected:
    void ApplyTexture(const std::shared_ptr<platform::Texture2D>& tex) override;
};

class HeadUpdater : public FeatureUpdater {
public:
    platform::Ref<platform::GameObject> lastGameObject;
    bool updateMaterials = true;

    void UpdateMesh(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                    const platform::Color& skincColor);
    std::vector<std::shared_ptr<platform::Material>> updateAllMaterrials(
        const std::vector<std::shared_ptr<platform::Material>>& mats);
    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;
    void OnDestroy() override;
};

// Registers the updater component types and their fields.
void RegisterFeatureUpdaterTypes();

}  // namespace Tavimo::Characters

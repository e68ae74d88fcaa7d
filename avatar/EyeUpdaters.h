#pragma once
// The eye updaters. The eyes are a separate animated model (the eye-shape model, a copy of an
// EyeShapeAsset's template) below the updaters' scene object; the eye mesh is found by its shader
// ("Tavimo/Eye" or "Tavemo/Eye"), the eyelash mesh by "Unlit/Transparent". Searches cover active skinned
// renderers at or below the updater's object, in hierarchy order.
#include <memory>
#include <string>

#include "avatar/FeatureUpdater.h"
#include "platform/Event.h"
#include "platform/assets/Animation.h"

namespace Tavimo::Characters {

class EyeShapeUpdater : public FeatureUpdater {
public:
    static inline const std::string TEXTURE_NAME = "_MainTex";
    bool updateMaterials = true;
    platform::Ref<platform::GameObject> lastGameObject;
    platform::Ref<platform::GameObject> oldEyeShapeObj;
    std::shared_ptr<Resources::EyeShapeAsset> eyeShapeAsset;
    platform::Event<> onAssetUpdated;

    platform::Animation* eyeShapeAnimation();

    void Start() override;
    void OnDestroy() override;
    void UpdateMesh(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                    const platform::Color& skinColor);
    platform::SkinnedMeshRenderer* GetMeshWithName();
    platform::SkinnedMeshRenderer* GetMeshWitShaderName(const std::string& shaderName);
    std::shared_ptr<platform::Texture2D> GetEyelashAndEyeMakeUpMaterials();
    static void SyncAnimation(platform::Animation* oldAnim, platform::Animation* newAnim);
    void updateChangeEyelash();
    void OnSkinColorUpdate();

    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;

private:
    // Steps 6 to 11 of a load: the new model, its clip in step, the make-up carried over, the colour.
    void ShowModel(const std::shared_ptr<platform::Texture2D>& makeup, const platform::Color& color);
    void RetireCurrentModel();

    platform::Ref<platform::Animation> _eyeShapeAnim;
    platform::Ref<Character> subscribedTo_;
    int skinToken_ = -1;
};

class EyeMakeupUpdater : public FeatureUpdater {
public:
    static inline const std::string TEXTURE_NAME = "_EyeMakeup";
    std::shared_ptr<Resources::EyeMakeupAsset> eyeMakeupAsset;
    platform::Ref<EyeShapeUpdater> eyeShapeUpdater;
    std::shared_ptr<Resources::EyeMakeupAsset> lastGameObject;

    void Start() override;
    void UpdateTexture(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist);
    void UpdateEyeMakeup();
    platform::SkinnedMeshRenderer* GetMeshWithName(const std::string& objectName);

    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;

private:
    void Apply(const std::shared_ptr<Resources::EyeMakeupAsset>& asset);
    // The make-up texture for the current eye shape, or null (logged).
    std::shared_ptr<platform::Texture2D> TextureForShape(const Resources::EyeMakeupAsset& asset) const;
};

class EyelashUpdater : public FeatureUpdater {
public:
    static inline const std::string TEXTURE_NAME = "_MainTex";
    static inline const std::string TEXTURE_COLOR_NAME = "_Color";
    std::shared_ptr<platform::Texture2D> lastTexture;

    void Start() override;
    void UpdateTexture(const std::string& filePath, const std::string& ab_name, const void* assetBundlelist,
                       const platform::Color& currentAssetTypeColor);
    platform::SkinnedMeshRenderer* GetEyelashMesh();
    void UpdateEyelash();

    bool UpdateColor(const platform::Color& color) override;
    void OnLoadComplete(std::shared_ptr<ManifestLoadTask> sender, bool success) override;
    void UpdateSkin(const SkinObject& skinObj, const platform::Color& color) override;

private:
    void Apply(const std::shared_ptr<platform::Texture2D>& tex, const platform::Color& color);
};

void RegisterEyeUpdaterTypes();

}  // namespace Tavimo::Characters

#pragma once
// Tavimo::Resources::ResourceManager: the manifest asset layer for the screens (not QFrame::ResourceManager,
// the cache of open packs). It hands out load tasks by asset ID, answers whether an asset is local, serves
// thumbnails and GIF scenario IDs, keeps the manifest-wide extra data and the default profiles.
//
// Without an AssetLoader in the scene every load gives no task and no asset is local. With one that never ran
// Init (the app's case) the same holds: the loader knows no asset.
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetExtraData.h"
#include "frame/ISceneLoadEventHandler.h"
#include "frame/ManifestAssets.h"
#include "frame/Singletons.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/AssetTypes.h"

namespace Tavimo::Resources {

class ResourceManager : public Utils::MonoSingleton<ResourceManager>, public ISceneLoadEventHandler {
public:
    using LoadTask = Utils::AssetManagement::LoadTask;

    static inline const std::string RESET_CHAR = "RESET_CHAR";
    static inline const std::string THUMBNAIL_PREFIX = "thumbnails/";
    static inline const std::string ROOT_DIR = "assets/";

    std::vector<std::shared_ptr<platform::TextAsset>> defaultProfiles;  // female 0, male 1
    AssetManifestExtraData assetManifestExtra;
    platform::PersistentEvent preCleanup;
    std::shared_ptr<LoadTask> mPreviousGIFLoadTask;
    std::vector<std::string> mLoadingTasks;
    std::vector<std::shared_ptr<LoadTask>> mLoadedThumbnails;

    std::shared_ptr<LoadTask> LoadAsset(const std::string& assetID);
    void UnloadAsset(const std::shared_ptr<LoadTask>&) {}
    bool HasLocalAsset(const std::string& assetID);
    std::shared_ptr<LoadTask> LoadAssetAsnyc(const std::string& assetID);
    void OnAssetLoaded(LoadTask* sender, bool success);
    std::vector<std::string> GetThumbnailIDs(const std::string&) { return {}; }
    std::shared_ptr<LoadTask> LoadThumbnail(const std::string& assetID);
    void UnloadThumbnails() {}
    static std::string GetAssetID(const std::string& thumbnailID);
    static std::string CombineSubAssetID(const std::string& eyeShapeID, const std::string& eyeMakeupID);
    std::vector<std::string> GetGifScenarios();
    std::shared_ptr<LoadTask> LoadGIFScenario(const std::string&) { return nullptr; }
    std::string UpdateManifestExtra(const std::string& oldExtraInfo, const std::string& newExtraInfo);
    // The default profile text of a sex; empty when the scene set none.
    std::string DefaultProfileJson(Sex sex) const;

    bool IsReady() override { return true; }
    void OnPreLoadScene(const std::string&) override {}
    void OnPostLoadScene(const std::string&) override { Cleanup(); }
    void Cleanup();
    void OnLogout();

    void OnDestroy() override { Cleanup(); }

    static void Register();
};

}  // namespace Tavimo::Resources

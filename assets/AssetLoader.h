#pragma once
// AssetLoader: the local manifest as a table of asset metadata, and load tasks by asset ID.
//
// Before Init (which nothing in the app calls) it holds no metadata: every request logs "Asset meta data
// doesn't exist, asset ID : <ID>" and gives no task. A task that runs loads nothing (its pack step waits one
// frame and opens no pack), so `success` stays false and `instance()` stays empty; callers treat both as the
// normal outcome. The live pack loads go through QFrame::ResourceManager.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetManifest.h"
#include "frame/ManifestAssets.h"
#include "frame/Singletons.h"
#include "platform/Task.h"

namespace Utils::AssetManagement {

class AssetLoader;

// The frame-stepped steps of a load task (the record lives in frame/ManifestAssets.h).
struct LoadTaskSteps {
    static std::shared_ptr<LoadTask> Create(const AssetMetaData& meta, std::function<void(LoadTask*, bool)> onLoadComplete);
    // Load with dependencies. A dependency that fails completes the task with failure.
    static platform::Task Start(std::shared_ptr<LoadTask> task, AssetLoader& loader);
    // Load of the task's own pack: waits one frame, opens no pack.
    static platform::Task Load(std::shared_ptr<LoadTask> task, LoadTask* mainTask, std::int64_t totalSize,
                               std::int64_t loadedSize);
    // The pack's main asset, cached; empty while no pack is set.
    static std::any instance(LoadTask& task);
    // The asset folder (Downloaded) or the package folder (StreamingAsset) + ID; empty for an unsafe ID.
    static std::string GetAssetPath(const LoadTask& task);
    // Own size plus the dependencies' sizes, their tasks into depTasks; 0 when a dependency has no metadata.
    static std::int64_t CalcAssetSize(const LoadTask& task, IdTable<std::shared_ptr<LoadTask>>& loadedAssets,
                                      const IdTable<AssetMetaData>& localAssets,
                                      std::vector<std::shared_ptr<LoadTask>>& depTasks);
    static std::shared_ptr<LoadTask> CreateDependentTask(const AssetMetaData& depAssetMetaData,
                                                         IdTable<std::shared_ptr<LoadTask>>& loadedAssets);
    // Copies this task's state into `to` (its progress listener hears the progress).
    static void CopyStatus(const LoadTask& from, LoadTask& to);
};

class AssetLoader : public Utils::MonoSingleton<AssetLoader> {
public:
    std::optional<AssetManifest> localAssetManifest;
    IdTable<AssetMetaData> localAssets;
    IdTable<std::shared_ptr<LoadTask>> loadedAssets;
    IdTable<std::shared_ptr<LoadTask>> loadingAssets;
    bool isPackingVersion = false;  // read by the manifest-downloading window; nothing sets it

    // The asset folder (app data + "/") and the package folder, each computed once.
    static const std::string& assetPath();
    static const std::string& streamingAssetPath();
    static void ResetPaths();  // tests

    // Reads the local manifest into the tables, once.
    void Init();
    bool initialized() const { return initialized_; }

    std::shared_ptr<LoadTask> LoadAsset(const std::string& assetID) { return CreateTask(assetID, nullptr); }
    std::shared_ptr<LoadTask> CreateTask(const std::string& assetID, std::function<void(LoadTask*, bool)> onLoadComplete);
    bool StartLoadAsset(const std::shared_ptr<LoadTask>& task);
    std::optional<AssetMetaData> GetLocalAssetMetaData(const std::string& assetID);
    std::vector<AssetMetaData> GetLocalAssets() const;
    int assetManifestVersion() const { return localAssetManifest ? localAssetManifest->version : 0; }
    std::string assetManifestExtraInfo() const { return localAssetManifest ? localAssetManifest->extraInfo : ""; }

    void Unload(const std::shared_ptr<LoadTask>&, bool) {}
    void Cleanup() {}

    static void Register();

private:
    platform::Task LoadAssetAsync(std::shared_ptr<LoadTask> task);
    bool initialized_ = false;
};

}  // namespace Utils::AssetManagement

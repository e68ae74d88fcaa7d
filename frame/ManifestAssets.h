#pragma once
// The records of the manifest-driven asset layer and what the thumbnail grids and cells ask of it: thumbnail
// IDs of a kind, whether an asset is on the device, thumbnail loads, asset downloads and their tasks, local
// meta data, the manifest version.
//
// The layer (assets/) fills the replaceable answers at boot. An answer that is not installed is "nothing": no
// IDs, not on the device, no task, no meta data, manifest version 0.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace platform {
class AssetPack;
}

namespace Utils::AssetManagement {

// Where an asset file lies; stored as its number.
enum class AssetLocation { StreamingAsset = 0, Downloaded = 1 };

// One asset of a manifest. `ID` is also its file name relative to its folder.
struct AssetMetaData {
    std::string ID;
    std::int64_t size = 0;  // bytes, weighs progress
    int version = 0;
    AssetLocation location = AssetLocation::StreamingAsset;
    std::vector<std::string> dependencies;  // IDs that must be present first
    std::string downloadURL;
    std::string extraInfo;  // JSON text of the asset's extra data

    bool operator==(const AssetMetaData&) const = default;
};

// Base of load and download tasks.
struct Task {
    enum class Type { Load = 0, Download = 1 };

    AssetMetaData meta;    // the asset; for a placeholder only its ID is known (hasMeta false)
    bool hasMeta = false;
    std::function<void(float)> onProgressUpdate;  // cleared on completion
    Type type = Type::Load;
    bool success = false;
    bool processing = false;
    float progress = 0;  // 0..1; change it through SetProgress so the listener hears it

    virtual ~Task() = default;
    const std::string& ID() const { return meta.ID; }
    void SetProgress(float value) {
        progress = value;
        if (onProgressUpdate) onProgressUpdate(value);
    }
    void SetMeta(const AssetMetaData& m) {
        meta = m;
        hasMeta = true;
    }
    virtual void OnCompleted() {
        processing = false;
        onProgressUpdate = nullptr;
    }
};

// A load of an asset's pack; `asset` is the loaded main asset (std::shared_ptr<platform::Texture2D>,
// std::shared_ptr<Tavimo::Resources::ClothesSuitAsset>, ...), empty while none is loaded.
struct LoadTask : Task {
    platform::Event<LoadTask*, bool> onLoadComplete;  // raised on completion, then cleared
    std::shared_ptr<platform::AssetPack> assetBundle;  // the opened pack
    std::any asset;
    std::string assetName;  // the loaded object's name, for log lines

    LoadTask() { type = Type::Load; }
    void OnCompleted() override {
        Task::OnCompleted();
        if (onLoaded) onLoaded(this);
        onLoadComplete.Invoke(this, success);
        onLoadComplete.Clear();
    }
    std::function<void(LoadTask*)> onLoaded;  // the loader's own bookkeeping, before the listeners
};

// An asset download. `onDownloadComplete` fires with the task and whether it succeeded.
struct DownloadTask : Task {
    static constexpr float DOWNLOAD_TIMEOUT = 5.0f;  // seconds without a new byte
    int maxRetryCount = 0;
    platform::Event<DownloadTask*, bool> onDownloadComplete;

    DownloadTask() { type = Type::Download; }
    void OnCompleted() override {
        Task::OnCompleted();
        onDownloadComplete.Invoke(this, success);
    }
    // Ends a running task with this outcome (a second call changes nothing).
    void Complete(bool ok) {
        if (!processing) return;
        success = ok;
        if (ok) progress = 1;
        OnCompleted();
    }
};

struct ManifestAssets {
    static inline std::function<std::vector<std::string>(const std::string& type)> getThumbnailIDs;
    static inline std::function<bool(const std::string& assetID)> hasLocalAsset;
    static inline std::function<std::shared_ptr<LoadTask>(const std::string& assetID)> loadThumbnail;
    static inline std::function<void()> unloadThumbnails;
    static inline std::function<std::shared_ptr<DownloadTask>(const std::string& assetID, float timeout)> downloadAsset;
    static inline std::function<std::shared_ptr<DownloadTask>(const std::string& assetID)> getDownloadTask;
    static inline std::function<std::optional<AssetMetaData>(const std::string& assetID)> getLocalAssetMetaData;
    static inline std::function<int()> assetManifestVersion;

    static std::vector<std::string> GetThumbnailIDs(const std::string& type) {
        return getThumbnailIDs ? getThumbnailIDs(type) : std::vector<std::string>{};
    }
    static bool HasLocalAsset(const std::string& assetID) { return hasLocalAsset && hasLocalAsset(assetID); }
    static std::shared_ptr<LoadTask> LoadThumbnail(const std::string& assetID) {
        return loadThumbnail ? loadThumbnail(assetID) : nullptr;
    }
    static void UnloadThumbnails() {
        if (unloadThumbnails) unloadThumbnails();
    }
    static std::shared_ptr<DownloadTask> DownloadAsset(const std::string& assetID, float timeout) {
        return downloadAsset ? downloadAsset(assetID, timeout) : nullptr;
    }
    static std::shared_ptr<DownloadTask> GetDownloadTask(const std::string& assetID) {
        return getDownloadTask ? getDownloadTask(assetID) : nullptr;
    }
    static std::optional<AssetMetaData> GetLocalAssetMetaData(const std::string& assetID) {
        return getLocalAssetMetaData ? getLocalAssetMetaData(assetID) : std::nullopt;
    }
    static int AssetManifestVersion() { return assetManifestVersion ? assetManifestVersion() : 0; }

    // The asset a thumbnail stands for: its ID without the "thumbnails/" prefix.
    static std::string GetAssetID(const std::string& thumbnailID) {
        static const std::string prefix = "thumbnails/";
        return thumbnailID.rfind(prefix, 0) == 0 ? thumbnailID.substr(prefix.size()) : thumbnailID;
    }

    // Forgets every installed answer (tests).
    static void Reset() {
        getThumbnailIDs = nullptr;
        hasLocalAsset = nullptr;
        loadThumbnail = nullptr;
        unloadThumbnails = nullptr;
        downloadAsset = nullptr;
        getDownloadTask = nullptr;
        getLocalAssetMetaData = nullptr;
        assetManifestVersion = nullptr;
    }
};

}  // namespace Utils::AssetManagement

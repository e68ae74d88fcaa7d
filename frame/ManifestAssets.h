#pragma once
// What the thumbnail grids and cells ask of the manifest-driven asset layer: thumbnail IDs of a kind, whether
// an asset is on the device, thumbnail loads, asset downloads and their tasks.
//
// The layer itself is not in this build. Each question goes through a replaceable function; one that is not
// installed answers "nothing": no IDs, not on the device, no task, no meta data, manifest version 0. So the
// grids built on it stay empty, and a cell that asks for a download is told at once that there is none.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace Utils::AssetManagement {

struct AssetMetaData {
    std::string ID;
    int version = 0;
};

// A finished thumbnail load: `success` is read at once; `asset` holds the loaded object
// (std::shared_ptr<platform::Texture2D>, std::shared_ptr<Tavimo::Resources::ClothesSuitAsset>, ...).
struct LoadTask {
    AssetMetaData meta;
    bool success = false;
    std::any asset;
    std::string assetName;  // the loaded object's name, for log lines
};

// A running asset download. `onDownloadComplete` fires once, with the task and whether it succeeded.
struct DownloadTask {
    AssetMetaData meta;
    bool processing = true;
    float progress = 0;  // 0..1
    platform::Event<DownloadTask*, bool> onDownloadComplete;

    // Ends the task: clears `processing` and fires the event (a second call changes nothing).
    void Complete(bool success) {
        if (!processing) return;
        processing = false;
        if (success) progress = 1;
        onDownloadComplete.Invoke(this, success);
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

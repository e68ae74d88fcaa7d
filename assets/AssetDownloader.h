#pragma once
// AssetDownloader: brings the manifest's assets to the asset folder.
//
// The manifest check (DownloadManifestsAsync) fetches the version file and, for a newer build, the manifest,
// and makes one download task per asset that is not local. Nothing in the app starts it or the pending-task
// loop, so the manifest stays not ready: a single request gets a placeholder that fails when its wait runs
// out (or waits for good without one) and a batch never starts.
//
// A download task fetches its dependencies, then its asset, each attempt failing after
// DownloadTask::DOWNLOAD_TIMEOUT seconds without a new byte; failed attempts are retried after
// DOWNLOAD_RETRY_DELAY up to maxRetryCount. A body counts as written only when it opens as an asset pack and
// its ID is a safe relative path; such a failure is tried again at once, at most MAX_UNWRITTEN_ATTEMPTS times.
// A dependency that fails completes its main task with failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetManifest.h"
#include "frame/ManifestAssets.h"
#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Task.h"

namespace Utils::AssetManagement {

// Progress of a batch.
struct DownloadProcess {
    enum ErrorCode { Init = 0, OK = 1, DownloadFailed = 2 };
    int errorCode = Init;
    float progress = 0;
    void Complete() {
        errorCode = OK;
        progress = 1.0f;
    }
};

// The frame-stepped steps of a download task (the record lives in frame/ManifestAssets.h).
struct DownloadTaskSteps {
    // A task for an asset; one shipped in the package is born successful.
    static std::shared_ptr<DownloadTask> Create(const AssetMetaData& meta,
                                                std::function<void(DownloadTask*, bool)> onDownloadComplete,
                                                int maxRetryCount);
    static platform::Task Start(std::shared_ptr<DownloadTask> task);
    static platform::Task Download(std::shared_ptr<DownloadTask> task, DownloadTask* mainTask, std::int64_t totalSize,
                                   std::int64_t downloadedSize);
    static std::int64_t CalcDownloadSize(const DownloadTask& task, const std::vector<std::shared_ptr<DownloadTask>>& depTasks);
    // Writes the body to the asset folder + ID; false (nothing written) for an unsafe ID or a body that is no
    // asset pack.
    static bool Save(const DownloadTask& task, const std::string& content);
    static void Stop(DownloadTask& task) { task.OnCompleted(); }
};

class AssetDownloader : public Utils::MonoSingleton<AssetDownloader> {
public:
    static inline const std::string VERSION = "1.0";
    static inline const std::string ASSET_SUFFIX = "1.0/Android/";
    static inline const std::string VERSION_FILE_NAME = "Version.json";
    static constexpr float DOWNLOAD_RETRY_DELAY = 3.0f;
    static constexpr int MAX_UNWRITTEN_ATTEMPTS = 3;
    // The content server roots: the local content server, whose root is the host's API root.
    static std::string TEST_SERVER();
    static std::string ONLINE_OSS_SERVER() { return TEST_SERVER(); }
    static std::string ONLINE_CDN_SERVER() { return TEST_SERVER(); }
    static std::string ASSET_TEST_SERVER() { return TEST_SERVER() + ASSET_SUFFIX; }
    static std::string ASSET_ONLINE_SERVER() { return ONLINE_CDN_SERVER() + ASSET_SUFFIX; }
    static std::string LATEST_VERSION_URL() { return TEST_SERVER() + ASSET_SUFFIX + VERSION_FILE_NAME; }

    bool manifestReady = false;
    platform::Event<bool> onManifestDownloaded;
    std::function<std::string(const std::string& oldExtra, const std::string& newExtra)> onUpdateManifestExtra;

    static inline AssetDownloadManifest assetDownloadManifest;
    static inline IdTable<std::shared_ptr<DownloadTask>> pendingTasks;
    static inline IdTable<std::shared_ptr<DownloadTask>> allDownloadTasks;

    platform::Task DownloadManifestsAsync();
    platform::Task DownloadPendingTasks();
    std::shared_ptr<DownloadTask> DownloadAsset(const std::string& assetID, float timeout);
    std::shared_ptr<DownloadProcess> DownloadAssets(std::vector<std::shared_ptr<DownloadTask>> tasks);
    static std::shared_ptr<DownloadTask> GetDownloadTask(const std::string& assetID);
    static std::vector<std::shared_ptr<DownloadTask>> GetDownloadTasks();
    static std::vector<AssetMetaData> GetDownloadAssets();
    static std::vector<float> CalcTaskPercentage(const std::vector<std::shared_ptr<DownloadTask>>& tasks);
    void OnAssetDownloaded(DownloadTask* sender, bool success);

    platform::Task DownloadAssetAsync(std::shared_ptr<DownloadTask> task);

    static void ResetTables();  // tests
    static void Register();

private:
    platform::Task WaitAndDownload(std::string assetID, std::shared_ptr<DownloadTask> task, float timeout);
    platform::Task DownloadAssetsAsync(std::vector<std::shared_ptr<DownloadTask>> tasks,
                                       std::shared_ptr<DownloadProcess> process);
    std::function<void(DownloadTask*, bool)> CompletionHandler();
};

}  // namespace Utils::AssetManagement

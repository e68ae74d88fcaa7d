#pragma once
// Tavimo::Resources::DownloadManager: downloads a profile's assets and the GIF scenarios of the user's sex
// through the manifest asset layer, tells the host, and watches the network.
//
// What runs in the app: the network watch (losing the network outside "Home" shows the host's toast
// "Network disconnected.Check your network.") and the GIF step on a change of sex, which finds no tasks
// because the manifest is never fetched. DownloadFeatures has no caller; a batch of it that fails ends with
// `_unityDownloadDataStatus("False")` rather than repeating its progress for good.
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDownloader.h"
#include "avatar/AssetType.h"
#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Task.h"

namespace Tavimo::Resources {

class DownloadManager : public Utils::MonoSingleton<DownloadManager> {
public:
    using DownloadTask = Utils::AssetManagement::DownloadTask;
    using DownloadProcess = Utils::AssetManagement::DownloadProcess;

    static constexpr int GIF_RETRY_COUNT = 2147483647;
    static constexpr int CHAR_FETURES_RETRY_COUNT = 2147483647;

    platform::Event<> onManifestUpdated;
    int lastNetworkStatus = 0;
    std::vector<std::shared_ptr<DownloadTask>> gifTasks;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    platform::Task DownloadFeatures(std::string json);
    void DownloadCharacterFeatures(const std::string&) {}
    void CompleteDownloadFeatures(const std::shared_ptr<DownloadProcess>& process);
    void DownloadGIFTasks(Sex sex);
    void OnManifestDownloaded(bool manifestUpdated);
    void OnGIFDownloaded(DownloadTask* sender, bool success);

    static void Register();

private:
    int sexToken_ = 0;
    int manifestToken_ = 0;
    platform::Ref<Utils::AssetManagement::AssetDownloader> downloader_;
};

}  // namespace Tavimo::Resources

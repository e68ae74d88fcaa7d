/*
 * Fetches what an offered profile needs before making that profile current, and separately keeps
 * the gif files of a sex downloaded. DownloadFeatures is a coroutine that waits for the manifest,
 * hands the missing assets to AssetDownloader as one batch and polls it once a frame. Its outcomes
 * go through CompleteDownloadFeatures, which answers the host and, on success, starts the gif
 * downloads. Those also start on a change of sex and when the manifest arrives, and all three
 * routes share gifTasks.
 */
#include "assets/DownloadManager.h"

#include <algorithm>

#include "assets/AssetLoader.h"
#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/HomeNative.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::Resources {

using platform::Log;
using Utils::AssetManagement::AssetDownloader;
using Utils::AssetManagement::AssetLoader;

namespace {

// Gives up to six significant digits without trailing zeros, so 0.5 becomes "0.5" and 1 becomes
// "1".
std::string ProgressText(float p) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(p));
    return text;
}

}  // namespace

void DownloadManager::Awake() {
    MonoSingleton::Awake();
    // A duplicate that is not the remembered instance stops here without subscribing, so one event
    // does not start the same work twice.
    if (!IsRememberedInstance()) return;
    platform::Ref<DownloadManager> self(this);
    // The handlers hold a Ref and check it on each event instead of relying on a raw this pointer.
    sexToken_ = CharacterProfile::onSexUpdate.Subscribe([self](Sex sex) {
        if (DownloadManager* me = self.get()) me->DownloadGIFTasks(sex);
    });
    if (AssetDownloader* downloader = AssetDownloader::instance()) {
        downloader_ = downloader;
        manifestToken_ = downloader->onManifestDownloaded.Subscribe([self](bool updated) {
            if (DownloadManager* me = self.get()) me->OnManifestDownloaded(updated);
        });
    } else {
        Log::Error("DownloadManager AssetDownloader is missing!");
    }
}

void DownloadManager::OnDestroy() {
    // A zero token means Awake never subscribed, as with a duplicate. The downloader may be gone
    // before this object, so it is checked through its Ref as well.
    if (sexToken_) CharacterProfile::onSexUpdate.Unsubscribe(sexToken_);
    if (AssetDownloader* downloader = downloader_.get()) downloader->onManifestDownloaded.Unsubscribe(manifestToken_);
    sexToken_ = manifestToken_ = 0;
}

void DownloadManager::Update() {
    const int status = static_cast<int>(platform::App::internetReachability());
    // Only a change of status goes further, so a lasting loss of network is reported once and not
    // every frame.
    if (status == lastNetworkStatus) return;
    lastNetworkStatus = status;
    if (status != 0) return;
    Log::Info("[TIP] Network disconnected");
    Home* home = Home::instance();
    // The toast is left out only while a Home exists and shows SCENE_HOME. Without a Home it is
    // shown.
    if (!home || home->currentScene != Home::SCENE_HOME) HomeNative::_toast("Network disconnected.Check your network.");
}

// The JSON is taken by value because the coroutine still reads it after suspending, when the
// caller's string may no longer exist.
platform::Task DownloadManager::DownloadFeatures(std::string json) {
    Log::Info("Start to download features, JSON : " + json);
    if (json.empty()) {
        CompleteDownloadFeatures(nullptr);
        co_return;
    }
    CharacterProfile offered;
    bool parsed = false;
    try {
        offered = CharacterProfile::FromJson(json);
        parsed = true;
    } catch (const std::exception&) {
    }
    // Malformed JSON and a profile without features end the same way, with "False" to the host.
    if (!parsed || offered.selectedFeatures.empty()) {
        Log::Error("profile format error, JSON : " + json);
        CompleteDownloadFeatures(nullptr);
        co_return;
    }
    const std::string savedPath = CharacterProfile::FilePath();
    if (Utils::FileUtility::Exists(savedPath)) {
        try {
            const std::string savedJson = Utils::FileUtility::ReadText(savedPath);
            const CharacterProfile saved = CharacterProfile::FromJson(savedJson);
            // A tie goes to the saved profile: saved 100 against offered 100 keeps the local one,
            // while offered 101 goes on to download. The empty process passed on keeping it makes
            // the host hear "True" although nothing was fetched.
            if (saved.lastUpdateTime >= offered.lastUpdateTime) {
                Log::Info("Local profile is newer, use local version. json : \n" + savedJson);
                CompleteDownloadFeatures(std::make_shared<DownloadProcess>());
                co_return;
            }
        } catch (const std::exception&) {
            // An unreadable saved profile does not win.
        }
    }
    // The tasks looked up below depend on the manifest, so nothing is chosen before it is ready.
    // The downloader is searched for again each frame, since it may appear after Awake.
    while (!downloader_ || !downloader_->manifestReady) {
        if (!downloader_) downloader_ = AssetDownloader::instance();
        co_await platform::WaitFrame();
    }
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    AssetLoader* loader = AssetLoader::instance();
    for (const FeatureDesc& f : offered.selectedFeatures) {
        if (f.assetID.empty()) continue;
        // An asset with a task still has to be fetched, and one without a task must already be in
        // localAssets. An asset found in neither rejects the whole profile before the batch
        // starts, so tasks collected earlier in the loop are not downloaded either.
        if (auto task = AssetDownloader::GetDownloadTask(f.assetID)) {
            task->maxRetryCount = CHAR_FETURES_RETRY_COUNT;
            tasks.push_back(task);
        } else if (!loader || !loader->localAssets.contains(f.assetID)) {
            Log::Error("Asset doesn't exsit in neither download tasks nor asset manifest, asset ID : " + f.assetID);
            CompleteDownloadFeatures(nullptr);
            co_return;
        }
    }
    // Every named asset is already local, so the profile can be loaded at once.
    if (tasks.empty()) {
        Log::Info("Nothing to download.");
        CharacterProfile::LoadFromJson(json);
        CompleteDownloadFeatures(std::make_shared<DownloadProcess>());
        co_return;
    }
    std::shared_ptr<DownloadProcess> process = downloader_->DownloadAssets(tasks);
    // Any code other than OK and DownloadFailed counts as still running. The failure has to be
    // tested inside the loop, which would otherwise have no way out after a failed batch.
    while (process->errorCode != DownloadProcess::OK) {
        if (process->errorCode == DownloadProcess::DownloadFailed) {
            // The batch has ended: report the failure once instead of its last progress every frame.
            CompleteDownloadFeatures(nullptr);
            co_return;
        }
        HomeNative::_unityDownloadProcess(ProgressText(process->progress));
        co_await platform::WaitFrame();
    }
    // Loaded only once the whole batch is present, and before completion is reported, because
    // CompleteDownloadFeatures reads the sex from CharacterProfile to choose the gif tasks.
    CharacterProfile::LoadFromJson(json);
    Log::Info("All assets has been downloaded.");
    CompleteDownloadFeatures(process);
}

// A null process means failure: the host gets "False" and no gif download starts. The words are
// capitalised here, unlike the "true" sent by DownLoadOtherCharaterBundles.
void DownloadManager::CompleteDownloadFeatures(const std::shared_ptr<DownloadProcess>& process) {
    if (process) {
        process->Complete();
        DownloadGIFTasks(CharacterProfile::instance().sex);
    }
    Log::Info("Download complete! Notify native to continue");
    HomeNative::_unityDownloadDataStatus(process ? "True" : "False");
}

void DownloadManager::DownloadGIFTasks(Sex sex) {
    Log::Info("Start to download GIF tasks for " + ToString(sex));
    const std::string prefix = "assets/" + ToString(sex) + "/" + "gif";
    platform::Ref<DownloadManager> self(this);
    for (const auto& task : AssetDownloader::GetDownloadTasks()) {
        // Matches only at the start of the ID, so a task with the same text further along is not
        // taken.
        if (task->ID().rfind(prefix, 0) != 0) continue;
        // A task already listed is skipped, so repeated calls do not subscribe to its completion a
        // second time.
        if (std::find(gifTasks.begin(), gifTasks.end(), task) != gifTasks.end()) continue;
        task->maxRetryCount = GIF_RETRY_COUNT;
        task->onDownloadComplete.Subscribe([self](DownloadTask* sender, bool success) {
            if (DownloadManager* me = self.get()) me->OnGIFDownloaded(sender, success);
        });
        gifTasks.push_back(task);
    }
    if (gifTasks.empty()) {
        Log::Info("No gif tasks to download");
        return;
    }
    if (!downloader_) downloader_ = AssetDownloader::instance();
    // The whole list is handed over, not just the new entries, so tasks left from an earlier
    // failure are offered again.
    if (downloader_) downloader_->DownloadAssets(gifTasks);
    else Log::Error("DownloadManager AssetDownloader is missing!");
}

void DownloadManager::OnManifestDownloaded(bool manifestUpdated) {
    // Without a saved profile file no gif download starts here. One begins later, through a
    // completed DownloadFeatures or a change of sex.
    if (Utils::FileUtility::Exists(CharacterProfile::FilePath())) DownloadGIFTasks(CharacterProfile::instance().sex);
    if (manifestUpdated) onManifestUpdated.Invoke();
}

void DownloadManager::OnGIFDownloaded(DownloadTask* sender, bool success) {
    if (!sender) return;
    // A failed task stays in gifTasks, which is what lets the next DownloadGIFTasks call offer it
    // again. Only success removes it.
    if (!success) {
        Log::Warning("Download thumbnail failed, ID : " + sender->ID());
        return;
    }
    auto it = std::find_if(gifTasks.begin(), gifTasks.end(), [sender](const auto& t) { return t.get() == sender; });
    if (it != gifTasks.end()) gifTasks.erase(it);
    Log::Info(sender->ID() + " GIF scenario download success!");
}

void DownloadManager::Register() {
    platform::TypeRegistry::Register<DownloadManager>("Tavimo.Resources.DownloadManager")
        .Field("permanent", &DownloadManager::permanent)
        .Field("lastNetworkStatus", &DownloadManager::lastNetworkStatus);
}

}  // namespace Tavimo::Resources

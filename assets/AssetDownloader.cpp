/*
 * Turns a remote manifest into download tasks, runs them across frames and moves finished assets
 * into the loader's local records. Start takes a task's dependencies and then the asset itself
 * through Download, which polls one web request at a time and hands the body to Save. Batches call
 * Start directly, while single requests go through DownloadAssetAsync, which adds retries around
 * it. Completion reaches OnAssetDownloaded through the handler subscribed to a task. That handler
 * erases the task from the two static tables, so code that waits on a task holds its own shared
 * pointer.
 */
#include "assets/AssetDownloader.h"

#include "assets/AssetLoader.h"
#include "assets/TavimoInterface.h"
#include "frame/FileUtility.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Pack.h"
#include "platform/net/HttpClient.h"

namespace Utils::AssetManagement {

using platform::Log;

namespace {

// One web request as the steps poll it.
struct WebRequest {
    // Stays 0 until Send has returned; Release takes 0 as nothing to abort.
    platform::HttpId id = 0;
    bool done = false;
    std::string error;  // empty when done well
    std::string body;
    std::uint64_t bytes = 0;
    std::int64_t total = -1;

    // Capped at 1, so 120 bytes received of an announced 100 still read as 1.0. Without a positive
    // total the result is 0, as no fraction can be formed.
    float progress() const { return total > 0 ? static_cast<float>(std::min<double>(1.0, double(bytes) / double(total))) : 0.0f; }
    // Ends a transfer still running.
    void Release() {
        if (!done && id) platform::HttpClient::Abort(id);
    }
};

// Sends the request and returns the record that its callbacks fill. The callbacks hold the record
// weakly, so one that fires after the last owner has let go does nothing. A caller must keep the
// pointer for as long as it wants the result.
std::shared_ptr<WebRequest> Get(const std::string& url) {
    auto request = std::make_shared<WebRequest>();
    platform::HttpRequest r;
    r.url = url;
    r.timeoutMs = 0;  // the stall watch decides
    platform::HttpCallbacks cb;
    std::weak_ptr<WebRequest> weak = request;
    cb.onProgress = [weak](platform::HttpExchange&, std::uint64_t received, std::int64_t total) {
        if (auto q = weak.lock()) {
            q->bytes = received;
            q->total = total;
        }
    };
    cb.onEnd = [weak](platform::HttpExchange& ex) {
        auto q = weak.lock();
        if (!q) return;
        q->done = true;
        q->bytes = ex.bytesReceived;
        q->body = std::move(ex.result.body);
        // A transfer that finished can still be a failure: a 404 ends as Finished and becomes
        // "HTTP 404", and a missing response becomes "HTTP 0".
        if (ex.result.state != platform::HttpEndState::Finished)
            q->error = ex.result.error.empty() ? platform::HttpEndStateName(ex.result.state) : ex.result.error;
        else if (!ex.response || !ex.response->IsSuccess())
            q->error = "HTTP " + std::to_string(ex.response ? ex.response->statusCode : 0);
    };
    request->id = platform::HttpClient::Send(std::move(r), std::move(cb));
    return request;
}

// Fetches a text, again every DOWNLOAD_RETRY_DELAY seconds until it comes.
platform::Task FetchUntilDone(std::string url, std::string failureWarning, std::shared_ptr<std::string> out) {
    // The only way out is a request without an error, so the caller can read the text right after
    // its co_await. Each round makes a new request.
    for (;;) {
        auto request = Get(url);
        platform::WaitUntil done([request] { return request->done; });
        co_await done;
        if (request->error.empty()) {
            *out = std::move(request->body);
            co_return;
        }
        Log::Warning(failureWarning);
        co_await platform::WaitSeconds(AssetDownloader::DOWNLOAD_RETRY_DELAY);
    }
}


}  // namespace

// ---- download task steps

std::shared_ptr<DownloadTask> DownloadTaskSteps::Create(const AssetMetaData& meta,
                                                        std::function<void(DownloadTask*, bool)> onDownloadComplete,
                                                        int maxRetryCount) {
    auto task = std::make_shared<DownloadTask>();
    task->SetMeta(meta);
    task->maxRetryCount = maxRetryCount;
    if (onDownloadComplete) task->onDownloadComplete.Subscribe(std::move(onDownloadComplete));
    if (meta.location == AssetLocation::StreamingAsset) {
        // Marked as done from the start, so Start only signals completion and sends no request for
        // it.
        task->success = true;
        task->progress = 1.0f;
        Log::Warning("Streaming asset doesn't need to be downloaded");
    }
    return task;
}

std::int64_t DownloadTaskSteps::CalcDownloadSize(const DownloadTask& task,
                                                 const std::vector<std::shared_ptr<DownloadTask>>& depTasks) {
    std::int64_t size = task.meta.size;
    for (const auto& d : depTasks) size += d->meta.size;
    return size;
}

bool DownloadTaskSteps::Save(const DownloadTask& task, const std::string& content) {
    // The ID becomes part of the file path, so it is checked before the path is built.
    if (!IsSafeAssetID(task.ID())) {
        Log::Error("Asset ID is no safe relative path, not written : " + task.ID());
        return false;
    }
    std::string why;
    // A trial open whose result is dropped. An error page delivered with a success status fails
    // here and never reaches the asset folder.
    if (!platform::AssetPack::OpenBytes(std::vector<std::uint8_t>(content.begin(), content.end()), &why)) {
        Log::Error("Downloaded asset is no asset pack : " + task.ID() + " " + why);
        return false;
    }
    return Utils::FileUtility::WriteBytes(AssetLoader::assetPath() + task.ID(),
                                          std::vector<std::uint8_t>(content.begin(), content.end()));
}

platform::Task DownloadTaskSteps::Start(std::shared_ptr<DownloadTask> task) {
    Log::Info("Start downloading asset : " + task->ID());
    // Completion is signalled even though nothing is fetched, so a caller waiting for it is not
    // left hanging.
    if (task->success) {
        Log::Info(task->ID() + " has already been downloaded");
        task->OnCompleted();
        co_return;
    }
    if (!task->hasMeta || !IsSafeAssetID(task->ID())) {
        Log::Warning("Download main asset failed : " + task->ID());
        task->OnCompleted();
        co_return;
    }
    task->success = false;
    task->processing = true;
    // These are copies of the shared pointers, because a dependency that completes is erased from
    // allDownloadTasks by its handler while this method still uses it. A dependency without an
    // entry there, such as one already local when the manifest was read, is passed over. Only the
    // main asset's own list is followed, not the lists of its dependencies.
    std::vector<std::shared_ptr<DownloadTask>> deps;
    for (const std::string& id : task->meta.dependencies)
        if (auto* dep = AssetDownloader::allDownloadTasks.find(id)) deps.push_back(*dep);
    const std::int64_t totalSize = CalcDownloadSize(*task, deps);
    std::int64_t downloadedSize = 0;
    for (const auto& dep : deps) {
        co_await Download(dep, task.get(), totalSize, downloadedSize);
        if (!dep->success) {
            Log::Warning("Download dependent asset failed : " + dep->ID());
            // Ends the main task too, so nobody waits on it for good.
            task->OnCompleted();
            co_return;
        }
        // Added once the dependency is in, so the next transfer's share begins where this one
        // ended.
        downloadedSize += dep->meta.size;
    }
    co_await Download(task, nullptr, totalSize, downloadedSize);
    if (!task->success) Log::Warning("Download main asset failed : " + task->ID());
}

platform::Task DownloadTaskSteps::Download(std::shared_ptr<DownloadTask> task, DownloadTask* mainTask,
                                           std::int64_t totalSize, std::int64_t downloadedSize) {
    // Maps the progress of one request to the progress of the whole task. With a dependency of
    // size 30 and a main asset of 70, half the dependency gives 15/100 = 0.15; half the main
    // asset, with downloadedSize at 30, gives 65/100 = 0.65. When the total is 0 the request's own
    // progress is used, which avoids dividing by zero.
    const auto share = [&](float requestProgress) {
        return totalSize > 0 ? static_cast<float>((double(downloadedSize) + requestProgress * double(task->meta.size)) /
                                                  double(totalSize))
                             : requestProgress;
    };
    // A dependency may be done already. Its full share is still credited, so the main task's
    // progress does not fall behind.
    if (task->success) {
        Log::Info(task->ID() + " has already been downloaded.");
        if (mainTask) mainTask->SetProgress(share(1.0f));
        else task->SetProgress(1.0f);
        co_return;
    }
    // The two counters have separate limits: tries counts stalled or failed transfers against
    // maxRetryCount, and unwritten counts bodies that Save refused.
    int tries = 0;
    int unwritten = 0;
    for (;;) {
        auto request = Get(task->meta.downloadURL);
        std::uint64_t lastBytes = 0;
        // Measures the time since the byte count last changed, not the length of the transfer. A
        // slow download runs on as long as each gap stays below DOWNLOAD_TIMEOUT.
        float stall = 0;
        bool stalled = false;
        while (!request->done) {
            if (mainTask) {
                task->SetProgress(request->progress());
                mainTask->SetProgress(share(request->progress()));
            } else {
                task->SetProgress(share(request->progress()));
            }
            if (request->bytes != lastBytes) {
                lastBytes = request->bytes;
                stall = 0;
                co_await platform::WaitFrame();
                continue;
            }
            stall += platform::Time::deltaTime();
            if (stall < DownloadTask::DOWNLOAD_TIMEOUT) {
                co_await platform::WaitFrame();
                continue;
            }
            Log::Info("Download timeout");
            stalled = true;
            break;
        }
        if (stalled || !request->error.empty()) {
            task->SetProgress(0);
            ++tries;
            Log::Warning("Asset download failed : " + (stalled ? std::string("stalled") : request->error));
            // The counter is raised before this test, so the limit counts attempts: 3 gives up at
            // the third failure, while 0 and 1 both give up at the first.
            if (tries >= task->maxRetryCount) {
                Log::Warning("Download asset failed, asset ID : " + task->ID());
                request->Release();
                task->OnCompleted();
                co_return;
            }
            Log::Warning("Wait and retry, retry count : " + std::to_string(tries));
            co_await platform::WaitSeconds(AssetDownloader::DOWNLOAD_RETRY_DELAY);
            // Lets go of the old request before the loop makes another. The transfer is aborted
            // only if it is still running, as it can be after a stall.
            request->Release();
            continue;
        }
        Log::Info("Download " + task->ID() + " completed");
        // Success is set only after the file is written, because the completion handler records a
        // successful asset as local.
        if (Save(*task, request->body)) {
            task->success = true;
            task->SetProgress(1.0f);
        } else {
            task->SetProgress(0);
        }
        request->Release();
        if (task->success) {
            task->OnCompleted();
            co_return;
        }
        // Not counted as a retry, but bounded: a body that never opens would be fetched for good.
        if (++unwritten >= AssetDownloader::MAX_UNWRITTEN_ATTEMPTS) {
            Log::Warning("Download asset failed, asset ID : " + task->ID());
            task->OnCompleted();
            co_return;
        }
    }
}

// ---- downloader

std::string AssetDownloader::TEST_SERVER() {
    // Adds the slash only where it is missing, so callers can append a relative path directly. An
    // empty base stays empty and does not become a lone slash.
    std::string root = TavimoInterface::BaseURL;
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

std::function<void(DownloadTask*, bool)> AssetDownloader::CompletionHandler() {
    // The handler looks the downloader up again when it is called and does nothing if the
    // reference yields null by then.
    platform::Ref<AssetDownloader> self(this);
    return [self](DownloadTask* sender, bool success) {
        if (AssetDownloader* me = self.get()) me->OnAssetDownloaded(sender, success);
    };
}

// Has no failure result: a failed transfer and a text that does not parse both lead to another
// request. The event carries false when the local manifest is already current and true when a new
// one was taken over.
platform::Task AssetDownloader::DownloadManifestsAsync() {
    const std::string versionUrl = LATEST_VERSION_URL();
    Log::Info("[Version Check] Start get lastest version, URL : " + versionUrl);
    std::optional<Version> version;
    while (!version) {
        auto text = std::make_shared<std::string>();
        co_await FetchUntilDone(versionUrl, "Download version number failed, wait and retry...", text);
        version = Version::FromJsonText(*text);
        if (!version) {
            Log::Warning("Download version number failed, wait and retry...");
            co_await platform::WaitSeconds(DOWNLOAD_RETRY_DELAY);
        }
    }
    AssetLoader* loader = AssetLoader::instance();
    if (loader && loader->localAssetManifest && version->buildVersion == loader->localAssetManifest->version) {
        Log::Info("Local manifest is latest version.");
        co_await platform::WaitFrame();
        // The flag is raised before the event, so a subscriber can request downloads from inside
        // its handler.
        manifestReady = true;
        onManifestDownloaded.Invoke(false);
        co_return;
    }
    const std::string url = version->manifestDownloadURL;
    Log::Info("[Manifest] Start downloading latest asset manifest, version : " + std::to_string(version->buildVersion) +
              ", URL : " + url);
    std::optional<AssetManifest> manifest;
    while (!manifest) {
        auto text = std::make_shared<std::string>();
        co_await FetchUntilDone(url, "Download manifest " + url + " failed, wait and retry...", text);
        manifest = AssetManifest::FromJsonText(*text);
        if (!manifest) {
            Log::Warning("Download manifest " + url + " failed, wait and retry...");
            co_await platform::WaitSeconds(DOWNLOAD_RETRY_DELAY);
        }
    }
    Log::Info("Asset manifest download complete.");
    // Read again because the loader may have appeared or gone during the waits above.
    loader = AssetLoader::instance();
    for (const AssetMetaData& meta : manifest->assetMetas) {
        if (loader && loader->localAssets.contains(meta.ID)) continue;
        std::shared_ptr<DownloadTask> task;
        if (auto* pending = pendingTasks.find(meta.ID)) {
            // A placeholder made by DownloadAsset is filled in rather than replaced, so the caller
            // holding it sees the download happen on its own object.
            task = *pending;
            task->SetMeta(meta);
        } else {
            // With a limit of 0 the first failed transfer ends the download, both in Download and
            // in DownloadAssetAsync.
            task = DownloadTaskSteps::Create(meta, CompletionHandler(), 0);
        }
        allDownloadTasks.set(meta.ID, task);
    }
    assetDownloadManifest.Save();
    if (loader) {
        if (!loader->localAssetManifest) loader->localAssetManifest.emplace();
        AssetManifest& local = *loader->localAssetManifest;
        // Copied before the field is overwritten, since the merge hook needs the old text as well
        // as the new.
        const std::string oldExtra = local.extraInfo;
        local.version = manifest->version;
        local.extraInfo = onUpdateManifestExtra ? onUpdateManifestExtra(oldExtra, manifest->extraInfo) : manifest->extraInfo;
        local.Save();
    }
    co_await platform::WaitFrame();
    // Set after the listed placeholders have their metadata, because WaitAndDownload looks at
    // hasMeta as soon as this turns true.
    manifestReady = true;
    onManifestDownloaded.Invoke(true);
}

// Takes tasks from the front of the table. A successful one is erased by its completion handler,
// which is what moves the loop on; a failed one stays in front and is taken again.
platform::Task AssetDownloader::DownloadPendingTasks() {
    while (!manifestReady) co_await platform::WaitFrame();
    while (!pendingTasks.empty()) {
        // Copies the element, so id and task stay usable after the entry is erased.
        auto [id, task] = pendingTasks.items().front();
        if (!task->hasMeta) {
            auto* known = allDownloadTasks.find(id);
            if (!known || !(*known)->hasMeta) {
                Log::Error("Asset meta is not found in download tasks! asset ID : " + id);
                pendingTasks.erase(id);
                continue;
            }
            task->SetMeta((*known)->meta);
        }
        co_await DownloadAssetAsync(task);
        // DownloadAssetAsync returns at once for a task that is already processing, so without
        // this wait the loop could spin within a single frame.
        if (!task->success) co_await platform::WaitFrame();
    }
}

// Returns a task to watch, not a finished download. Before the manifest is ready, repeated
// requests for one ID share the same placeholder. Afterwards null means the ID has no entry, which
// includes an asset already downloaded, as completion erases it.
std::shared_ptr<DownloadTask> AssetDownloader::DownloadAsset(const std::string& assetID, float timeout) {
    if (auto* pending = pendingTasks.find(assetID)) return *pending;
    if (manifestReady) {
        auto* known = allDownloadTasks.find(assetID);
        if (!known) {
            Log::Warning("Asset doesn't exsit in download task list, asset ID : " + assetID);
            return nullptr;
        }
        StartCoroutine(DownloadAssetAsync(*known));
        return *known;
    }
    auto task = std::make_shared<DownloadTask>();
    task->meta.ID = assetID;
    task->onDownloadComplete.Subscribe(CompletionHandler());
    pendingTasks.set(assetID, task);
    if (timeout > 0) StartCoroutine(WaitAndDownload(assetID, task, timeout));
    return task;
}

// Waits in summed frame time. If the manifest arrives and lists the asset, its registered task is
// downloaded; if time runs out, or the placeholder got no metadata, the placeholder completes
// without success.
platform::Task AssetDownloader::WaitAndDownload(std::string assetID, std::shared_ptr<DownloadTask> task, float timeout) {
    float waited = 0;
    while (!manifestReady && waited < timeout) {
        waited += platform::Time::deltaTime();
        co_await platform::WaitFrame();
    }
    if (manifestReady && task->hasMeta) {
        if (auto* known = allDownloadTasks.find(assetID)) {
            // Keeps the task alive through the await, since success erases the table entry that
            // known points to.
            std::shared_ptr<DownloadTask> hold = *known;
            co_await DownloadAssetAsync(hold);
        } else {
            Log::Error("Asset doesn't exsit in download task list, asset ID : " + assetID);
        }
        co_return;
    }
    // Completion is signalled before the subscribers are cleared, or they would not hear of the
    // failure. Erasing the entry lets a later request make a new placeholder.
    task->OnCompleted();
    task->onDownloadComplete.Clear();
    pendingTasks.erase(assetID);
}

// Does nothing for a task already processing, so two requests do not fetch it twice. The retries
// here come on top of those in Download: a maxRetryCount of 2 allows three Starts with up to two
// failed transfers each, six in all for the asset.
platform::Task AssetDownloader::DownloadAssetAsync(std::shared_ptr<DownloadTask> task) {
    if (task->processing) co_return;
    int retry = 0;
    for (;;) {
        if (task->success) co_return;
        co_await DownloadTaskSteps::Start(task);
        if (task->success) co_return;
        ++retry;
        if (retry > task->maxRetryCount) {
            Log::Warning("Download " + task->ID() + " failed.");
            co_return;
        }
        Log::Info("Download " + task->ID() + " failed, wait and retry, retry count : " + std::to_string(retry));
        co_await platform::WaitSeconds(DOWNLOAD_RETRY_DELAY);
    }
}

// Returns at once; the caller polls the process, whose errorCode stays Init until the batch has
// ended.
std::shared_ptr<DownloadProcess> AssetDownloader::DownloadAssets(std::vector<std::shared_ptr<DownloadTask>> tasks) {
    auto process = std::make_shared<DownloadProcess>();
    StartCoroutine(DownloadAssetsAsync(std::move(tasks), process));
    return process;
}

// Runs the tasks one after another. The first failure ends the batch, leaves the later tasks
// unstarted and keeps the progress reached. An empty list ends as OK with progress 1.
platform::Task AssetDownloader::DownloadAssetsAsync(std::vector<std::shared_ptr<DownloadTask>> tasks,
                                                    std::shared_ptr<DownloadProcess> process) {
    while (!manifestReady) co_await platform::WaitFrame();
    Log::Info("Start downloading assets, asset count : " + std::to_string(tasks.size()));
    const std::vector<float> shares = CalcTaskPercentage(tasks);
    float done = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const float share = shares[i];
        std::weak_ptr<DownloadProcess> weak = process;
        // Capturing done and share by value fixes this task's slice of the batch. For sizes 300
        // and 100 the second task has done 0.75 and share 0.25, so a report of 0.5 gives 0.875.
        // The task keeps this callback after the batch, hence the weak pointer.
        tasks[i]->onProgressUpdate = [weak, done, share](float p) {
            if (auto pr = weak.lock()) pr->progress = done + share * p;
        };
        co_await DownloadTaskSteps::Start(tasks[i]);
        if (!tasks[i]->success) {
            process->errorCode = DownloadProcess::DownloadFailed;
            Log::Warning("Download asset failed.");
            co_return;
        }
        done += share;
        // Set here as well, because Start returns early for a finished task without reporting
        // progress itself.
        process->progress = done;
    }
    process->errorCode = DownloadProcess::OK;
    // Summed float shares can miss 1 by rounding, so the end value is set outright.
    process->progress = 1.0f;
    Log::Info("Download assets complete.");
}

std::shared_ptr<DownloadTask> AssetDownloader::GetDownloadTask(const std::string& assetID) {
    auto* known = allDownloadTasks.find(assetID);
    return known ? *known : nullptr;
}

// The list is a copy, so a caller can walk it while completions erase entries from the table.
std::vector<std::shared_ptr<DownloadTask>> AssetDownloader::GetDownloadTasks() {
    std::vector<std::shared_ptr<DownloadTask>> all;
    for (const auto& [id, task] : allDownloadTasks.items()) all.push_back(task);
    return all;
}

std::vector<AssetMetaData> AssetDownloader::GetDownloadAssets() {
    std::vector<AssetMetaData> all;
    for (const auto& [id, task] : allDownloadTasks.items()) all.push_back(task->meta);
    return all;
}

// The results are fractions of 1, not percentages: sizes 300 and 100 give 0.75 and 0.25, and four
// sizes of 0 give 0.25 each.
std::vector<float> AssetDownloader::CalcTaskPercentage(const std::vector<std::shared_ptr<DownloadTask>>& tasks) {
    double sum = 0;
    for (const auto& t : tasks) sum += static_cast<double>(t->meta.size);
    std::vector<float> shares;
    for (const auto& t : tasks)
        // Sizes all unknown (0): equal shares rather than a division by zero.
        shares.push_back(sum > 0 ? static_cast<float>(double(t->meta.size) / sum) : 1.0f / float(tasks.size()));
    return shares;
}

// A failure leaves the tables as they are, so the task can still be found and tried again.
void AssetDownloader::OnAssetDownloaded(DownloadTask* sender, bool success) {
    if (!success || !sender) return;
    // ID and metadata are copied first, because the erases below may drop the last references to
    // the sender's task.
    const std::string id = sender->ID();
    const AssetMetaData meta = sender->meta;
    pendingTasks.erase(id);
    allDownloadTasks.erase(id);
    assetDownloadManifest.Save();
    if (AssetLoader* loader = AssetLoader::instance()) {
        loader->localAssets.set(id, meta);
        if (!loader->localAssetManifest) loader->localAssetManifest.emplace();
        loader->localAssetManifest->Save();
    }
}

// Clears only the static state shared by all instances; manifestReady belongs to an instance and
// keeps its value.
void AssetDownloader::ResetTables() {
    pendingTasks.clear();
    allDownloadTasks.clear();
    assetDownloadManifest = {};
}

void AssetDownloader::Register() {
    platform::TypeRegistry::Register<AssetDownloader>("Utils.AssetManagement.AssetDownloader")
        .Field("permanent", &AssetDownloader::permanent)
        .Field("manifestReady", &AssetDownloader::manifestReady);
}

}  // namespace Utils::AssetManagement

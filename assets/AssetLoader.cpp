/*
 * Turns the local manifest into a table of metadata by asset ID and runs load tasks against it.
 * Init fills localAssets, CreateTask finds or builds a task for an ID, and StartLoadAsset lists it
 * in loadingAssets and starts LoadAssetAsync. That coroutine checks the task against the tables
 * and hands it to LoadTaskSteps::Start, which goes through the dependencies in order before the
 * asset itself. Init has to run first, since both CreateTask and LoadAssetAsync look the ID up in
 * localAssets. The two folder functions stand apart from the tables and are used for the manifest
 * files as well.
 */
#include "assets/AssetLoader.h"

#include "frame/Help.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Pack.h"

namespace Utils::AssetManagement {

using platform::Log;

namespace {

// A folder computed once and kept while the facts it comes from stay the same (tests change them).
struct PathSlot {
    std::optional<std::string> value;
    // The inputs the value was built from, as one text; when they differ from the current ones the
    // value is stale.
    std::string source;
    // Leaves source as it is: the folder functions test for a missing value first, so the next
    // call recomputes anyway.
    void reset() { value.reset(); }
};
// A function-local static is built on first use, so code running during static initialization can
// already ask for a folder.
PathSlot& AssetPathSlot() {
    static PathSlot slot;
    return slot;
}
PathSlot& StreamingPathSlot() {
    static PathSlot slot;
    return slot;
}

}  // namespace

// ---- folders

const std::string& AssetLoader::assetPath() {
    auto& slot = AssetPathSlot();
    const std::string& source = platform::App::persistentDataPath();
    if (!slot.value || slot.source != source) {
        // The slash is added here so callers can append a name directly: "/data" becomes "/data/".
        slot.value = source + "/";
        slot.source = source;
    }
    // The reference points into the static slot, so it must not be kept across ResetPaths or a
    // change of the data path; copy the string to keep it.
    return *slot.value;
}

const std::string& AssetLoader::streamingAssetPath() {
    auto& slot = StreamingPathSlot();
    using platform::RuntimePlatform;
    const RuntimePlatform p = platform::App::platform();
    // Which of the two paths is used depends on the platform, so the key holds the platform and
    // both paths; a change in one of them triggers the rebuild.
    const std::string source = std::to_string(static_cast<int>(p)) + platform::App::installDataPath() + "|" +
                               platform::App::streamingAssetsPath();
    if (!slot.value || slot.source != source) {
        slot.source = source;
        switch (p) {
        case RuntimePlatform::Android:
            slot.value = "jar:file://" + platform::App::installDataPath() + "!/assets/";
            break;
        case RuntimePlatform::IPhonePlayer:
            slot.value = platform::App::installDataPath() + "/Raw/";
            break;
        default:
            slot.value = platform::App::streamingAssetsPath() + "/";
        }
    }
    return *slot.value;
}

void AssetLoader::ResetPaths() {
    AssetPathSlot().reset();
    StreamingPathSlot().reset();
}

// ---- loader

void AssetLoader::Init() {
    // The guard is the manifest, not the flag: after a failed load the manifest is still empty, so
    // a later Init tries again, although initialized() is already true.
    if (localAssetManifest) return;
    initialized_ = true;
    // Cleared before the read, so a failed load leaves empty tables.
    localAssets.clear();
    loadedAssets.clear();
    loadingAssets.clear();
    localAssetManifest = AssetManifest::Load();
    if (!localAssetManifest) {
        Log::Error("Load local asset mainfest failed");
        return;
    }
    // The manifest stays set in this case, so its version can still be read and Init does not run
    // again; only the table stays empty.
    if (!localAssetManifest->hasAssetMetas) {
        Log::Warning("Asset meta is null!");
        return;
    }
    // A duplicate ID keeps its first place but takes the later values: A, B, A2 with A2 sharing
    // A's ID ends as A2, B.
    for (const AssetMetaData& m : localAssetManifest->assetMetas) localAssets.set(m.ID, m);
}

std::shared_ptr<LoadTask> AssetLoader::CreateTask(const std::string& assetID,
                                                  std::function<void(LoadTask*, bool)> onLoadComplete) {
    // Finished tasks are looked up before running ones, so requests for an ID in either table
    // share one task object.
    std::shared_ptr<LoadTask>* known = loadedAssets.find(assetID);
    if (!known) known = loadingAssets.find(assetID);
    // A reused task keeps the newest callback alone: earlier subscribers are dropped, even when
    // the new callback is null.
    if (known) {
        (*known)->onLoadComplete.Clear();
        if (onLoadComplete) (*known)->onLoadComplete.Subscribe(std::move(onLoadComplete));
        return *known;
    }
    const AssetMetaData* meta = localAssets.find(assetID);
    if (!meta) {
        Log::Error("Asset meta data doesn't exist, asset ID : " + assetID);
        return nullptr;
    }
    auto task = LoadTaskSteps::Create(*meta, std::move(onLoadComplete));
    // The task can outlive the loader, so its hook holds the loader weakly and does nothing once
    // the loader is gone.
    platform::Ref<AssetLoader> self(this);
    task->onLoaded = [self](LoadTask* t) {
        if (AssetLoader* me = self.get()) me->loadingAssets.erase(t->ID());
    };
    // The new task is in no table yet; until it is started, another request for the same ID builds
    // a separate task.
    return task;
}

bool AssetLoader::StartLoadAsset(const std::shared_ptr<LoadTask>& task) {
    // A null task and an ID that is already listed are skipped, so one ID does not get two
    // coroutines at a time.
    if (task && !loadingAssets.contains(task->ID())) {
        loadingAssets.set(task->ID(), task);
        StartCoroutine(LoadAssetAsync(task));
    }
    // True in these skipped cases too, so the result does not tell whether a coroutine was
    // started.
    return true;
}

// The task is taken by value, so the coroutine frame keeps it alive across the waits even if the
// caller lets go of it.
platform::Task AssetLoader::LoadAssetAsync(std::shared_ptr<LoadTask> task) {
    // Start has its own branch for a finished task: it waits a frame and completes it again, which
    // lets a newly subscribed callback hear the result.
    if (task->success) {
        Log::Info("Task has already been loaded, ID : " + task->ID());
        co_await LoadTaskSteps::Start(task, *this);
        co_return;
    }
    const AssetMetaData* local = localAssets.find(task->ID());
    // The task carries the metadata it was made with. If the table entry has changed or gone since
    // then, the task is stale and fails here.
    if (!local || !(*local == task->meta)) {
        Log::Error(task->ID() + " doesn't exist in local assets!");
        // The wait keeps the failure callback out of the StartLoadAsset call that started this
        // coroutine.
        co_await platform::WaitFrame();
        task->onLoadComplete.Invoke(task.get(), false);
        co_return;
    }
    if (loadedAssets.contains(task->ID())) {
        Log::Error(task->ID() + " has already been loaded! same load task detected!");
        co_return;
    }
    co_await LoadTaskSteps::Start(task, *this);
}

std::optional<AssetMetaData> AssetLoader::GetLocalAssetMetaData(const std::string& assetID) {
    std::string table;
    // Built for the log line alone, as in "localAssets==[a, b]"; the lookup below does not use it.
    for (const auto& [id, meta] : localAssets.items()) table += (table.empty() ? "" : ", ") + id;
    Log::Info("localAssets==[" + table + "]");
    const AssetMetaData* meta = localAssets.find(assetID);
    // Returns a copy, because a pointer into the table would not survive a later insert or erase.
    return meta ? std::optional<AssetMetaData>(*meta) : std::nullopt;
}

std::vector<AssetMetaData> AssetLoader::GetLocalAssets() const {
    std::vector<AssetMetaData> all;
    for (const auto& [id, meta] : localAssets.items()) all.push_back(meta);
    return all;
}

void AssetLoader::Register() {
    platform::TypeRegistry::Register<AssetLoader>("Utils.AssetManagement.AssetLoader")
        .Field("permanent", &AssetLoader::permanent)
        .Field("isPackingVersion", &AssetLoader::isPackingVersion);
}

// ---- load task steps

std::shared_ptr<LoadTask> LoadTaskSteps::Create(const AssetMetaData& meta,
                                                std::function<void(LoadTask*, bool)> onLoadComplete) {
    auto task = std::make_shared<LoadTask>();
    task->SetMeta(meta);
    if (onLoadComplete) task->onLoadComplete.Subscribe(std::move(onLoadComplete));
    return task;
}

platform::Task LoadTaskSteps::Start(std::shared_ptr<LoadTask> task, AssetLoader& loader) {
    Log::Info("Start load asset, ID : " + task->ID());
    if (task->success) {
        Log::Info(task->ID() + " has already been loaded");
        co_await platform::WaitFrame();
        task->OnCompleted();
        co_return;
    }
    task->processing = true;
    std::vector<std::shared_ptr<LoadTask>> deps;
    // Also creates the dependency tasks, so deps is filled in the order the metadata lists them.
    const std::int64_t totalSize = CalcAssetSize(*task, loader.loadedAssets, loader.localAssets, deps);
    // Besides a missing dependency, an entry whose sizes add up to 0 also ends here.
    if (totalSize == 0) {
        Log::Error("Get dependent asset size failed, Asset ID : " + task->ID());
        task->OnCompleted();
        co_return;
    }
    // The loader can be destroyed while this coroutine waits. After the first wait it is reached
    // through self, which is tested again after each Load.
    platform::Ref<AssetLoader> self(&loader);
    std::int64_t loadedSize = 0;
    if (!deps.empty())
        Log::Info("Start load dependencies of " + task->ID() + ", count : " + std::to_string(deps.size()));
    for (const auto& dep : deps) {
        Log::Info("Start load dependency : " + dep->ID());
        // Dependencies run one after another. With sizes 30 and 20 and an own size of 100,
        // totalSize is 150 and the offsets handed on are 0, 30 and finally 50, as long as each
        // dependency succeeds.
        co_await Load(dep, task.get(), totalSize, loadedSize);
        if (!self) co_return;
        if (!dep->success) {
            Log::Error("Load dependent asset failed : " + dep->ID());
            // Completed with failure rather than left running for good.
            task->OnCompleted();
            co_return;
        }
        self->loadedAssets.set(dep->ID(), dep);
        loadedSize += dep->meta.size;
    }
    co_await Load(task, nullptr, totalSize, loadedSize);
    if (!self) co_return;
    if (!task->assetBundle) Log::Error("Load main asset failed : " + task->ID());
    else self->loadedAssets.set(task->ID(), task);
}

platform::Task LoadTaskSteps::Load(std::shared_ptr<LoadTask>, LoadTask*, std::int64_t, std::int64_t) {
    co_await platform::WaitFrame();
}

std::any LoadTaskSteps::instance(LoadTask& task) {
    // Filled on the first call that finds something; while the pack yields neither form, asset
    // stays empty and the next call looks again.
    if (!task.asset.has_value() && task.assetBundle && !task.assetBundle->entries().empty()) {
        const std::string& name = task.assetBundle->mainAssetName();
        // An object template is kept as the object, the updaters' and players' form; anything else as the asset.
        if (auto object = task.assetBundle->LoadTemplate(name)) task.asset = object;
        else if (auto main = task.assetBundle->LoadAsset(name)) task.asset = main;
    }
    return task.asset;
}

std::string LoadTaskSteps::GetAssetPath(const LoadTask& task) {
    // Callers must test for the empty string before opening the path, since the ID comes from a
    // manifest and becomes part of a file path.
    if (!IsSafeAssetID(task.ID())) return "";
    const std::string& folder =
        task.meta.location == AssetLocation::Downloaded ? AssetLoader::assetPath() : AssetLoader::streamingAssetPath();
    return folder + task.ID();
}

std::int64_t LoadTaskSteps::CalcAssetSize(const LoadTask& task, IdTable<std::shared_ptr<LoadTask>>& loadedAssets,
                                          const IdTable<AssetMetaData>& localAssets,
                                          std::vector<std::shared_ptr<LoadTask>>& depTasks) {
    std::int64_t size = task.meta.size;
    // Counts direct dependencies, not theirs in turn: 100 with dependencies of 30 and 20 gives
    // 150. An ID listed twice is counted twice.
    for (const std::string& id : task.meta.dependencies) {
        const AssetMetaData* dep = localAssets.find(id);
        if (!dep) return 0;
        depTasks.push_back(CreateDependentTask(*dep, loadedAssets));
        size += dep->size;
    }
    return size;
}

std::shared_ptr<LoadTask> LoadTaskSteps::CreateDependentTask(const AssetMetaData& depAssetMetaData,
                                                             IdTable<std::shared_ptr<LoadTask>>& loadedAssets) {
    if (std::shared_ptr<LoadTask>* known = loadedAssets.find(depAssetMetaData.ID)) return *known;
    std::shared_ptr<LoadTask> task;
    // Going through the loader reuses a task that is already loading and gives a new one the hook
    // that removes it from loadingAssets; the plain Create below is for when no loader or no entry
    // exists.
    if (AssetLoader* loader = AssetLoader::instance()) task = loader->CreateTask(depAssetMetaData.ID, nullptr);
    if (!task) task = Create(depAssetMetaData, nullptr);
    loadedAssets.set(depAssetMetaData.ID, task);
    return task;
}

void LoadTaskSteps::CopyStatus(const LoadTask& from, LoadTask& to) {
    to.meta = from.meta;
    to.hasMeta = from.hasMeta;
    to.processing = from.processing;
    // Listeners hear the progress before the lines below run, so at that moment they still see the
    // old success, pack and asset. The completion callbacks are not copied.
    to.SetProgress(from.progress);
    to.success = from.success;
    to.assetBundle = from.assetBundle;
    to.asset = from.asset;
}

}  // namespace Utils::AssetManagement

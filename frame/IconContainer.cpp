/*
 * Fills a grid with thumbnail cells and spreads their loading over frames. Enabling a container
 * starts a coroutine that spawns cells through the object pool and calls Setup on them. A cell
 * whose asset is on the device joins the load queue at once, another when its download is over.
 * Container and cells share that queue: cells push themselves, and Update takes them off and hands
 * the loaded task back through OnLoaded. Disabling the container clears the queue and destroys the
 * cells, except while the app quits.
 */
#include "frame/IconContainer.h"

#include "frame/Help.h"
#include "frame/MixedLayoutGroup.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

using Utils::AssetManagement::DownloadTask;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

namespace Utils {

ObjectPool* ObjectPool::Pool() {
    if (ObjectPool* pool = instance()) return pool;
    auto* holder = platform::GameObject::Create("ObjectPool");
    return holder->AddComponent<ObjectPool>();
}

// A free instance comes back as the component it was released with; pick runs only on a new copy.
platform::Component* ObjectPool::SpawnObject(const std::shared_ptr<platform::GameObject>& prefab,
                                             platform::Component* (*pick)(platform::GameObject*)) {
    if (!prefab) {
        platform::Log::Error("ObjectPool::Spawn prefab is null");
        return nullptr;
    }
    ObjectPool* pool = Pool();
    auto& free = pool->mObjectLookup[prefab.get()];
    // Released instances are reused last in, first out. An entry whose object was destroyed in the
    // meantime reads as null and is dropped, and the search goes on.
    while (!free.empty()) {
        platform::Component* c = free.back().get();
        free.pop_back();
        if (!c) continue;
        platform::Transform& t = *c->transform();
        // Detached first, so that no old parent affects the zero position and rotation set next.
        t.SetParent(nullptr, false);
        t.SetPosition({0, 0, 0});
        t.SetEulerAngles({0, 0, 0});
        c->gameObject()->SetActive(true);
        return c;
    }
    platform::GameObject* copy = platform::Instantiate(prefab.get(), platform::Vector3{0, 0, 0}, platform::Quaternion{});
    platform::Component* c = copy ? pick(copy) : nullptr;
    if (!c) {
        platform::Log::Error("ObjectPool::Spawn template " + prefab->name() + " lacks the component");
        if (copy) platform::DestroyImmediate(copy);
        return nullptr;
    }
    // Release finds the template through this entry. The weak pointer means the pool does not keep
    // the template alive.
    pool->mPrefabLookup[c] = prefab;
    return c;
}

// The lookup goes by component address, so this needs the very component Spawn returned, not
// another one on the same object. If the template is gone, the object stays active and only a
// warning is logged.
void ObjectPool::Release(platform::Component* spawned) {
    if (!spawned) return;
    ObjectPool* pool = Pool();
    auto it = pool->mPrefabLookup.find(spawned);
    auto prefab = it == pool->mPrefabLookup.end() ? nullptr : it->second.lock();
    if (!prefab) {
        platform::Log::Warning("ObjectPool::Release " + spawned->name() + " was not spawned from a live template");
        return;
    }
    spawned->gameObject()->SetActive(false);
    pool->mObjectLookup[prefab.get()].push_back(spawned);
}

void ObjectPool::Register() { platform::TypeRegistry::Register<ObjectPool>("Utils.ObjectPool").Field("permanent", &ObjectPool::permanent); }

}  // namespace Utils

namespace Tavimo::UI {

// ---------------------------------------------------------------- cell

void Icon::Start() {
    if (!rawImage) platform::Log::Error("Raw image is missing!");
    if (!iconDownloadingImage) platform::Log::Error("Thumbnail downloading image is missing!");
}

void Icon::OnDestroy() { UnsubscribeIconDownload(); }

// The download handler captures a raw this, so it must be detached before the cell dies.
void Icon::UnsubscribeIconDownload() {
    if (iconDownloadTask) iconDownloadTask->onDownloadComplete.Unsubscribe(iconDownloadToken_);
    iconDownloadToken_ = 0;
}

void Icon::Setup(const std::string& iconAssetID, platform::ui::ToggleGroup* parent, std::shared_ptr<IconLoadQueue> loadQueue) {
    iconReady = false;
    iconLoadQueue = std::move(loadQueue);
    if (parent) transform()->SetParent(parent->transform(), false);
    if (rawImage) rawImage->color = DOWNLOAD_COLOR;
    if (ManifestAssets::HasLocalAsset(iconAssetID)) Load(iconAssetID);
    else StartCoroutine(StartDownload(iconAssetID, 0));
}

void Icon::Load(const std::string& assetID) {
    if (iconDownloadingImage) iconDownloadingImage->gameObject()->SetActive(false);
    iconAssetID_ = assetID;
    if (iconLoadQueue) iconLoadQueue->push_back(this);
}

void Icon::OnLoaded(LoadTask* sender, bool success) {
    const std::string id = sender ? sender->meta.ID : iconAssetID_;
    if (!success) {
        platform::Log::Error("Load thumbnail failed, asset ID : " + id);
        return;
    }
    iconReady = true;
    if (rawImage) rawImage->SetEnabled(true);
    UpdateIconTexture(sender);
}

// The ID is taken by value because the coroutine can outlive the caller's string.
platform::Task Icon::StartDownload(std::string assetID, float delayInSec) {
    if (delayInSec > 0) co_await platform::WaitSeconds(delayInSec);
    UnsubscribeIconDownload();
    iconDownloadTask = ManifestAssets::DownloadAsset(assetID, 0);
    if (iconDownloadTask) {
        iconDownloadToken_ = iconDownloadTask->onDownloadComplete.Subscribe(
            [this](DownloadTask* sender, bool success) { OnDownloaded(sender, success); });
    } else {
        // With no task to wait for, the cell goes straight to the load queue, where a failing load
        // is logged.
        Load(assetID);
    }
}

void Icon::OnDownloaded(DownloadTask* sender, bool success) {
    UnsubscribeIconDownload();
    iconDownloadTask.reset();
    const std::string id = sender ? sender->meta.ID : iconAssetID_;
    // A failed download on an active cell starts over after 3 seconds. An inactive cell is queued
    // even after a failure, which ends the retries.
    if (success || !gameObject()->activeInHierarchy()) Load(id);
    else StartCoroutine(StartDownload(id, RETRY_DELAY));
}

// ---------------------------------------------------------------- container

void IconContainerBase::Start() {
    if (!togglePrefab) platform::Log::Error("Toggle prefab is missing!");
    else if (!IsCellTemplate(*togglePrefab)) platform::Log::Error("Toggle prefab " + togglePrefab->name() + " has no cell of the grid's type");
    toggleGroup = GetComponent<platform::ui::ToggleGroup>();
    if (!toggleGroup) platform::Log::Error("ToggleGroup is missing!");
}

void IconContainerBase::OnDisable() {
    if (!quittingFlag()) DestroyIcons();
}

// With a destroyed cell, A and B queued, this frame drops the first and loads A; B waits for the
// next frame. A failed load also uses up the frame's turn and is not queued again.
void IconContainerBase::Update() {
    while (!iconLoadQueue->empty()) {
        Icon* cell = iconLoadQueue->front().get();
        iconLoadQueue->pop_front();
        if (!cell) continue;  // destroyed while queued: costs no load
        const std::string id = cell->iconAssetID();
        std::shared_ptr<LoadTask> task = ManifestAssets::LoadThumbnail(id);
        if (task && task->success) cell->OnLoaded(task.get(), true);
        else if (task) platform::Log::Error("Load asset failed, asset ID : " + id);
        else platform::Log::Error("Create load task failed, asset ID : " + id);
        break;
    }
}

void IconContainerBase::CreateIcons() { StartCoroutine(CreateIconsWithDelay()); }

void IconContainerBase::DestroyIcons() {
    // Cleared, not replaced, since the cells hold the same queue object.
    iconLoadQueue->clear();
    for (auto& g : createdGameObjects)
        if (g) platform::Destroy(g.get());
    createdGameObjects.clear();
    ManifestAssets::UnloadThumbnails();
}

platform::Task IconContainerBase::CreateIconsWithDelay() {
    // OnEnable leads here, but toggleGroup is filled in Start; the wait gives Start time to run
    // before the group is read.
    co_await platform::WaitFrame();
    const std::vector<std::string> ids = ManifestAssets::GetThumbnailIDs(thumbnailType());
    if (toggleGroup) {
        for (const auto& id : ids) {
            auto prefab = GetIconPrefab(id);
            if (!prefab) {
                platform::Log::Error("Icon prefab is missing during creation");
                continue;
            }
            Icon* cell = Utils::ObjectPool::Spawn<Icon>(prefab);
            if (!cell) continue;
            cell->Setup(id, toggleGroup.get(), iconLoadQueue);
            createdGameObjects.push_back(cell->gameObject());
        }
    } else if (!ids.empty()) {
        platform::Log::Error("ToggleGroup is missing!");
    }
    // Laid out once, after Setup has put the new cells under the group.
    if (auto* layout = GetComponent<MixedLayoutGroup>()) layout->UpdateLayout();
}

// rfind from position 0 can match only at the start: "ui/thumbnail_label/a" gets the label
// template, "x/ui/thumbnail_label/a" the toggle one.
std::shared_ptr<platform::GameObject> IconContainerBase::GetIconPrefab(const std::string& iconAssetID) const {
    return iconAssetID.rfind(LABEL_PREFIX, 0) == 0 ? labelPrefab : togglePrefab;
}

void IconContainerBase::RecreateIcons() {
    DestroyIcons();
    CreateIcons();
}

void RegisterIconTypes() {
    using platform::TypeRegistry;
    Utils::ObjectPool::Register();
    TypeRegistry::Register<Icon>("Tavimo.UI.Icon")
        .Field("rawImage", &Icon::rawImage)
        .Field("iconDownloadingImage", &Icon::iconDownloadingImage);
    TypeRegistry::Register<IconContainerBase>("Tavimo.UI.IconContainer")
        .Field("togglePrefab", &IconContainerBase::togglePrefab)
        .Field("labelPrefab", &IconContainerBase::labelPrefab)
        .Method("RecreateIcons", &IconContainerBase::RecreateIcons);
}

}  // namespace Tavimo::UI

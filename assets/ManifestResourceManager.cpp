/*
 * Passes load requests by asset ID to the AssetLoader and keeps the state around them: the IDs
 * being loaded and the extra data merged from manifests. The loader is looked up on each call, so
 * it may come and go with the scene. GetGifScenarios depends on UpdateManifestExtra, which
 * replaces the data it reads, and on the sex in the shared CharacterProfile. Cleanup drops the
 * load state but leaves the extra data and default profiles in place.
 */
#include "assets/ManifestResourceManager.h"

#include <algorithm>

#include "assets/AssetLoader.h"
#include "avatar/CharacterProfile.h"

namespace Tavimo::Resources {

using Utils::AssetManagement::AssetLoader;

std::shared_ptr<ResourceManager::LoadTask> ResourceManager::LoadAsset(const std::string& assetID) {
    AssetLoader* loader = AssetLoader::instance();
    return loader ? loader->LoadAsset(assetID) : nullptr;
}

bool ResourceManager::HasLocalAsset(const std::string& assetID) {
    AssetLoader* loader = AssetLoader::instance();
    return loader && loader->localAssets.contains(assetID);
}

std::shared_ptr<ResourceManager::LoadTask> ResourceManager::LoadAssetAsnyc(const std::string& assetID) {
    AssetLoader* loader = AssetLoader::instance();
    if (!loader) return nullptr;
    platform::Ref<ResourceManager> self(this);
    auto task = loader->CreateTask(assetID, [self](LoadTask* sender, bool success) {
        if (ResourceManager* me = self.get()) me->OnAssetLoaded(sender, success);
    });
    if (!task) return nullptr;
    // The ID is listed before the load starts: if the loader finished inside StartLoadAsset,
    // OnAssetLoaded would otherwise find nothing to remove and the ID would stay listed.
    mLoadingTasks.push_back(assetID);
    loader->StartLoadAsset(task);
    return task;
}

void ResourceManager::OnAssetLoaded(LoadTask* sender, bool) {
    if (!sender) return;
    // The success flag is ignored, so a failed load leaves the list too. Only the first match
    // goes, one entry per finished load: with a, b, a listed, the end of one load of a leaves b,
    // a.
    auto it = std::find(mLoadingTasks.begin(), mLoadingTasks.end(), sender->ID());
    if (it != mLoadingTasks.end()) mLoadingTasks.erase(it);
}

std::shared_ptr<ResourceManager::LoadTask> ResourceManager::LoadThumbnail(const std::string& assetID) {
    if (std::find(mLoadingTasks.begin(), mLoadingTasks.end(), assetID) == mLoadingTasks.end())
        mLoadingTasks.push_back(assetID);
    return LoadAsset(assetID);
}

std::string ResourceManager::GetAssetID(const std::string& thumbnailID) {
    // Cuts by length without comparing the text, so the caller must pass an ID that carries the
    // prefix: "thumbnails/assets/x" gives "assets/x". Anything shorter than the prefix gives an
    // empty string.
    return thumbnailID.size() >= THUMBNAIL_PREFIX.size() ? thumbnailID.substr(THUMBNAIL_PREFIX.size()) : "";
}

// Joins the folder of the makeup ID with the last part of the shape ID: "eyes/shape_2" and
// "makeup/m_5" give "makeup/shape_2". A makeup ID without a slash has no folder, so "shape_2"
// alone comes back.
std::string ResourceManager::CombineSubAssetID(const std::string& eyeShapeID, const std::string& eyeMakeupID) {
    const std::size_t shapeSlash = eyeShapeID.rfind('/');
    const std::string shapeLast = shapeSlash == std::string::npos ? eyeShapeID : eyeShapeID.substr(shapeSlash + 1);
    const std::size_t makeupSlash = eyeMakeupID.rfind('/');
    if (makeupSlash == std::string::npos) return shapeLast;
    return eyeMakeupID.substr(0, makeupSlash + 1) + shapeLast;
}

std::vector<std::string> ResourceManager::GetGifScenarios() {
    const std::string prefix = ROOT_DIR + ToString(CharacterProfile::instance().sex) + "/" + "gif";
    std::vector<std::string> ids;
    // rfind from position 0 tests only the start of the ID, and matches keep the manifest's order.
    for (const auto& id : assetManifestExtra.assetOrder)
        if (id.rfind(prefix, 0) == 0) ids.push_back(id);
    return ids;
}

std::string ResourceManager::UpdateManifestExtra(const std::string& oldExtraInfo, const std::string& newExtraInfo) {
    const std::string merged = AssetManifestExtraData::UpdateManifestExtra(oldExtraInfo, newExtraInfo);
    // Parsed from the same merged text that is returned, so the caller's copy and the member
    // agree.
    assetManifestExtra = AssetManifestExtraData::FromJsonText(merged);
    return merged;
}

std::string ResourceManager::DefaultProfileJson(Sex sex) const {
    // A negative value would turn into a huge index here and be caught by the size check.
    const auto index = static_cast<std::size_t>(sex);
    if (index >= defaultProfiles.size() || !defaultProfiles[index]) return "";
    return defaultProfiles[index]->text;
}

void ResourceManager::Cleanup() {
    // Runs before anything is cleared, so listeners can still see the tasks and lists.
    preCleanup.Invoke();
    mPreviousGIFLoadTask.reset();
    mLoadedThumbnails.clear();
    mLoadingTasks.clear();
}

void ResourceManager::OnLogout() { CharacterProfile::Reset(); }

void ResourceManager::Register() {
    platform::TypeRegistry::Register<ResourceManager>("Tavimo.Resources.ResourceManager")
        .Field("permanent", &ResourceManager::permanent)
        .Field("defaultProfiles", &ResourceManager::defaultProfiles)
        .Field("preCleanup", &ResourceManager::preCleanup)
        .Method("Cleanup", &ResourceManager::Cleanup)
        .Method("OnLogout", &ResourceManager::OnLogout);
}

}  // namespace Tavimo::Resources

/*
 * Opens asset packs, either at once or in a coroutine, and shares them through a static map. Both
 * ways reduce the path to a key, look it up with GetAssetBundleFromCache and store a newly opened
 * pack with AddAssetBundle. Coroutines for the same key queue on _loadingAssetBundles, but the
 * synchronous way does not consult that list, so the coroutine looks in the map again once its
 * open is done.
 */
#include "assets/ResourceManager.h"

#include <algorithm>
#include <stdexcept>

#include "frame/Path.h"
#include "platform/TypeRegistry.h"

namespace QFrame {

using platform::AssetPack;

void ResourceManager::Awake() {
    MonoSingleton<ResourceManager>::Awake();
    Initialize();
}

void ResourceManager::Initialize() { _isInit = true; }

// The flag is static and stays set when the manager component goes away; ResetForTests is what
// clears it.
void ResourceManager::RequireInit() {
    if (!_isInit) throw std::logic_error("ResourceManager not Initialize");
}

// For example, "a/hair.pack" and "b/hair.pack" both give "hair.pack", so while the first is open,
// a load of the second returns the first.
std::string ResourceManager::KeyOf(const std::string& abName) { return Path::GetFileName(abName, true); }

void ResourceManager::AddAssetBundle(const std::string& key, std::shared_ptr<AssetPack> pack) {
    // emplace leaves an existing key alone even if its pack is empty. The loaders therefore look
    // the key up first, which erases a dead entry and makes room for the new pack.
    _assetBundleCache.emplace(key, std::move(pack));  // the first entry wins
}

std::shared_ptr<AssetPack> ResourceManager::GetAssetBundleFromCache(const std::string& key) {
    auto it = _assetBundleCache.find(key);
    if (it == _assetBundleCache.end()) return nullptr;
    // An entry without an open pack: the open failed, or the pack was unloaded elsewhere since.
    if (!it->second || !it->second->loaded()) {
        _assetBundleCache.erase(it);
        return nullptr;
    }
    return it->second;
}

// Counts dead entries too: after a failed synchronous open this gives true, until
// GetAssetBundleFromCache returns null for the key and erases it.
bool ResourceManager::HasAssetBundle(const std::string& key) const { return _assetBundleCache.count(key) > 0; }

void ResourceManager::RemoveAssetBundle(const std::string& key) { _assetBundleCache.erase(key); }

std::shared_ptr<AssetPack> ResourceManager::LoadAssetBundleImpl(const std::string& abName, bool) {
    const std::string key = KeyOf(abName);
    if (auto hit = GetAssetBundleFromCache(key)) return hit;
    std::shared_ptr<AssetPack> pack;
    // An exception from the open ends here as a null pack, so callers need only test the pointer.
    try {
        pack = AssetPack::OpenFile(abName);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("ResourceManager::LoadAssetBundleImpl Load AssetBundle error => ") + e.what());
        pack = nullptr;
    }
    AddAssetBundle(key, pack);  // also when empty: the next lookup drops it and tries again
    return pack;
}

platform::Task ResourceManager::LoadAssetBundleAsyncImpl(std::string abName,
                                                         std::function<void(std::shared_ptr<AssetPack>)> callback,
                                                         bool isFirstCall) {
    const std::string key = KeyOf(abName);
    // Tasks for one key poll this once a frame. No co_await stands between the last test and the
    // push_back below, so a second task cannot list the key in between. A task that waited
    // normally finds the pack in the map; if the first open failed, it tries its own.
    auto loading = [key] {
        return std::find(_loadingAssetBundles.begin(), _loadingAssetBundles.end(), key) != _loadingAssetBundles.end();
    };
    while (loading()) co_await platform::WaitFrame();
    std::shared_ptr<AssetPack> pack = GetAssetBundleFromCache(key);
    if (!pack) {
        _loadingAssetBundles.push_back(key);
        auto op = AssetPack::OpenFileAsync(abName);
        // The key is taken off the list even when this task dies while waiting.
        struct Unlist {
            std::string key;
            ~Unlist() {
                // The search allows for a list emptied in the meantime, as ResetForTests does.
                auto it = std::find(_loadingAssetBundles.begin(), _loadingAssetBundles.end(), key);
                if (it != _loadingAssetBundles.end()) _loadingAssetBundles.erase(it);
            }
        } unlist{key};
        platform::WaitUntil opened([op] { return op->isDone; });
        co_await opened;
        // The callback is not called here and no entry is stored. LoadAssetAsyncImpl sees that its
        // pointer is still empty and answers null itself.
        if (!op->pack) {
            platform::Log::Error("ResourceManager::LoadAssetBundleImpl load error => " + abName);
            co_return;
        }
        pack = op->pack;
        // The lookup also erases an empty entry left by a synchronous open that failed during the
        // wait. Comparing with pack matters: if both opens gave the same object, unloading it
        // would close the pack about to be returned.
        if (auto earlier = GetAssetBundleFromCache(key); earlier && earlier != pack) {
            // A synchronous open of the same name got there first: keep one pack per name.
            pack->Unload(false);
            pack = earlier;
        } else {
            AddAssetBundle(key, pack);
        }
    }
    // By now unlist has gone out of scope, so a callback that loads the same pack does not wait on
    // this task's key.
    if (isFirstCall && callback) callback(pack);
}

void ResourceManager::UnloadAsset(const std::shared_ptr<platform::Asset>& asset) { platform::UnloadAsset(asset); }

void ResourceManager::UnLoadAssetBundle(const std::string& abName, bool unLoadAsset) {
    const std::string key = KeyOf(abName);
    if (auto pack = GetAssetBundleFromCache(key)) {
        pack->Unload(unLoadAsset);
        RemoveAssetBundle(key);
    }
}

void ResourceManager::ClearCache(bool unLoadAll) {
    for (auto& [key, pack] : _assetBundleCache)
        if (pack && pack->loaded()) pack->Unload(unLoadAll);
    _assetBundleCache.clear();
    AssetPack::UnloadAll(unLoadAll);
}

// Drops the references to the packs without calling Unload on them.
void ResourceManager::ResetForTests() {
    _isInit = false;
    _assetBundleCache.clear();
    _loadingAssetBundles.clear();
    sInstance.reset();
}

void ResourceManager::Register() {
    platform::TypeRegistry::Register<ResourceManager>("QFrame.ResourceManager")
        .Field("permanent", &ResourceManager::permanent);
}

}  // namespace QFrame

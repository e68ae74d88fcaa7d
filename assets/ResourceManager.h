#pragma once
// The live cache of open asset packs. One component per app; its state is class-wide, so it outlives the
// component. Packs are keyed by the file name (with extension) of the path that opened them: two paths with
// the same file name share one entry, the first opened wins until the cache is cleared.
//
// Loads throw std::logic_error("ResourceManager not Initialize") before the first manager was created.
// A failed open leaves an empty entry that the next lookup drops, so the open is tried again.
// Asynchronous loads run as tasks on the manager; tasks that open the same pack take turns, and the callback
// always comes (none for a pack that cannot be opened, a missing asset or an asset of another type).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/Singletons.h"
#include "platform/Task.h"
#include "platform/assets/Pack.h"

namespace QFrame {

class ResourceManager : public Utils::MonoSingleton<ResourceManager> {
public:
    void Awake() override;
    void Initialize();

    // T: platform::GameObject (an object template), or an asset type (Texture2D, Material, AnimationClip,
    // TextAsset, JsonAsset, AudioClip, ModelAsset, or platform::Asset for any).
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& abName, const std::string& assetName);
    template <class T>
    void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                        std::function<void(std::shared_ptr<T>)> callback);

    // Frees one loaded asset now.
    void UnloadAsset(const std::shared_ptr<platform::Asset>& asset);
    void UnLoadAssetBundle(const std::string& abName, bool unLoadAsset);
    // Unloads every cached pack (with its assets when `unLoadAll`), empties the cache, then unloads every
    // pack still open anywhere with the same flag. Packs being opened by a task are not waited for.
    void Clear(bool unLoadAll) { ClearCache(unLoadAll); }
    // The same without a manager instance (the state is class-wide).
    static void ClearCache(bool unLoadAll);

    void AddAssetBundle(const std::string& key, std::shared_ptr<platform::AssetPack> pack);
    std::shared_ptr<platform::AssetPack> GetAssetBundleFromCache(const std::string& key);
    bool HasAssetBundle(const std::string& key) const;
    void RemoveAssetBundle(const std::string& key);

    std::shared_ptr<platform::AssetPack> LoadAssetBundleImpl(const std::string& abName, bool isFirstCall);
    platform::Task LoadAssetBundleAsyncImpl(std::string abName,
                                            std::function<void(std::shared_ptr<platform::AssetPack>)> callback,
                                            bool isFirstCall);

    static bool isInit() { return _isInit; }
    static size_t CacheSize() { return _assetBundleCache.size(); }
    static const std::vector<std::string>& LoadingKeys() { return _loadingAssetBundles; }
    // Tests: back to the state before any manager was created.
    static void ResetForTests();
    static void Register();

private:
    template <class T>
    static std::shared_ptr<T> Typed(platform::AssetPack& pack, const std::string& assetName);
    template <class T>
    static std::shared_ptr<T> Convert(const std::shared_ptr<platform::Asset>& asset);
    template <class T>
    platform::Task LoadAssetAsyncImpl(std::string abName, std::string assetName,
                                      std::function<void(std::shared_ptr<T>)> callback);
    static void RequireInit();
    static std::string KeyOf(const std::string& abName);

    static inline bool _isInit = false;
    static inline std::map<std::string, std::shared_ptr<platform::AssetPack>> _assetBundleCache;
    static inline std::vector<std::string> _loadingAssetBundles;
};

// ---- templates

template <class T>
std::shared_ptr<T> ResourceManager::Convert(const std::shared_ptr<platform::Asset>& asset) {
    if constexpr (std::is_same_v<T, platform::GameObject>) {
        auto model = std::dynamic_pointer_cast<platform::ModelAsset>(asset);
        return model ? model->Template() : nullptr;
    } else {
        return std::dynamic_pointer_cast<T>(asset);
    }
}

template <class T>
std::shared_ptr<T> ResourceManager::Typed(platform::AssetPack& pack, const std::string& assetName) {
    return Convert<T>(pack.LoadAsset(assetName));
}

template <class T>
std::shared_ptr<T> ResourceManager::LoadAsset(const std::string& abName, const std::string& assetName) {
    RequireInit();
    if (abName.empty()) {
        platform::Log::Info("ResourceManager::LoadAsset abName is empty");
        return nullptr;
    }
    if (assetName.empty()) {
        platform::Log::Info("ResourceManager::LoadAsset assetName is empty");
        return nullptr;
    }
    auto pack = LoadAssetBundleImpl(abName, true);
    if (!pack) {
        platform::Log::Error("ResourceManager::LoadAssetImpl Load AssetBundle error => " + abName);
        return nullptr;
    }
    return Typed<T>(*pack, assetName);
}

template <class T>
void ResourceManager::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                                     std::function<void(std::shared_ptr<T>)> callback) {
    RequireInit();
    StartCoroutine(LoadAssetAsyncImpl<T>(abName, assetName, std::move(callback)));
}

template <class T>
platform::Task ResourceManager::LoadAssetAsyncImpl(std::string abName, std::string assetName,
                                                   std::function<void(std::shared_ptr<T>)> callback) {
    // Awaited objects are named locals: g++ 12 can destroy a temporary with a destructor twice when it
    // sits inside a co_await expression.
    auto delivered = std::make_shared<std::shared_ptr<platform::AssetPack>>();
    std::function<void(std::shared_ptr<platform::AssetPack>)> store = [delivered](std::shared_ptr<platform::AssetPack> p) {
        *delivered = std::move(p);
    };
    platform::Task open = LoadAssetBundleAsyncImpl(abName, store, true);
    co_await open;
    if (!*delivered) {
        if (callback) callback(nullptr);
        co_return;
    }
    auto op = (*delivered)->LoadAssetAsync(assetName);
    platform::WaitUntil loaded([op] { return op->isDone; });
    co_await loaded;
    // Another type than asked for answers none, like a missing asset.
    std::shared_ptr<T> result = Convert<T>(op->asset);
    if (callback) callback(result);
}

}  // namespace QFrame

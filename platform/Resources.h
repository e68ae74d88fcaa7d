#pragma once
// Built-in resources: assets shipped with the app under <installDataPath>/resources, loaded by path
// without extension ("Prefabs/LogViewer"). Object templates are JSON scene data (<path>.json); the asset
// layer registers loaders for other kinds. Loaded templates are cached for the run.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Object.h"

namespace platform {

class Resources {
public:
    // The object template at `path`, or null (logged) when there is none.
    static std::shared_ptr<GameObject> LoadTemplate(const std::string& path);
    // Full file path of a resource with one of the extensions, or "" when none exists.
    static std::string FindFile(const std::string& path, const std::vector<std::string>& extensions);

    // A loader for another asset type: tries to load `path` (without extension); null when it is not there.
    using Loader = std::function<std::shared_ptr<void>(const std::string& path)>;
    static void RegisterLoader(std::type_index type, Loader loader);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        if constexpr (std::is_same_v<T, GameObject>) return LoadTemplate(path);
        else return std::static_pointer_cast<T>(LoadOfType(std::type_index(typeid(T)), path));
    }
    static std::shared_ptr<void> LoadOfType(std::type_index type, const std::string& path);

    static void ClearCache();

    // Frees every cached resource that nothing outside the caches holds any more (assets are destroyed; a
    // later load reads them again); what a scene object, a material or any other holder still references
    // stays. Returns how many were freed.
    static int UnloadUnusedAssets();
    // A cache of loaded resources joins UnloadUnusedAssets: `sweep` frees its unused entries and returns how
    // many it freed. Sweeps run until none frees anything, so an asset held only by a freed one goes too.
    static void AddUnusedSweep(std::function<int()> sweep);
};

}  // namespace platform

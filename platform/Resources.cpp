/*
 * Turns resource paths into objects through one function-local state: a template cache, a table of
 * loaders by type and a list of sweeps. A template request goes to the cache, then to a JSON file,
 * then to a loader registered for GameObject. Other types go straight to their loader and are not
 * cached here.
 */
#include "platform/Resources.h"

#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/SceneData.h"

namespace platform {
namespace {

struct State {
    std::map<std::string, std::shared_ptr<GameObject>> templates;
    std::unordered_map<std::type_index, Resources::Loader> loaders;
    std::vector<std::function<int()>> sweeps;
};
State& S() {
    static State s;
    return s;
}

}  // namespace

std::string Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
    std::filesystem::path base = std::filesystem::path(App::installDataPath()) / "resources" / path;
    std::error_code ec;
    for (auto& ext : extensions) {
        auto p = base;
        // Appends plain text to the last path element, with no separator: "Prefabs/LogViewer"
        // becomes "Prefabs/LogViewer.json".
        p += ext;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

std::shared_ptr<GameObject> Resources::LoadTemplate(const std::string& path) {
    auto& s = S();
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second;
    std::string file = FindFile(path, {".json"});
    std::shared_ptr<GameObject> t;
    // The GameObject loader is tried only when no JSON file exists; a file that fails to parse or
    // build does not fall back to it. Failures are not cached, so the next request tries again.
    if (!file.empty()) {
        if (auto data = SceneData::ReadFile(file)) t = SceneData::BuildTemplate(*data, path);
    } else if (auto it = s.loaders.find(std::type_index(typeid(GameObject))); it != s.loaders.end()) {
        t = std::static_pointer_cast<GameObject>(it->second(path));
    }
    if (!t) {
        Log::Error("Resources: no object template at '" + path + "'");
        return nullptr;
    }
    s.templates[path] = t;
    return t;
}

void Resources::RegisterLoader(std::type_index type, Loader loader) { S().loaders[type] = std::move(loader); }

std::shared_ptr<void> Resources::LoadOfType(std::type_index type, const std::string& path) {
    if (type == std::type_index(typeid(GameObject))) return LoadTemplate(path);
    auto& s = S();
    auto it = s.loaders.find(type);
    if (it == s.loaders.end()) {
        Log::Error("Resources: no loader for the type of '" + path + "'");
        return nullptr;
    }
    auto v = it->second(path);
    if (!v) Log::Error("Resources: nothing at '" + path + "'");
    return v;
}

// Drops only the cache's own references. Templates held elsewhere live on, and a later load builds
// a separate copy.
void Resources::ClearCache() { S().templates.clear(); }

void Resources::AddUnusedSweep(std::function<int()> sweep) { S().sweeps.push_back(std::move(sweep)); }

int Resources::UnloadUnusedAssets() {
    auto& s = S();
    int total = 0;
    // Starts at 1 to force a first pass, then repeats until a pass frees nothing. If a sweep
    // releases an asset that held the last outside reference to a template, the next pass finds
    // that template's count down to 1, the cache's own, and erases it.
    for (int freed = 1; freed > 0;) {
        freed = 0;
        for (auto it = s.templates.begin(); it != s.templates.end();) {
            if (it->second.use_count() == 1) {
                it = s.templates.erase(it);
                ++freed;
            } else {
                ++it;
            }
        }
        for (auto& sweep : s.sweeps) freed += sweep();
        total += freed;
    }
    return total;
}

}  // namespace platform

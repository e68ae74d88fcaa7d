/*
 * Holds the process-wide table of shaders by name, guarded by one mutex that each public function
 * takes. Lookups hand out shared pointers to const shaders, so a shader that is replaced or
 * cleared stays alive for whoever still holds it.
 */
#include "platform/assets/Shader.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/Log.h"

namespace platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Shader>> shaders;
    std::set<std::string> warned;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

void ShaderRegistry::Register(Shader shader) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The name is copied first because the move on the next line empties the shader it comes from.
    std::string name = shader.name;
    r.shaders[name] = std::make_shared<const Shader>(std::move(shader));
    r.warned.erase(name);
}

std::shared_ptr<const Shader> ShaderRegistry::Find(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.shaders.find(name);
    return it == r.shaders.end() ? nullptr : it->second;
}

std::shared_ptr<const Shader> ShaderRegistry::FindOrWarn(const std::string& name) {
    auto& r = registry();
    bool warn = false;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.shaders.find(name);
        if (it != r.shaders.end()) return it->second;
        // insert reports true for the first miss of a name, so of several threads missing it at
        // once a single one warns.
        warn = r.warned.insert(name).second;
    }
    // Logged after the lock is released: the mutex is not recursive, so a log handler that used
    // the registry would otherwise deadlock.
    if (warn) Log::Warning("Shader not found: \"" + name + "\"; the material keeps its properties");
    return nullptr;
}

std::vector<std::string> ShaderRegistry::Names() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, _] : r.shaders) names.push_back(name);
    return names;
}

void ShaderRegistry::Clear() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.shaders.clear();
    r.warned.clear();
}

}  // namespace platform

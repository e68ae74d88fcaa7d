/*
 * Maps scene names to data files and swaps the active scene for one built from such a file.
 * LoadScene does the whole swap in one call; LoadSceneAsync only notes a request, which
 * ProcessPendingLoad hands to LoadScene some frames later. The name table, the one pending request
 * and the loaded event share a static State, while the scenes themselves sit in the engine state.
 */
#include "platform/SceneManager.h"

#include <map>

#include "platform/EngineState.h"
#include "platform/Log.h"
#include "platform/SceneData.h"

namespace platform {
namespace {

struct Pending {
    std::string name;
    int requestedFrame = 0;
    std::shared_ptr<AsyncOperation> op;
};

struct State {
    std::map<std::string, std::string> scenes;  // name -> data file
    std::optional<Pending> pending;
    Event<Scene*, LoadSceneMode> loaded;
};
State& S() {
    static State s;
    return s;
}

}  // namespace

void SceneManager::RegisterScene(const std::string& name, const std::string& dataFile) { S().scenes[name] = dataFile; }

bool SceneManager::HasScene(const std::string& name) { return S().scenes.count(name) > 0; }

std::vector<std::string> SceneManager::SceneNames() {
    std::vector<std::string> out;
    for (auto& [n, f] : S().scenes) out.push_back(n);
    return out;
}

bool SceneManager::LoadScene(const std::string& name) {
    auto it = S().scenes.find(name);
    if (it == S().scenes.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return false;
    }
    // Read before anything is destroyed: if this fails, the current scene stays as it was.
    auto data = SceneData::ReadFile(it->second);
    if (!data) return false;
    auto& e = E();
    if (!e.booted) Engine::Boot();
    // The old scene goes first; permanent objects stay.
    if (e.activeScene) {
        auto roots = e.activeScene->roots();
        for (auto& r : roots) DestroyImmediate(r.get());
    }
    // Must be in place before Instantiate, which builds into the active scene.
    e.activeScene = std::make_unique<Scene>(name);
    SceneData::Instantiate(*data, nullptr, name);
    S().loaded.Invoke(e.activeScene.get(), LoadSceneMode::Single);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    S().pending = Pending{name, E().frameCount, op};
    return op;
}

void SceneManager::ProcessPendingLoad() {
    auto& s = S();
    // A request made in frame 10 is served by the first call in frame 12 or later.
    if (!s.pending || E().frameCount < s.pending->requestedFrame + kAsyncLoadFrames) return;
    // Taken out before the load, so a new request made by code the load runs is kept rather than
    // wiped.
    Pending p = std::move(*s.pending);
    s.pending.reset();
    LoadScene(p.name);
    p.op->progress = 1;
    p.op->isDone = true;
    p.op->completed.Invoke();
}

Scene* SceneManager::GetActiveScene() { return E().activeScene.get(); }
Scene* SceneManager::GetPermanentScene() { return E().permanentScene.get(); }
Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() { return S().loaded; }

// Registered scene names are kept.
void SceneManager::Reset() {
    S().pending.reset();
    S().loaded.Clear();
}

}  // namespace platform

#pragma once
// Scenes by name. Scene data (JSON, see SceneData.h) is registered under a scene name; loading replaces the
// active scene (objects made permanent with DontDestroyOnLoad stay). An asynchronous load finishes a few
// frames after it was asked for; the scene-loaded notice is raised for every load, the first one included.
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Object.h"

namespace platform {

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    bool isDone = false;
    float progress = 0;
    Event<> completed;
};

class SceneManager {
public:
    static constexpr int kAsyncLoadFrames = 2;  // frames between the request and the loaded scene

    static void RegisterScene(const std::string& name, const std::string& dataFile);
    static bool HasScene(const std::string& name);
    static std::vector<std::string> SceneNames();

    // Loads at once. Returns false (and logs) for an unknown name or unreadable data.
    static bool LoadScene(const std::string& name);
    // Starts a load that finishes kAsyncLoadFrames frames later. Null (logged) for an unknown name.
    // A newer request replaces a pending one.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene* GetActiveScene();
    static Scene* GetPermanentScene();

    // Raised after a scene has loaded, with the scene and the mode.
    static Event<Scene*, LoadSceneMode>& sceneLoaded();

    // Frame loop step 2 (the engine calls it).
    static void ProcessPendingLoad();
    static void Reset();
};

}  // namespace platform

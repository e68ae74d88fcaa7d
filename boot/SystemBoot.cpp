/*
 * Brings the whole system up in a fixed order: engine, component types, scene names, first scene.
 * The types and names are registered before "Home" is loaded, since loading looks the scene up by
 * its name and builds objects from the registered types. RegisterAll does the registration alone,
 * for a caller that handles the engine and the first scene itself.
 */
#include "boot/SystemBoot.h"

#include <filesystem>

#include "ar/ArBoot.h"
#include "assets/AssetsBoot.h"
#include "assets/NetworkService.h"
#include "avatar/AvatarBoot.h"
#include "editor/SetupBoot.h"
#include "editor/ThumbnailToggle.h"
#include "frame/ActivityComponents.h"
#include "frame/Home.h"
#include "media/MediaBoot.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

namespace SystemBoot {

namespace {

void RegisterTypes() {
    Home::Register();
    SceneLoader::Register();
    HideSelf::Register();
    HelperLayer::Register();
    HelperLayer::InstallServices();
    AssetsBoot::Register();
    MediaBoot::Register();
    ArBoot::Register();
    // The frame's network step delivers the HTTP client's results; the API client takes the host's root.
    platform::HttpClient::InstallFrameHook();
    Tavimo::NetWork::NetworkService::Install();
    AvatarBoot::Register();
    EditorCells::Register();
    SetupBoot::Register();
}

void RegisterScenes() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(platform::App::installDataPath()) / "scenes";
    if (!fs::is_directory(folder, ec)) {
#ifdef TAVIMO_DATA_DIR
        // Changes the install folder for the whole application, so later lookups through
        // installDataPath() use the build's data too, not just the scenes.
        platform::App::SetInstallDataPath(TAVIMO_DATA_DIR);
        folder = fs::path(TAVIMO_DATA_DIR) / "scenes";
#endif
    }
    for (const auto& name : Home::SceneNames()) platform::SceneManager::RegisterScene(name, (folder / (name + ".json")).string());
}

}  // namespace

void RegisterAll() {
    RegisterTypes();
    RegisterScenes();
}

bool Start(const platform::EngineConfig& config) {
    // An engine that is already running is kept as it is, and config is then ignored.
    if (!platform::Engine::booted()) platform::Engine::Boot(config);
    RegisterAll();
    if (!platform::SceneManager::LoadScene(Home::SCENE_HOME)) {
        platform::Log::Error("SystemBoot: the first scene \"Home\" could not be loaded");
        return false;
    }
    return true;
}

}  // namespace SystemBoot

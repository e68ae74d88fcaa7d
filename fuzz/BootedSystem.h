#pragma once
// The whole system booted once per fuzz process, the way the desktop host boots it: the desktop host's
// plug-in (compiled into the target, found through the executable's own symbols) with its folders in a
// scratch tree, a scripted HTTP transport under the API client (a URL answers what the target sets),
// settings in the scratch tree, and "Home" loaded. Install data comes
// from TAVIMO_FUZZ_DATA (the main build's data folder, with the generated content) when set, else from this
// tree's data folder (scenes and built-in resources only).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "boot/SystemBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "frame/HomeNative.h"
#include "host/plugin/TavimoHostControl.h"
#include "platform/NativePlugin.h"

namespace fuzzsys {

namespace fs = std::filesystem;

struct System {
    fs::path root;
    std::shared_ptr<platform::FakeHttpTransport> http = std::make_shared<platform::FakeHttpTransport>();
    static constexpr const char* kApiRoot = "http://api.fuzz/";
};

inline System& Booted() {
    static System* system = [] {
        auto* s = new System;
        s->root = fs::temp_directory_path() / ("tavimo_fuzz_system_" + std::to_string(::getpid()));
        fs::remove_all(s->root);
        fs::create_directories(s->root / "data");
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        const std::string hostConfig = std::string(R"({"root":")") + s->root.string() + R"(","rootUrl":")" +
                                   System::kApiRoot + R"(","featureBundleFolder":"bundle","userInfoFolder":"user"})";
        if (tavimo_host_configure(hostConfig.c_str()) != 1) std::abort();
        platform::NativePlugin::SetResolver([](const char* name) { return dlsym(RTLD_DEFAULT, name); });
        HomeNative::ForgetEntryPoints();
        platform::App::SetPersistentDataPath((s->root / "data").string());
        const char* data = std::getenv("TAVIMO_FUZZ_DATA");
        platform::App::SetInstallDataPath(data && *data ? data : TAVIMO_DATA_DIR);
        Tavimo::Resources::CharacterProfile::assetPath = [s] { return (s->root / "data").string() + "/"; };
        platform::EngineConfig config;
        config.fixedDeltaTime = 1.0 / 30.0;
        config.settingsFile = (s->root / "data" / "settings.db").string();
        platform::Engine::Boot(config);
        Tavimo::NetWork::NetworkService::blockingWait = [](int) {};
        platform::HttpClient::SetTransport(s->http);
        platform::App::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        if (!SystemBoot::Start(config)) std::abort();
        platform::Engine::StepFrames(10);
        return s;
    }();
    return *system;
}

// Makes `name` the active scene (no-op when it is); aborts when it cannot be loaded.
inline void EnsureScene(const std::string& name) {
    platform::Scene* active = platform::SceneManager::GetActiveScene();
    if (active && active->name() == name) return;
    if (!platform::SceneManager::LoadScene(name)) std::abort();
    platform::Engine::StepFrames(4);
}

// Drops what the host recorded, so that a long run does not grow.
inline void ForgetHostCalls() { tavimo_host_clear_calls(); }

}  // namespace fuzzsys

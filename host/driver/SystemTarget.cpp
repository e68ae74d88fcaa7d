#include "host/driver/SystemTarget.h"

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"

namespace driver {
namespace {
namespace fs = std::filesystem;

// The system's boot: scenes from the install data folder, then the first scene, "Home".
void BootSystem() {
    const fs::path scenes = fs::path(platform::App::installDataPath()) / "scenes";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(scenes, ec)) {
        if (entry.path().extension() == ".json")
            platform::SceneManager::RegisterScene(entry.path().stem().string(), entry.path().string());
    }
    if (!platform::SceneManager::HasScene("Home"))
        throw std::runtime_error("no scene \"Home\" in " + scenes.string());
    if (!platform::SceneManager::LoadScene("Home")) throw std::runtime_error("the scene \"Home\" did not load");
}

}  // namespace

SystemTarget::SystemTarget(double fps, bool realTime) : fps_(fps), realTime_(realTime) {}

SystemTarget::~SystemTarget() { Shutdown(); }

void SystemTarget::Boot() {
    platform::EngineConfig config;
    config.fixedDeltaTime = 1.0 / fps_;
    config.realTime = realTime_;
    platform::Engine::Boot(config);
    booted_ = true;
    BootSystem();
    nextFrame_ = std::chrono::steady_clock::now();
}

void SystemTarget::Shutdown() {
    if (!booted_) return;
    booted_ = false;
    platform::Engine::SendApplicationQuit();
    platform::Engine::Shutdown();
}

void SystemTarget::Send(const std::string& object, const std::string& method, const std::string& text) {
    platform::Engine::SendHostMessage(object, method, text);
}

void SystemTarget::Step() {
    if (realTime_) {
        nextFrame_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps_));
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
        else nextFrame_ = now;  // behind: do not try to catch up with a burst
    }
    platform::Engine::Step();
}

double SystemTarget::Time() const { return platform::Time::time(); }
long SystemTarget::Frame() const { return platform::Time::frameCount(); }
std::string SystemTarget::Tree() const { return platform::SceneData::DescribeScenes(); }

}  // namespace driver

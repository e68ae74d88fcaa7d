#include "host/driver/SystemTarget.h"

#include <csignal>
#include <stdexcept>
#include <thread>

#include "frame/SystemBoot.h"
#include "platform/Engine.h"
#include "platform/SceneData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

namespace driver {
namespace {
volatile std::sig_atomic_t interrupted = 0;
}

void SystemTarget::Interrupt() { interrupted = 1; }

SystemTarget::SystemTarget(double fps, bool realTime) : fps_(fps), realTime_(realTime) {}

SystemTarget::~SystemTarget() { Shutdown(); }

void SystemTarget::Boot() {
    platform::EngineConfig config;
    config.fixedDeltaTime = 1.0 / fps_;
    config.realTime = realTime_;
    booted_ = true;
    if (!SystemBoot::Start(config)) throw std::runtime_error("the system did not boot: the first scene \"Home\" could not be loaded");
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
    if (interrupted) throw std::runtime_error("interrupted");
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

bool SystemTarget::Tap(const std::string& path) { return platform::ui::EventSystem::Tap(path); }

bool SystemTarget::SetToggle(const std::string& path, bool on) {
    platform::GameObject* g = platform::GameObject::Find(path);
    auto* toggle = g ? g->GetComponent<platform::ui::Toggle>() : nullptr;
    if (!toggle) return false;
    toggle->SetIsOn(on);
    return true;
}

bool SystemTarget::IsActive(const std::string& path) const { return platform::GameObject::Find(path) != nullptr; }

std::optional<bool> SystemTarget::ToggleIsOn(const std::string& path) const {
    platform::GameObject* g = platform::GameObject::Find(path);
    auto* toggle = g ? g->GetComponent<platform::ui::Toggle>() : nullptr;
    if (!toggle) return std::nullopt;
    return toggle->isOn;
}

}  // namespace driver

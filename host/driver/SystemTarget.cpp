/*
 * Carries the script runner's requests to the one engine of this process: messages, UI taps,
 * touches, avatar rendering and screen captures go to the platform's static entry points. Boot
 * must succeed first; after that each Step runs one engine frame, and the effects of other calls
 * show up as frames run. Lookups report a missing object through their result, while boot, avatar
 * and picture failures throw a one-line reason. Shutdown ends the engine once, whether called
 * directly or by the destructor.
 */
#include "host/driver/SystemTarget.h"

#include <csignal>
#include <stdexcept>
#include <thread>

#include "avatar/Character.h"
#include "avatar/InitAssembleCharacter.h"
#include "boot/SystemBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ar/ArSession.h"
#include "platform/audio/Microphone.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/assets/Shader.h"
#include "platform/render/Camera.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

namespace driver {
namespace {
// Written by the signal handler, so it has the one integer type the standard lets a handler store
// to. Nothing here sets it back to 0: once set, each later Step throws.
volatile std::sig_atomic_t interrupted = 0;
}

void SystemTarget::Interrupt() { interrupted = 1; }

SystemTarget::SystemTarget(double fps, bool realTime) : fps_(fps), realTime_(realTime) {}

SystemTarget::~SystemTarget() { Shutdown(); }

void SystemTarget::Boot() {
    platform::EngineConfig config;
    // At 30 frames per second every fixed step is 1/30 s, about 33.3 ms of engine time.
    config.fixedDeltaTime = 1.0 / fps_;
    config.realTime = realTime_;
    // Set before Start, so the destructor also takes the engine down when the boot fails halfway.
    booted_ = true;
    if (!SystemBoot::Start(config)) throw std::runtime_error("the system did not boot: the first scene \"Home\" could not be loaded");
    // Pacing counts from the end of the boot; otherwise the loading time would look like a delay
    // in the first frame.
    nextFrame_ = std::chrono::steady_clock::now();
}

void SystemTarget::Shutdown() {
    // Makes a second call harmless: after an explicit Shutdown the destructor comes through here
    // again.
    if (!booted_) return;
    booted_ = false;
    // The quit message goes out while the engine still exists to deliver it.
    platform::Engine::SendApplicationQuit();
    platform::Engine::Shutdown();
}

void SystemTarget::Send(const std::string& object, const std::string& method, const std::string& text) {
    platform::Engine::SendHostMessage(object, method, text);
}

void SystemTarget::Step() {
    // Thrown from ordinary code, not from the handler, so the stack unwinds and destructors run.
    // No further frame starts.
    if (interrupted) throw std::runtime_error("interrupted");
    if (realTime_) {
        // The deadline moves on by one period from the last deadline, not from now, so small
        // oversleeps don't add up. At 50 fps a frame that took 8 ms sleeps for about 12 ms.
        nextFrame_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps_));
        const auto now = std::chrono::steady_clock::now();
        if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
        else nextFrame_ = now;  // behind: do not try to catch up with a burst
    }
    platform::Engine::Step();
}

double SystemTarget::Time() const { return platform::Time::time(); }
long SystemTarget::Frame() const { return platform::Time::frameCount(); }
std::string SystemTarget::Tree(const std::string& path) const {
    if (path.empty()) return platform::SceneData::DescribeScenes();
    // A path that finds nothing gives an empty text, not an exception.
    const platform::GameObject* g = platform::GameObject::Find(path);
    return g ? platform::SceneData::DescribeTree(*g) : std::string();
}

bool SystemTarget::Tap(const std::string& path) { return platform::ui::EventSystem::Tap(path); }

bool SystemTarget::SetToggle(const std::string& path, bool on) {
    platform::GameObject* g = platform::GameObject::Find(path);
    // A missing object and an object without a Toggle both end in false, and nothing is changed.
    auto* toggle = g ? g->GetComponent<platform::ui::Toggle>() : nullptr;
    if (!toggle) return false;
    toggle->SetIsOn(on);
    return true;
}

bool SystemTarget::Drag(const std::string& path, double dx, double dy, int moves) {
    return platform::ui::EventSystem::Drag(path, platform::Vector2{float(dx), float(dy)}, moves);
}
bool SystemTarget::IsActive(const std::string& path) const { return platform::GameObject::Find(path) != nullptr; }

// Keeps "no toggle there" (nullopt) apart from "toggle is off" (false), so a wait for off is not
// met by a missing object.
std::optional<bool> SystemTarget::ToggleIsOn(const std::string& path) const {
    platform::GameObject* g = platform::GameObject::Find(path);
    auto* toggle = g ? g->GetComponent<platform::ui::Toggle>() : nullptr;
    if (!toggle) return std::nullopt;
    return toggle->isOn;
}

}  // namespace driver

namespace driver {

void SystemTarget::CreateUserAvatar(std::function<void()> assembled) {
    using Tavimo::Characters::CharacterSpawner;
    // Materials find their shaders when their templates load.
    if (!platform::ShaderRegistry::Find("Tavemo/Body")) platform::RegisterBuiltInShaders();
    // A spawner that the scene already has keeps its own templates; only one made here gets the
    // built-in pair, which must be set before CreateUser needs it.
    CharacterSpawner* spawner = CharacterSpawner::instance();
    if (!spawner) {
        spawner = platform::GameObject::Create("CharacterSpawner")->AddComponent<CharacterSpawner>();
        spawner->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleCharacter");
        spawner->maleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MaleCharacter");
    }
    Tavimo::Characters::Character* user = spawner->CreateUser();
    if (!user) throw std::runtime_error("the user's avatar could not be made (no avatar template)");
    auto* init = user->GetComponent<Tavimo::Characters::InitAssembleCharacter>();
    if (!init) throw std::runtime_error("the user's avatar has no InitAssembleCharacter");
    init->StartAssembleSelfCharacter(std::move(assembled));
}

bool SystemTarget::UserAvatarShown() const {
    const auto* user = Tavimo::Characters::Character::user.get();
    // Existing is not enough: the avatar counts as shown only once it reports ready.
    return user && user->ready();
}

void SystemTarget::RenderUserFront(const std::string& pngPath, int size) {
    if (!Tavimo::Characters::Character::user) throw std::runtime_error("no user avatar to render");
    // Checked before the camera object is made, so this failure leaves nothing in the scene.
    if (!platform::RenderDevice::Acquire()) throw std::runtime_error("no render device: " + platform::RenderDevice::failureReason());
    platform::GameObject* go = platform::GameObject::Create("UserFrontCamera");
    go->transform().SetPosition({0, 0.6f, 2.6f});
    // The half turn about y makes the camera at z = 2.6 look back towards the avatar.
    go->transform().SetRotation(platform::Quaternion::Euler(0, 180, 0));
    auto* cam = go->AddComponent<platform::Camera>();
    cam->fieldOfView = 30;
    cam->clearFlags = platform::CameraClearFlags::SolidColor;
    cam->backgroundColor = {1, 1, 1, 0};
    cam->targetTexture = std::make_shared<platform::RenderTexture>(size, size, 24);
    std::vector<uint8_t> rgba;
    // Pixels are read only after a successful render, so rgba is never used from a failed one.
    const bool drawn = cam->Render() && cam->targetTexture->ReadPixelsBottomUp(rgba);
    // Comes before the check of drawn, so the temporary camera goes away on failure too.
    platform::DestroyImmediate(go);
    if (!drawn) throw std::runtime_error("the front view could not be rendered");
    std::string why;
    if (!platform::WriteRgbaPng(pngPath, rgba, size, size, true, {}, &why)) throw std::runtime_error("cannot write " + pngPath + ": " + why);
}

void SystemTarget::DestroyUserAvatar() { Tavimo::Characters::CharacterSpawner::DestroyUser(); }

}  // namespace driver

namespace driver {

void SystemTarget::SetTouches(const TouchFrame& touches) { platform::Input::SetTouches(touches); }

void SystemTarget::SetScreenSize(int width, int height) { platform::App::SetScreenSize(width, height); }

std::pair<int, int> SystemTarget::CaptureScreen(const std::string& pngPath) {
    platform::RenderTexture& screen = platform::RenderTexture::screen();
    std::vector<uint8_t> rgba;
    // Fails before any file is written when there is no picture to read.
    if (!screen.ReadPixelsBottomUp(rgba)) throw std::runtime_error("the screen has not been drawn (no camera renders to it)");
    std::string why;
    if (!platform::WriteRgbaPng(pngPath, rgba, screen.width(), screen.height(), true, {}, &why))
        throw std::runtime_error("cannot write " + pngPath + ": " + why);
    return {screen.width(), screen.height()};
}

void SystemTarget::SetTrackingTimeline(const std::string& file) { platform::ar::ArSession::SetTimelinePath(file); }

void SystemTarget::SetMicrophoneFile(const std::string& file) { platform::Microphone::SetSourceFile(file); }

}  // namespace driver

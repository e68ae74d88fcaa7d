/*
 * Drives the engine one frame at a time. Step advances the clock, shifts the input, empties the
 * host message queue, then runs hooks, component callbacks, tasks and destruction over the one
 * EngineState that E() hands out. Component callbacks, frame hooks and host methods go through
 * Guard, so an exception in one is logged and the frame goes on. Loops that call into components
 * walk a copy of the list, because a callback may create or destroy objects. Boot fills the state
 * and Shutdown empties it; a Step without a Boot boots with the default config.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/App.h"
#include "platform/EngineState.h"
#include "platform/Input.h"
#include "platform/Sensors.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"

namespace platform {

EngineState& E() {
    static EngineState state;
    return state;
}

bool Engine::Guard(const char* what, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& ex) {
        Log::Error(std::string(what) + " failed: " + ex.what());
    } catch (...) {
        Log::Error(std::string(what) + " failed with an unknown exception");
    }
    return false;
}

void Engine::Boot(const EngineConfig& config) {
    auto& e = E();
    // Booting twice starts afresh: the old objects, tasks and settings are released before the new
    // config is stored.
    if (e.booted) Shutdown();
    e.config = config;
    e.booted = true;
    e.time = e.unscaledTime = e.realtime = 0;
    e.deltaTime = e.unscaledDeltaTime = 0;
    e.timeScale = 1;
    // Zero also exempts the first frame from the pacing wait in AdvanceClock.
    e.frameCount = 0;
    e.targetFrameRate = -1;
    e.bootClock = e.lastFrameClock = std::chrono::steady_clock::now();
    e.activeScene = std::make_unique<Scene>("Untitled");
    e.permanentScene = std::make_unique<Scene>("DontDestroyOnLoad");
    RegisterPlatformTypes();
    std::string file = config.settingsFile.empty()
                           ? (std::filesystem::path(App::persistentDataPath()) / "settings.db").string()
                           : config.settingsFile;
    Settings::Open(file);
}

bool Engine::booted() { return E().booted; }

void Engine::Shutdown() {
    auto& e = E();
    if (!e.booted) return;
    scheduler::Clear();
    // Destroy every object of both scenes, then forget them.
    for (Scene* s : {e.activeScene.get(), e.permanentScene.get()}) {
        if (!s) continue;
        // A copy, because destroying a root changes the scene's own list during the loop.
        auto roots = s->roots();
        for (auto& r : roots) DestroyImmediate(r.get());
    }
    // Cleared again to drop tasks that were started while the objects were being destroyed.
    scheduler::Clear();
    e.activeScene.reset();
    e.permanentScene.reset();
    e.live.clear();
    e.liveDeadCount = 0;
    e.pendingObjects.clear();
    e.pendingComponents.clear();
    e.hooks.clear();
    e.messages.clear();
    SceneManager::Reset();
    Resources::ClearCache();
    Input::Reset();
    Sensors::Reset();
    Settings::Close();
    e.booted = false;
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> fn) {
    auto& e = E();
    // The counter is not reset by Shutdown, so an id kept from an earlier boot cannot remove a
    // newer hook. Hooks of one phase run in the order they were added.
    e.hooks.push_back({++e.nextHookId, phase, std::move(fn)});
    return e.nextHookId;
}

void Engine::RemoveFrameHook(int id) {
    auto& h = E().hooks;
    h.erase(std::remove_if(h.begin(), h.end(), [id](auto& x) { return x.id == id; }), h.end());
}

static void RunHooks(FramePhase phase) {
    // A hook may add or remove hooks while this runs. The copy keeps the loop valid, so an added
    // hook waits for the next pass and a removed one still runs in this pass.
    auto hooks = E().hooks;
    for (auto& h : hooks)
        if (h.phase == phase) Engine::Guard("frame hook", h.fn);
}

void Engine::SendHostMessage(const std::string& objectName, const std::string& method, const std::string& argument) {
    E().messages.push_back({objectName, method, argument});
}

bool Engine::DeliverHostMessage(const std::string& objectName, const std::string& method, const std::string& argument) {
    GameObject* g = GameObject::Find(objectName);
    if (!g) {
        Log::Error("Host message " + method + ": no active scene object named '" + objectName + "'");
        return false;
    }
    // Holds the object through the loop, since a receiver may destroy it.
    auto keep = g->shared_from_this();
    bool delivered = false;
    auto comps = g->components();
    for (auto& c : comps) {
        // A component destroyed by an earlier receiver is passed over.
        if (c->IsDestroyed()) continue;
        const TypeInfo* t = c->typeInfo();
        const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
        if (!m) continue;
        // Set before the call, so a method that throws still counts as delivered. The loop goes
        // on, and every component with a matching method gets the message.
        delivered = true;
        Guard(("Host message " + objectName + "." + method).c_str(), [&] { m->call(*c, m->takesArgument ? argument : std::string()); });
    }
    if (!delivered) Log::Error("Host message " + method + " has no receiver on '" + objectName + "'");
    return delivered;
}

void LifecycleAccess::RunStartAndUpdate() {
    auto& e = E();
    // Components that join the live list during this pass are not in the copy; their Start waits
    // for the next frame.
    auto snapshot = e.live;
    for (auto& w : snapshot) {
        auto c = w.lock();
        // Tested entry by entry, since an earlier Start may have destroyed or disabled this
        // component. One that is inactive now keeps started_ false and gets its Start in a later
        // frame.
        if (!c || c->destroyed_ || c->started_ || !c->isActiveAndEnabled() || !c->gameObject_->scene_) continue;
        auto keep = c->gameObject_->shared_from_this();
        // Marked before the call, so a Start that throws is not repeated and Update still follows.
        c->started_ = true;
        Engine::Guard("Start", [&] { c->Start(); });
    }
    // A second loop, so that every Start of this pass has run before the first Update.
    for (auto& w : snapshot) {
        auto c = w.lock();
        if (!c || !c->started_ || !c->isActiveAndEnabled() || !c->gameObject_->scene_) continue;
        auto keep = c->gameObject_->shared_from_this();
        Engine::Guard("Update", [&] { c->Update(); });
    }
}

void LifecycleAccess::RunLateUpdate() {
    auto snapshot = E().live;
    for (auto& w : snapshot) {
        auto c = w.lock();
        // A component added during Update or a task has not started yet, so its first LateUpdate
        // comes after its Start in a later frame.
        if (!c || !c->started_ || !c->isActiveAndEnabled() || !c->gameObject_->scene_) continue;
        auto keep = c->gameObject_->shared_from_this();
        Engine::Guard("LateUpdate", [&] { c->LateUpdate(); });
    }
}

static void CompactLive() {
    auto& e = E();
    // Sweeps once 256 entries are dead or at least half the list is. With 1000 entries, 200 dead
    // are left alone (400 < 1000); with 300 entries, 150 dead trigger the sweep.
    if (e.liveDeadCount < 256 && e.liveDeadCount * 2 < e.live.size()) return;
    e.live.erase(std::remove_if(e.live.begin(), e.live.end(),
                                [](auto& w) {
                                    auto c = w.lock();
                                    return !c || c->IsDestroyed();
                                }),
                 e.live.end());
    e.liveDeadCount = 0;
}

static void AdvanceClock() {
    auto& e = E();
    // Real time with a target rate: a frame starts no sooner than one period after the previous one.
    if (e.config.realTime && e.targetFrameRate > 0 && e.frameCount > 0) {
        // At 50 fps the period is 20 ms: if the last frame began 12 ms ago this sleeps about 8 ms,
        // and if it began 30 ms ago it does not wait.
        const auto next = e.lastFrameClock + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(1.0 / e.targetFrameRate));
        std::this_thread::sleep_until(next);
    }
    // Read after the sleep, so the measured step includes the wait.
    auto now = std::chrono::steady_clock::now();
    double dt = e.config.fixedDeltaTime;
    if (e.config.realTime) dt = std::chrono::duration<double>(now - e.lastFrameClock).count();
    e.lastFrameClock = now;
    e.frameCount++;
    e.unscaledDeltaTime = static_cast<float>(dt);
    // With a step of 0.04 and a timeScale of 0.5, deltaTime is 0.02 while unscaledDeltaTime stays
    // 0.04.
    e.deltaTime = static_cast<float>(dt * e.timeScale);
    e.unscaledTime += dt;
    e.time += dt * e.timeScale;
    e.realtime = e.config.realTime ? std::chrono::duration<double>(now - e.bootClock).count() : e.unscaledTime;
}

void Engine::Step() {
    auto& e = E();
    if (!e.booted) Boot();
    AdvanceClock();
    Input::BeginFrame();

    e.phase = RunPhase::HostMessages;
    // Tests the queue afresh each round, so a message sent by a receiver is delivered in this same
    // frame. Each message leaves the queue before its delivery.
    while (!e.messages.empty()) {
        HostMessage m = std::move(e.messages.front());
        e.messages.pop_front();
        DeliverHostMessage(m.object, m.method, m.argument);
    }
    SceneManager::ProcessPendingLoad();
    RunHooks(FramePhase::Network);

    e.phase = RunPhase::Update;
    RunHooks(FramePhase::Update);
    LifecycleAccess::RunStartAndUpdate();
    e.phase = RunPhase::Tasks;
    scheduler::RunDue(false);
    RunHooks(FramePhase::Animation);
    e.phase = RunPhase::LateUpdate;
    LifecycleAccess::RunLateUpdate();
    RunHooks(FramePhase::Render);
    e.phase = RunPhase::EndOfFrame;
    scheduler::RunDue(true);
    e.phase = RunPhase::Destroy;
    LifecycleAccess::ProcessDestroyQueue();
    // Runs after the destroy queue, so components destroyed in this frame can be swept too.
    CompactLive();
    e.phase = RunPhase::Idle;
}

void Engine::StepFrames(int count) {
    for (int i = 0; i < count; ++i) Step();
}

// Asks `done` before each step and once after the last. With maxFrames 3 it is asked at most four
// times, and with 0 it is asked once and no frame runs.
bool Engine::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

void Engine::SetFixedDeltaTime(double dt) { E().config.fixedDeltaTime = dt > 0 ? dt : 1.0 / 30.0; }
void Engine::SetTargetFrameRate(int fps) {
    auto& e = E();
    e.targetFrameRate = fps > 0 ? fps : -1;
    // Changes the step in either clock mode: 60 gives 1/60 s. A later SetFixedDeltaTime replaces
    // the step but leaves the target rate.
    if (fps > 0) e.config.fixedDeltaTime = 1.0 / fps;
}
int Engine::targetFrameRate() { return E().targetFrameRate; }
double Engine::fixedDeltaTime() { return E().config.fixedDeltaTime; }
void Engine::SetRealTime(bool realTime) {
    E().config.realTime = realTime;
    // Restarts the measurement, so the first real-time frame does not count the time before the
    // switch.
    E().lastFrameClock = std::chrono::steady_clock::now();
}

// Unlike the update passes, this asks neither for an enabled component nor for a finished Start,
// so disabled components get application events too.
template <class F>
static void ForEachLive(F f) {
    auto snapshot = E().live;
    for (auto& w : snapshot)
        if (auto c = w.lock())
            if (!c->IsDestroyed() && c->gameObject() && c->gameObject()->scene()) f(*c);
}

void Engine::SendApplicationPause(bool paused) {
    ForEachLive([&](Component& c) { Guard("OnApplicationPause", [&] { c.OnApplicationPause(paused); }); });
}
void Engine::SendApplicationFocus(bool focused) {
    ForEachLive([&](Component& c) { Guard("OnApplicationFocus", [&] { c.OnApplicationFocus(focused); }); });
}
void Engine::SendApplicationQuit() {
    ForEachLive([&](Component& c) { Guard("OnApplicationQuit", [&] { c.OnApplicationQuit(); }); });
}
void Engine::SendLowMemory() {
    ForEachLive([&](Component& c) { Guard("OnLowMemory", [&] { c.OnLowMemory(); }); });
}

double Time::time() { return E().time; }
float Time::deltaTime() { return E().deltaTime; }
double Time::unscaledTime() { return E().unscaledTime; }
float Time::unscaledDeltaTime() { return E().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return E().realtime; }
int Time::frameCount() { return E().frameCount; }
float Time::timeScale() { return E().timeScale; }
// Negative scales become 0, which freezes time and deltaTime while the unscaled values run on.
void Time::SetTimeScale(float s) { E().timeScale = s < 0 ? 0 : s; }

}  // namespace platform

#pragma once
// Private: the engine's process-wide state, shared by the core's sources. Not for use outside platform/.
#include <chrono>
#include <coroutine>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace platform {

struct TaskRecord {
    uint64_t id = 0;
    std::weak_ptr<Component> owner;
    std::coroutine_handle<Task::promise_type> root;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double deadline = 0;
    std::function<bool()> condition;
    int registeredFrame = 0;
    bool registeredInEndOfFrame = false;
    bool running = false;
    bool stopped = false;
    bool dead = false;
};

struct HostMessage {
    std::string object, method, argument;
};

struct FrameHook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
};

enum class RunPhase { Idle, HostMessages, Update, Tasks, LateUpdate, EndOfFrame, Destroy };

struct EngineState {
    bool booted = false;
    EngineConfig config;

    // time
    double time = 0, unscaledTime = 0, realtime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    int frameCount = 0;
    std::chrono::steady_clock::time_point lastFrameClock{};
    std::chrono::steady_clock::time_point bootClock{};
    int targetFrameRate = -1;  // Engine::SetTargetFrameRate; -1: none
    RunPhase phase = RunPhase::Idle;

    // objects
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> permanentScene;
    std::vector<std::weak_ptr<Component>> live;  // scene components, creation order
    size_t liveDeadCount = 0;
    std::vector<std::weak_ptr<GameObject>> pendingObjects;
    std::vector<std::weak_ptr<Component>> pendingComponents;

    // tasks
    std::vector<std::shared_ptr<TaskRecord>> tasks;
    TaskRecord* currentTask = nullptr;
    uint64_t nextTaskId = 0;

    // hooks and messages
    std::vector<FrameHook> hooks;
    int nextHookId = 0;
    std::deque<HostMessage> messages;
};

EngineState& E();

// Lifecycle helpers used by Object.cpp, SceneData.cpp, SceneManager.cpp and Engine.cpp.
struct LifecycleAccess {
    static void Activate(GameObject& g);       // Awake/OnEnable down the active subtree
    static void Deactivate(GameObject& g);     // OnDisable down the active subtree, tasks stopped
    static void RegisterLive(GameObject& g);   // components of the subtree join the live list
    static void SetScene(GameObject& g, Scene* s);
    // Places an off-scene hierarchy into a scene (under parent, or as a root of `scene`) and starts it.
    static void Place(const std::shared_ptr<GameObject>& root, Transform* parent, Scene* scene);
    static std::shared_ptr<GameObject> NewObject(const std::string& name);
    static void AttachComponent(GameObject& g, std::shared_ptr<Component> c, bool runLifecycle);
    static void RunStartAndUpdate();
    static void RunLateUpdate();
    static void ProcessDestroyQueue();
    static void DestroyTree(GameObject& g);
    static bool& Enabled(Component& c) { return c.enabled_; }
    static void SetActiveSelf(GameObject& g, bool v) { g.activeSelf_ = v; }
    static Transform* TransformOf(GameObject& g) { return g.transform_; }
    static std::vector<std::shared_ptr<GameObject>>& Children(GameObject& g) { return g.transform_->children_; }
    // Appends `child` (an off-scene hierarchy) under `parent` without any engine calls.
    static void Link(GameObject& parent, const std::shared_ptr<GameObject>& child) {
        parent.transform_->children_.push_back(child);
        child->transform_->parent_ = parent.transform_;
    }
};

// Scheduler (Task.cpp)
namespace scheduler {
TaskHandle Start(Component& owner, Task task);
void Stop(uint64_t id);
void StopAllOf(const Component* owner);
void RunDue(bool endOfFrame);
void Clear();
size_t Count();
}  // namespace scheduler

}  // namespace platform

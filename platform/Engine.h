#pragma once
// The frame loop. Engine::Step() runs one frame in this fixed order:
//   1 host messages        (queued by SendHostMessage, delivered to registered methods)
//   2 scene loads           (an asynchronous load finishes here, raising SceneManager::sceneLoaded)
//   3 network completions   (FramePhase::Network hooks)
//   4 input gestures         (FramePhase::Update hooks, at the start of the update step)
//     Start, then Update of every enabled component of an active object
//   5 tasks                 (frame, seconds and condition waits that are due)
//   6 animation             (FramePhase::Animation hooks)
//   7 LateUpdate
//   8 rendering             (FramePhase::Render hooks)
//   9 end-of-frame tasks
//  10 destruction           (objects and components passed to Destroy this frame)
// An exception thrown by a per-frame call, a hook, a host message or a task is caught, logged at error
// level, and ends only that call or task.
#include <functional>
#include <string>

namespace platform {

enum class FramePhase { Network, Animation, Render, Update };

struct EngineConfig {
    double fixedDeltaTime = 1.0 / 30.0;  // the step of the fixed clock
    bool realTime = false;               // measure frame times on the wall clock instead
    std::string settingsFile;            // empty: <persistentDataPath>/settings.db
};

class Engine {
public:
    // Registers the platform's types and opens the settings. Safe to call again after Shutdown.
    static void Boot(const EngineConfig& config = {});
    // Destroys every object, stops every task, forgets scenes, hooks and queued messages, closes settings.
    static void Shutdown();
    static bool booted();

    static void Step();
    static void StepFrames(int count);
    // Steps until `done` answers true or `maxFrames` frames have run; returns whether it became true.
    static bool StepUntil(const std::function<bool()>& done, int maxFrames);

    static int AddFrameHook(FramePhase phase, std::function<void()> fn);
    static void RemoveFrameHook(int id);

    // Queues a host message: (scene object name, method, one text), delivered at the start of the next frame.
    static void SendHostMessage(const std::string& objectName, const std::string& method, const std::string& argument);
    // Delivers one message now (the queue uses this). A missing object or method is logged, never fatal.
    // Returns whether at least one component received it.
    static bool DeliverHostMessage(const std::string& objectName, const std::string& method, const std::string& argument);

    static void SetFixedDeltaTime(double dt);
    static double fixedDeltaTime();
    static void SetRealTime(bool realTime);
    // The frame rate the app asks for. In fixed-step mode it sets the step to 1/fps; in real-time mode each
    // frame waits until 1/fps has passed since the last one began. It stays until set again (scene loads
    // keep it); 0 or less clears it: no pacing, and the fixed step stays where it is.
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();  // -1 when none is set

    // App events, delivered to every live component at once.
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);
    static void SendApplicationQuit();
    static void SendLowMemory();

    // Runs fn, catching and logging any exception under `what`. Returns false when it threw.
    static bool Guard(const char* what, const std::function<void()>& fn);
};

// Engine time. `time` and `deltaTime` follow timeScale; the unscaled values do not; in fixed-step mode the
// real time advances by the fixed step too, so runs are repeatable.
class Time {
public:
    static double time();
    static float deltaTime();
    static double unscaledTime();
    static float unscaledDeltaTime();
    static double realtimeSinceStartup();
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float s);
};

}  // namespace platform

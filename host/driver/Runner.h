#pragma once
// Plays a script against the running system and the host plug-in.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/driver/HostLink.h"
#include "host/driver/Script.h"
#include "host/driver/TouchGestures.h"

namespace driver {

// What the runner needs of the running system.
class Target {
public:
    virtual ~Target() = default;
    virtual void Send(const std::string& object, const std::string& method, const std::string& text) = 0;
    // One frame, paced to the wall clock when the run is in real time.
    virtual void Step() = 0;
    // Engine time in seconds and frames run so far.
    virtual double Time() const = 0;
    virtual long Frame() const = 0;
    // Frames per second of the fixed step (the pace in real time).
    virtual double FramesPerSecond() const = 0;
    // Every loaded scene, or the object at `path` (empty when there is no such active object).
    virtual std::string Tree(const std::string& path = "") const = 0;

    // The user's avatar, for renderUser: made from the settings and assembled; `assembled` runs when all
    // its parts are on. Throws with a reason when it cannot be made.
    virtual void CreateUserAvatar(std::function<void()> assembled) {
        (void)assembled;
        throw std::runtime_error("this target has no avatars");
    }
    // Whether the user's avatar stands in full (its own start-up has run; until then it is scaled to nothing).
    virtual bool UserAvatarShown() const { return true; }
    // Renders the front view of the user's avatar offscreen at size x size into a PNG. Throws with a reason.
    virtual void RenderUserFront(const std::string& pngPath, int size) {
        (void)pngPath;
        (void)size;
        throw std::runtime_error("this target cannot render");
    }
    virtual void DestroyUserAvatar() {}
    // The user interface by scene path ("Canvas/Top bar/OK"); only active objects are found.
    // A whole tap on the object; whether a click handler took it.
    virtual bool Tap(const std::string& path) = 0;
    // A whole drag from the object's centre, moved by (dx, dy) screen pixels in `moves` moves; whether a drag began.
    virtual bool Drag(const std::string& path, double dx, double dy, int moves) {
        (void)path;
        (void)dx;
        (void)dy;
        (void)moves;
        throw std::runtime_error("this target has no drags");
    }
    // Sets the toggle on the object; false when there is no such object or it has no toggle.
    virtual bool SetToggle(const std::string& path, bool on) = 0;
    virtual bool IsActive(const std::string& path) const = 0;
    // Whether the object's toggle is on; nothing when there is no such object or no toggle on it.
    virtual std::optional<bool> ToggleIsOn(const std::string& path) const = 0;

    // The fingers on the screen from now on (empty: none).
    virtual void SetTouches(const TouchFrame& touches) {
        (void)touches;
        throw std::runtime_error("this target has no touch screen");
    }
    virtual void SetScreenSize(int width, int height) {
        (void)width;
        (void)height;
        throw std::runtime_error("this target has no screen");
    }
    // Writes the screen as the last frame drew it into a PNG; throws with a reason. Gives the size written.
    virtual std::pair<int, int> CaptureScreen(const std::string& pngPath) {
        (void)pngPath;
        throw std::runtime_error("this target has no screen");
    }
    // The AR tracking stand-in's timeline file and the microphone stand-in's WAV ("" for silence).
    virtual void SetTrackingTimeline(const std::string& file) {
        (void)file;
        throw std::runtime_error("this target has no AR tracker");
    }
    virtual void SetMicrophoneFile(const std::string& file) {
        (void)file;
        throw std::runtime_error("this target has no microphone");
    }
};

// A failed step: the one-line reason names the step.
struct RunError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Runner {
public:
    Runner(Target& target, HostLink& host, std::map<std::string, std::string> folders, bool echo);
    // Throws RunError at the first step that fails.
    void Run(const Script& script);

private:
    void Do(const Step& step, const Script& script);
    void Wait(const WaitCall& wait, int stepNumber);
    void KeepDefaultBundles(const std::string& from);
    void SaveLoopStep(const SaveLoop& loop);
    void RenderUserStep(const RenderUser& r, const std::map<std::string, std::string>& vars, int stepNumber);
    void GestureStep(const Gesture& g);
    void RemoveFileStep(const std::string& path, int stepNumber);
    // A file name of a step: relative ones are taken from ${output}.
    std::string OutputFile(const std::string& name) const;
    // Runs frames until `done` holds; fails naming the step once `timeout` s have passed (see Deadline).
    void WaitFor(const std::function<bool()>& done, double timeout, int stepNumber, const std::string& what);

    Target& target_;
    HostLink& host_;
    std::map<std::string, std::string> folders_;
    bool echo_;
    int cursor_ = 0;  // record index after the call the last waitCall matched
};

}  // namespace driver

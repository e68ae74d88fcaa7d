#pragma once
// The running system as the script runner sees it: the engine, booted with the system, stepped frame by frame.
#include <chrono>
#include <string>

#include "host/driver/Runner.h"

namespace driver {

class SystemTarget : public Target {
public:
    // Fixed step of 1/fps s, or (realTime) frame times measured on the wall clock and paced to fps.
    SystemTarget(double fps, bool realTime);
    ~SystemTarget() override;

    // Boots the engine and the system; the first scene starts loading. Throws with a reason when it cannot.
    void Boot();
    void Shutdown();

    // Called from a signal handler (Ctrl-C): the next Step() throws, so the run ends through the normal
    // clean-up and the temporary data folder is still removed.
    static void Interrupt();

    void Send(const std::string& object, const std::string& method, const std::string& text) override;
    void Step() override;
    double Time() const override;
    long Frame() const override;
    double FramesPerSecond() const override { return fps_; }
    std::string Tree(const std::string& path = "") const override;
    // Through the scene's CharacterSpawner (one is made, with the built-in templates, when the scene has
    // none) and the new avatar's InitAssembleCharacter.
    void CreateUserAvatar(std::function<void()> assembled) override;
    bool UserAvatarShown() const override;
    // A camera 2.6 m in front of the avatar at 0.6 m height, 30 degrees field of view, on a transparent
    // background: the framing of the sample avatars' reference images.
    void RenderUserFront(const std::string& pngPath, int size) override;
    void DestroyUserAvatar() override;
    bool Tap(const std::string& path) override;
    bool Drag(const std::string& path, double dx, double dy, int moves) override;
    bool SetToggle(const std::string& path, bool on) override;
    bool IsActive(const std::string& path) const override;
    std::optional<bool> ToggleIsOn(const std::string& path) const override;
    void SetTouches(const TouchFrame& touches) override;
    void SetScreenSize(int width, int height) override;
    // Reads the screen target back (rows flipped into the PNG's top-down order).
    std::pair<int, int> CaptureScreen(const std::string& pngPath) override;
    void SetTrackingTimeline(const std::string& file) override;
    void SetMicrophoneFile(const std::string& file) override;

private:
    double fps_;
    bool realTime_;
    bool booted_ = false;
    std::chrono::steady_clock::time_point nextFrame_;
};

}  // namespace driver

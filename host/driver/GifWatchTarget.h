/*
 * Wraps another Target and forwards every call to it. Send, Step, Tap, Drag and SetToggle also
 * look, once the inner call is back, at the host calls recorded since the last look and hand them
 * to the reload watch, which reports through Print. The position in the call record is kept by the
 * watch, not here.
 */
#pragma once
// The running system seen through the host's GIF maker: after every frame, frame folders that the system
// announced with `_unityReloadData` become frames.gif beside their frames (and the result is printed).
#include <iostream>

#include "host/driver/Runner.h"
#include "host/gif/ReloadWatch.h"

namespace driver {

class GifWatchTarget : public Target {
public:
    // The target and the host link are held by reference, so both must outlive this object.
    GifWatchTarget(Target& inner, HostLink& host, double framesPerSecond)
        : inner_(inner), host_(host), watch_(MakeOptions(framesPerSecond), &Print) {}

    void Send(const std::string& object, const std::string& method, const std::string& text) override {
        inner_.Send(object, method, text);
        Look();
    }
    void Step() override {
        inner_.Step();
        Look();
    }
    double Time() const override { return inner_.Time(); }
    long Frame() const override { return inner_.Frame(); }
    double FramesPerSecond() const override { return inner_.FramesPerSecond(); }
    std::string Tree(const std::string& path = "") const override { return inner_.Tree(path); }
    void CreateUserAvatar(std::function<void()> assembled) override { inner_.CreateUserAvatar(std::move(assembled)); }
    bool UserAvatarShown() const override { return inner_.UserAvatarShown(); }
    void RenderUserFront(const std::string& pngPath, int size) override { inner_.RenderUserFront(pngPath, size); }
    void DestroyUserAvatar() override { inner_.DestroyUserAvatar(); }
    bool Tap(const std::string& path) override {
        // The answer is stored first because the look has to follow the tap: host calls made
        // during the tap are then picked up at once, not after the next frame.
        const bool taken = inner_.Tap(path);
        Look();
        return taken;
    }
    bool Drag(const std::string& path, double dx, double dy, int moves) override {
        const bool began = inner_.Drag(path, dx, dy, moves);
        Look();
        return began;
    }
    bool SetToggle(const std::string& path, bool on) override {
        const bool set = inner_.SetToggle(path, on);
        Look();
        return set;
    }
    bool IsActive(const std::string& path) const override { return inner_.IsActive(path); }
    std::optional<bool> ToggleIsOn(const std::string& path) const override { return inner_.ToggleIsOn(path); }
    void SetTouches(const TouchFrame& touches) override { inner_.SetTouches(touches); }
    void SetScreenSize(int width, int height) override { inner_.SetScreenSize(width, height); }
    std::pair<int, int> CaptureScreen(const std::string& pngPath) override { return inner_.CaptureScreen(pngPath); }
    void SetTrackingTimeline(const std::string& file) override { inner_.SetTrackingTimeline(file); }
    void SetMicrophoneFile(const std::string& file) override { inner_.SetMicrophoneFile(file); }

private:
    static tavimo_host::FrameGifOptions MakeOptions(double fps) {
        tavimo_host::FrameGifOptions o;
        o.framesPerSecond = fps;
        return o;
    }
    // A failed GIF is only printed to the error stream. Nothing is thrown, so the script step that
    // led to it goes on.
    static void Print(const std::string& folder, const tavimo_host::FrameGifReport& r) {
        if (r.ok)
            std::cout << "host: frames.gif " << r.path << " (" << r.frames << " frames, " << r.width << "x" << r.height << ")"
                      << std::endl;
        else
            std::cerr << "host: no GIF for " << folder << ": " << r.error << std::endl;
    }
    // Comparing the counts first avoids fetching and parsing JSON when nothing is new. With 5
    // calls recorded and 3 seen, the calls at index 3 and 4 are fetched.
    void Look() {
        if (host_.CallCount() > watch_.seen()) watch_.Look(host_.Calls(watch_.seen()));
    }

    Target& inner_;
    HostLink& host_;
    tavimo_host::ReloadWatch watch_;
};

}  // namespace driver

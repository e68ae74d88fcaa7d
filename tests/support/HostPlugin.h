/*
 * Looks up the plug-in's C functions by name, drives the host through them and keeps what it
 * reports. The constructor resets the host and registers a listener; from then on each reported
 * line passes through OnLine into calls, which Lines, FrameOf and Count read back. The destructor
 * takes the listener off again.
 */
#pragma once
// The desktop host plug-in, loaded for real (dlopen) as the system's host, with its call record.
// Each recorded call also carries the engine frame in which it happened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/plugin/TavimoHostControl.h"
#include "platform/Engine.h"
#include "platform/NativePlugin.h"

class HostPlugin {
public:
    struct Call {
        std::string line;
        int frame;
    };

    // The path must be set before the first Sym. Resetting comes before listening, so nothing the
    // reset reports lands in calls.
    HostPlugin() {
        platform::NativePlugin::SetResolver({});
        platform::NativePlugin::SetPath(TAVIMO_TEST_PLUGIN);
        configure_ = Sym<decltype(&tavimo_host_configure)>("tavimo_host_configure");
        reset_ = Sym<decltype(&tavimo_host_reset)>("tavimo_host_reset");
        listen_ = Sym<decltype(&tavimo_host_set_listener)>("tavimo_host_set_listener");
        config_ = Sym<decltype(&tavimo_host_config)>("tavimo_host_config");
        reset_();
        listen_(&HostPlugin::OnLine, this);
    }
    ~HostPlugin() {
        // The plug-in was given a raw pointer to this object, so the listener has to go before
        // calls is destroyed.
        if (listen_) listen_(nullptr, nullptr);
    }

    bool Configure(const nlohmann::json& config) { return configure_(config.dump().c_str()) == 1; }
    nlohmann::json Config() {
        char* text = config_();
        auto j = nlohmann::json::parse(text);
        // The returned text is the caller's to free; parse has already copied what it needs.
        std::free(text);
        return j;
    }

    std::vector<Call> calls;
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.line);
        return out;
    }
    // Frame of the first call whose line starts with `prefix`, or -1.
    int FrameOf(const std::string& prefix) const {
        for (auto& c : calls)
            if (c.line.rfind(prefix, 0) == 0) return c.frame;
        return -1;
    }
    // Matches by prefix as FrameOf does, so an empty prefix counts every call.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (auto& c : calls)
            if (c.line.rfind(prefix, 0) == 0) ++n;
        return n;
    }

private:
    template <class F>
    F Sym(const char* name) {
        void* p = platform::NativePlugin::Resolve(name);
        EXPECT_NE(p, nullptr) << name << ": " << platform::NativePlugin::LastError();
        return reinterpret_cast<F>(p);
    }
    // A C callback has no object, so `user` carries the pointer given at registration.
    static void OnLine(const char* line, void* user) {
        static_cast<HostPlugin*>(user)->calls.push_back({line, platform::Time::frameCount()});
    }
    decltype(&tavimo_host_configure) configure_ = nullptr;
    decltype(&tavimo_host_reset) reset_ = nullptr;
    decltype(&tavimo_host_set_listener) listen_ = nullptr;
    decltype(&tavimo_host_config) config_ = nullptr;
};

#pragma once
// The driver's side of the desktop host plug-in: its control exports, bound through the same loader as
// HomeNative, so the driver configures and reads the very plug-in state the system calls into.
#include <string>

#include <nlohmann/json.hpp>

#include "host/plugin/TavimoHostControl.h"

namespace driver {

class HostLink {
public:
    // Binds the control exports; throws std::runtime_error naming what is missing.
    HostLink();

    // Throws with the plug-in's reason when it refuses the configuration.
    void Configure(const nlohmann::json& config);
    // The configuration in force (folders absolute).
    nlohmann::json Config() const;
    // Recorded calls from index `first` on.
    nlohmann::json Calls(int first) const;
    int CallCount() const;
    void SetListener(tavimo_host_listener listener, void* user);
    void Reset();

private:
    int (*configure_)(const char*) = nullptr;
    char* (*config_)() = nullptr;
    char* (*lastError_)() = nullptr;
    char* (*calls_)(int) = nullptr;
    int (*callCount_)() = nullptr;
    void (*setListener_)(tavimo_host_listener, void*) = nullptr;
    void (*reset_)() = nullptr;
};

}  // namespace driver

/*
 * Looks up the plug-in's control exports by name on construction, then forwards each method to one
 * of them, with JSON crossing the boundary as text.
 */
#include "host/driver/HostLink.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/NativePlugin.h"

namespace driver {
namespace {

// The cast takes the slot's type on trust, so a field's signature must match the export's; the
// compiler cannot check it.
template <typename F>
void Bind(F& slot, const char* name) {
    void* address = platform::NativePlugin::Resolve(name);
    if (!address)
        throw std::runtime_error("host plug-in has no " + std::string(name) + " (" +
                                 platform::NativePlugin::LastError() + ")");
    slot = reinterpret_cast<F>(address);
}

// Takes ownership of the text: it is copied and then released with free. Null becomes an empty
// text, which makes the JSON parse in Config and Calls throw.
std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

HostLink::HostLink() {
    Bind(configure_, "tavimo_host_configure");
    Bind(config_, "tavimo_host_config");
    Bind(lastError_, "tavimo_host_last_error");
    Bind(calls_, "tavimo_host_calls");
    Bind(callCount_, "tavimo_host_call_count");
    Bind(setListener_, "tavimo_host_set_listener");
    Bind(reset_, "tavimo_host_reset");
}

void HostLink::Configure(const nlohmann::json& config) {
    if (!configure_(config.dump().c_str())) throw std::runtime_error(Take(lastError_()));
}

nlohmann::json HostLink::Config() const { return nlohmann::json::parse(Take(config_())); }
nlohmann::json HostLink::Calls(int first) const { return nlohmann::json::parse(Take(calls_(first))); }
int HostLink::CallCount() const { return callCount_(); }
void HostLink::SetListener(tavimo_host_listener listener, void* user) { setListener_(listener, user); }
void HostLink::Reset() { reset_(); }

}  // namespace driver

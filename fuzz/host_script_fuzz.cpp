// The desktop host's two inputs from people: the driver's script and the plug-in's configuration.
// Both must refuse bad input with an error, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

// The parsers live in the host programs, not in the system library; they are compiled in here.
#include "host/driver/Script.cpp"
#include "host/plugin/HostState.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_discarded()) {
        try {
            driver::ParseScript(doc, "/tmp");
        } catch (const std::runtime_error&) {
        }
    }
    try {
        driver::Expand(text, {{"root", "/r"}, {"userInfo", "/u"}});
    } catch (const std::runtime_error&) {
    }
    // Configuration creates the folders it names; keep them inside a scratch root.
    if (!doc.is_discarded() && doc.is_object()) {
        for (const char* key : {"root", "featureBundleFolder", "userInfoFolder", "gifSaveFolder", "homeActionPath",
                                "filmPath", "doubleLensBundlePath"})
            doc.erase(key);
        doc["root"] = "/tmp/tavimo-host-fuzz";
        std::string error;
        host::Configure(doc.dump(), error);
    }
    return 0;
}

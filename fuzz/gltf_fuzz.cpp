// Arbitrary bytes as a glTF binary; a model that imports must also pass its own checks and write out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/assets/Gltf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    platform::Model model;
    if (!platform::ImportGlb({data, size}, model)) return 0;
    if (!model.Validate()) std::abort();  // import promised a consistent model
    (void)platform::ExportGlb(model);
    return 0;
}

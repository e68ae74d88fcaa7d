// Arbitrary bytes as a glTF binary; a model that imports must pass its own checks, write out, and build an
// object template (node components in its extras go through the component registry).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        platform::App::SetPersistentDataPath((std::filesystem::temp_directory_path() / "tavimo_gltf_fuzz").string());
        platform::Engine::Boot();
        return true;
    }();
    (void)ready;
    platform::Model model;
    if (!platform::ImportGlb({data, size}, model)) return 0;
    if (!model.Validate()) std::abort();  // import promised a consistent model
    (void)platform::ExportGlb(model);
    if (auto t = platform::BuildModelTemplate(model, "fuzz")) platform::DestroyImmediate(t.get());
    return 0;
}

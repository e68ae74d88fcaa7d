// Arbitrary bytes as an asset pack: open it, then load every asset it names.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Log.h"
#include "platform/assets/Pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    auto pack = platform::AssetPack::OpenBytes(std::vector<uint8_t>(data, data + size));
    if (!pack) return 0;
    for (const auto& name : pack->GetAllAssetNames()) pack->LoadAsset(name);
    pack->Unload(true);
    return 0;
}

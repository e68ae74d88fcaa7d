// Arbitrary texts as item values: the URL pick, the bundle name, the hash and the save names must never
// crash, and a save name is either empty or a plain file name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (platform::Log::SetSink([](platform::LogLevel, std::string_view) {}), true);
    (void)ready;
    std::string value(reinterpret_cast<const char*>(data), size);
    (void)Help::GetCurrentPlanfromAssetsBundleUrl(value);
    (void)Help::GetCurrentAssetBunldeName(value);
    std::string hash = Help::StringToHashCode(value);
    if (!value.empty() && hash.empty()) std::abort();
    for (const std::string& save : {Help::GetSaveBundleName(value), Help::GetFilmBundleName(value)})
        if (!save.empty() && !Utils::FileUtility::IsSafeFileName(save)) std::abort();
    (void)Help::CompareVersions(value, "1.9.0");
    return 0;
}

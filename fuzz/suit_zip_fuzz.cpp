// Arbitrary bytes as a downloaded suit zip, unpacked the way a suit is (Help::Unzip into the suit's folder):
// it never crashes, writes nothing outside its folder, and a failed unzip leaves no folder behind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "frame/Help.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("tavimo_suit_zip_fuzz_" + std::to_string(::getpid()));
        fs::remove_all(r);
        fs::create_directories(r / "bundle");
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return r;
    }();
    return root;
}

// Everything below `dir`, as paths relative to it.
std::size_t CountBelow(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = Root();
    const fs::path zip = root / "suit.zip";
    const fs::path folder = root / "bundle" / "g_suit_fuzz";
    {
        std::ofstream out(zip, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int result = Help::Unzip(zip.string(), folder.string());
    if (result != 0 && result != 1) std::abort();
    std::error_code ec;
    // The scratch root holds the zip and the bundle folder only, the bundle folder at most the suit's folder.
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.path() != zip && e.path() != root / "bundle") std::abort();
    for (const auto& e : fs::directory_iterator(root / "bundle", ec))
        if (e.path() != folder) std::abort();
    if (result == 0 && fs::exists(folder) && CountBelow(folder) != 0) std::abort();
    fs::remove_all(folder, ec);
    return 0;
}

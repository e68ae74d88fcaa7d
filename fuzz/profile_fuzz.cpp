// Arbitrary bytes as a profile file: the readers, the check and the compact writer must never crash, and
// whatever map is read must come back unchanged through the writer. Colour texts go to the colour reader.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "avatar/CharacterProfile.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/Json.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/NativePlugin.h"

namespace fs = std::filesystem;

namespace {

fs::path& Root() {
    static fs::path root;
    return root;
}

char* BundleFolder() {
    std::string folder = (Root() / "bundle").string();
    char* out = static_cast<char*>(std::malloc(folder.size() + 1));
    std::memcpy(out, folder.c_str(), folder.size() + 1);
    return out;
}

void Setup() {
    Root() = fs::temp_directory_path() / ("tavimo_profile_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(Root() / "bundle");
    std::ofstream(Root() / "bundle" / "g_hair_a999") << "x";
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    platform::App::SetPersistentDataPath(Root().string());
    platform::NativePlugin::SetResolver([](const char* name) -> void* {
        std::string n = name;
        if (n == "_getCurrentFeatureSaveBundleFolder" || n == "_getCurrentUserInfoFolder")
            return reinterpret_cast<void*>(&BundleFolder);
        return nullptr;
    });
    Tavimo::Resources::CharacterProfile::assetPath = [] { return Root().string() + "/"; };
    Tavimo::Resources::CharacterProfile::defaultProfileJson = [](Tavimo::Resources::Sex) {
        return std::string(R"({"sex":0,"lastUpdateTime":0,"selectedFeatures":[]})");
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    fs::path file = Root() / "profile.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    auto members = Help::JsonToDictionaryWithPath(file.string());
    auto checked = Help::JsonCheck(file.string());
    // The check only replaces values or drops members it cannot repair; it never adds keys.
    if (!members.empty()) {
        for (const auto& [k, v] : checked)
            if (!members.contains(k)) std::abort();
    }
    for (const auto* map : {&members, &checked}) {
        std::string written = Help::ProfileToJson(*map);
        if (QFrame::Json::ToStringMap(written) != *map) std::abort();
    }
    (void)Help::GetOtherJsonWithPath(file.string());
    platform::Color c;
    if (Help::TryParseColor(text, c)) (void)Help::ColorToText(c);
    (void)Help::StringTOColol(text);
    return 0;
}

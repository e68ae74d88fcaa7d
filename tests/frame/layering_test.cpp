// The layers' include rules, read from the source tree: the platform includes no subsystem, no subsystem
// includes the composition root, and the frame reaches into the subsystems above it only at the few places
// where its own helpers call up (listed here, so a new one is a decision, not an accident).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;    // relative to the source root
    std::string header;  // as written between the quotes
    bool operator<(const Include& o) const { return std::tie(file, header) < std::tie(o.file, o.header); }
    bool operator==(const Include& o) const { return file == o.file && header == o.header; }
};

// Every quoted include below `folder` whose header starts with one of `prefixes`.
std::set<Include> IncludesInto(const std::string& folder, const std::set<std::string>& prefixes) {
    const fs::path root = TAVIMO_SOURCE_DIR;
    static const std::regex line(R"(^\s*#\s*include\s+"([^"/]+)/([^"]+)\")");
    std::set<Include> found;
    if (!fs::is_directory(root / folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_search(text, m, line) && prefixes.count(m[1].str()))
                found.insert({fs::relative(entry.path(), root).generic_string(), m[1].str() + "/" + m[2].str()});
        }
    }
    return found;
}

std::string Describe(const std::set<Include>& includes) {
    std::string out;
    for (const auto& i : includes) out += "  " + i.file + " -> " + i.header + "\n";
    return out;
}

TEST(Layering, EachLayerIncludesOnlyWhatItMay) {
    const std::set<std::string> subsystems = {"frame", "assets", "avatar", "editor", "media", "ar"};
    std::set<std::string> aboveFrame = subsystems;
    aboveFrame.erase("frame");
    std::set<std::string> rootAndHost = {"boot", "host"};

    struct Case {
        const char* folder;
        std::set<std::string> forbidden;
        std::set<Include> allowed;
    };
    const Case cases[] = {
        {"platform", [&] { auto s = subsystems; s.insert(rootAndHost.begin(), rootAndHost.end()); return s; }(), {}},
        {"frame", aboveFrame,
         {
             // The helper layer's profile, renderer and event helpers work on the avatar's records and types
             // and hand events to the host interface of the asset layer.
             {"frame/Help.h", "avatar/AssetType.h"},
             {"frame/Help_Events.cpp", "assets/TavimoInterface.h"},
             {"frame/Help_Profile.cpp", "avatar/CharacterProfile.h"},
             {"frame/Help_Services.cpp", "assets/TavimoInterface.h"},
             {"frame/ActivityComponents.cpp", "avatar/AvatarRecords.h"},
             {"frame/ActivityComponents.cpp", "avatar/CharacterProfile.h"},
         }},
    };
    for (const auto& c : cases) {
        const auto found = IncludesInto(c.folder, c.forbidden);
        std::set<Include> unexpected;
        for (const auto& i : found)
            if (!c.allowed.count(i)) unexpected.insert(i);
        EXPECT_TRUE(unexpected.empty()) << c.folder << "/ includes upward:\n" << Describe(unexpected);
    }
    for (const auto& folder : subsystems) {
        const auto found = IncludesInto(folder, rootAndHost);
        EXPECT_TRUE(found.empty()) << folder << "/ includes the composition root or the host:\n" << Describe(found);
    }
}

TEST(Layering, TheScannerSeesIncludes) {
    // The frame's known upward includes must be found, or the rule above would pass on a blind scanner.
    const auto found = IncludesInto("frame", {"avatar"});
    EXPECT_TRUE(found.count({"frame/Help.h", "avatar/AssetType.h"})) << Describe(found);
}

}  // namespace

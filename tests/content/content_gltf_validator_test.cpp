// Every GLB the content generator writes (templates, clips, and those inside part packs, suit zips and GIF
// scenario packs, zips within zips included) passes the reference glTF 2.0 validator without an error, so a
// model means the same here as in any glTF tool. The validator is a Node package that tools/bootstrap.sh
// installs into tools/node/.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "ContentData.h"
#include "platform/ZipArchive.h"

namespace content_test {
namespace {

struct Collector {
    fs::path out;
    int written = 0;

    void Write(const std::string& label, const std::vector<uint8_t>& bytes) {
        std::string name = std::to_string(written++) + "_" + std::regex_replace(label, std::regex("[^A-Za-z0-9_.-]"), "_");
        std::ofstream(out / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A zip's GLB entries, and those of the zips it holds.
    void Zip(const std::string& label, std::vector<uint8_t> bytes, int depth = 0) {
        auto zip = platform::ZipArchive::OpenMemory(std::move(bytes));
        if (!zip || depth > 3) return;
        for (const auto& e : zip->Entries()) {
            if (e.isDirectory || e.isSymlink) continue;
            std::vector<uint8_t> data;
            if (!zip->Read(e, data)) continue;
            if (IsGlb(data)) Write(label + "__" + e.name, data);
            else if (IsZip(data)) Zip(label + "__" + e.name, std::move(data), depth + 1);
        }
    }
    static bool IsGlb(const std::vector<uint8_t>& b) { return b.size() >= 4 && std::memcmp(b.data(), "glTF", 4) == 0; }
    static bool IsZip(const std::vector<uint8_t>& b) { return b.size() >= 4 && std::memcmp(b.data(), "PK\3\4", 4) == 0; }
};

std::string RunCommand(const std::string& command, int* status) {
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return text;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return text;
}

TEST(ContentGltfValidator, EveryGeneratedGlbHasNoError) {
    const fs::path tools = fs::path(TAVIMO_SOURCE_DIR) / "tools" / "node";
    int status = 0;
    RunCommand("node --version >/dev/null 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "node is not installed: run tools/bootstrap.sh to validate the content";
    // With Node there, a missing validator is a broken install, not a reason to skip.
    ASSERT_TRUE(fs::exists(tools / "node_modules" / "gltf-validator"))
        << "the glTF validator is not installed in " << tools << ": run tools/bootstrap.sh";

    Collector c;
    c.out = fs::temp_directory_path() / "tavimo_content_gltf_validator";
    fs::remove_all(c.out);
    fs::create_directories(c.out);
    int direct = 0;
    for (const auto& entry : fs::recursive_directory_iterator(DataDir())) {
        if (!entry.is_regular_file()) continue;
        const std::string label = fs::relative(entry.path(), DataDir()).generic_string();
        auto bytes = ReadAll(entry.path());
        if (Collector::IsGlb(bytes)) {
            c.Write(label, bytes);
            ++direct;
        } else if (Collector::IsZip(bytes)) {
            c.Zip(label, std::move(bytes));
        }
    }
    // The templates and clips lie loose; the parts only inside packs: both kinds must have been found.
    ASSERT_GE(direct, 10);
    ASSERT_GT(c.written, direct + 20);

    const std::string out =
        RunCommand("node '" + (tools / "validate-gltf.js").string() + "' '" + c.out.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string summary = "validated " + std::to_string(c.written) + " files: 0 errors";
    EXPECT_NE(out.find(summary), std::string::npos) << "expected \"" << summary << "\" in:\n" << out;
    fs::remove_all(c.out);
}

}  // namespace
}  // namespace content_test

/*
 * Builds small zip archives on the fly and checks how the archive reader lists, reads, verifies
 * and extracts them, including damaged, hostile and oversized input. The fixture gives each test
 * its own scratch folder; its maker leaves the archive there as made.zip and also returns the
 * bytes, so a test can open it from disk or from memory. Refused extractions are judged by what is
 * left on disk: the tests list the scratch folder afterwards, so a leftover staging folder fails
 * them as surely as a wrongly written file. The last test needs no archive and checks the path
 * cleaning alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ZipArchive.h"
#include "tests/support/ZipMaker.h"

namespace fs = std::filesystem;
using platform::ZipArchive;
using testzip::Item;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of different tests apart. Clearing it first removes
        // what an aborted run may have left, which would upset the exact folder listings.
        root = fs::temp_directory_path() / ("tavimo_zip_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::vector<std::uint8_t> Make(const std::vector<Item>& items) {
        auto bytes = testzip::Make(items, root / "made.zip");
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
    // Names in the folder that are not the listed ones (staging leftovers and the like).
    std::vector<std::string> Children(const fs::path& dir) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // Directory iteration has no specified order. Sorting lets callers compare with a literal
        // list, which must itself be in byte order, such as made.zip, out, outside.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root;
};

const std::string kBig(100000, 'x');

TEST_F(ZipArchiveTest, ListsAndReadsFromFileAndMemory) {
    // The explicit length 4 in stored.bin matters: its first byte is NUL, so without the length
    // the string would be empty.
    std::vector<Item> items = {
        {"a.txt", "hello"},
        {"stored.bin", std::string("\0\1\2\3", 4), Item::File, true},
        {"dir/", "", Item::Dir},
        {"dir/sub/deep.json", "{\"k\":1}"},
        {"empty", ""},
        {"big", kBig},
        {"link", "a.txt", Item::Link},
    };
    auto bytes = Make(items);
    std::string error;
    auto fromFile = ZipArchive::OpenFile(root / "made.zip", &error);
    ASSERT_TRUE(fromFile) << error;
    auto fromMemory = ZipArchive::OpenMemory(bytes, &error);
    ASSERT_TRUE(fromMemory) << error;
    for (ZipArchive* z : {fromFile.get(), fromMemory.get()}) {
        // Together with finding each of the distinct names below, equal counts rule out extra
        // entries.
        ASSERT_EQ(z->Entries().size(), items.size());
        for (const auto& item : items) {
            const auto* e = z->Find(item.name);
            ASSERT_NE(e, nullptr) << item.name;
            EXPECT_EQ(e->isDirectory, item.kind == Item::Dir) << item.name;
            EXPECT_EQ(e->isSymlink, item.kind == Item::Link) << item.name;
            std::vector<std::uint8_t> out;
            if (item.kind == Item::File) {
                EXPECT_EQ(e->size, item.content.size()) << item.name;
                ASSERT_TRUE(z->Read(item.name, out, &error)) << item.name << ": " << error;
                EXPECT_EQ(std::string(out.begin(), out.end()), item.content) << item.name;
            } else {
                // Directories and links are listed but have no readable content: Read must refuse
                // them and put nothing in the buffer.
                EXPECT_FALSE(z->Read(item.name, out, &error)) << item.name;
                EXPECT_TRUE(out.empty());
            }
        }
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(z->Read("missing", out, &error));
        EXPECT_NE(error.find("missing"), std::string::npos);
    }
}

TEST_F(ZipArchiveTest, CorruptAndTruncatedArchivesFailCleanly) {
    auto bytes = Make({{"one.txt", "first entry text"}, {"two.bin", kBig}, {"three", "third", Item::File, true}});
    std::string error;
    EXPECT_FALSE(ZipArchive::OpenMemory({}, &error));
    EXPECT_FALSE(error.empty());
    // An end-of-central-directory record takes at least 22 bytes, so 300 bytes are refused for
    // their contents and not for being too short.
    EXPECT_FALSE(ZipArchive::OpenMemory(std::vector<std::uint8_t>(300, 0x50), &error));
    EXPECT_FALSE(ZipArchive::OpenFile(root / "absent.zip", &error));

    // Every cut of the archive either refuses to open, fails on read, or reads back the true content.
    auto original = ZipArchive::OpenMemory(bytes);
    ASSERT_TRUE(original);
    // Starts with an empty prefix and never reaches the full size, so each part lacks at least the
    // last byte. The step of 7 limits the number of archives opened.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        auto z = ZipArchive::OpenMemory(part, &error);
        if (!z) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        for (const auto& e : z->Entries()) {
            std::vector<std::uint8_t> out, truth;
            // A failed read is an accepted outcome here; only a read that claims success with
            // different bytes is an error.
            if (z->Read(e.name, out)) {
                ASSERT_TRUE(original->Read(e.name, truth));
                EXPECT_EQ(out, truth) << "cut " << cut;
            }
        }
    }
}

TEST_F(ZipArchiveTest, ChecksumMismatchFailsReadAndExtraction) {
    const std::string payload = "PAYLOAD-PAYLOAD-PAYLOAD";
    // The bad entry is stored uncompressed so that its text appears literally in the archive and
    // the search below can find it.
    auto bytes = Make({{"good.txt", "fine"}, {"bad.txt", payload, Item::File, true}});
    auto at = std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end());
    // Flipping the lowest bit of the fourth payload byte turns L into M. No length or offset
    // changes, so the archive still opens and only the checksum can reveal the damage.
    ASSERT_NE(at, bytes.end());
    *(at + 3) ^= 0x01;
    std::string error;
    auto z = ZipArchive::OpenMemory(bytes, &error);
    ASSERT_TRUE(z) << error;
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(z->Read("good.txt", out));
    EXPECT_FALSE(z->Read("bad.txt", out, &error));
    // The buffer still held "fine" from the read before, so this proves that a failed read empties
    // a reused buffer.
    EXPECT_TRUE(out.empty());

    // Verify reads every entry through its checksum, as extraction would, and writes nothing.
    EXPECT_FALSE(z->Verify(&error));
    EXPECT_EQ(Children(root), std::vector<std::string>{"made.zip"});
    // The control case: the good entry alone verifies, so the failure above comes from bad.txt.
    // This overwrites made.zip on disk, while z was opened from the bytes in memory.
    EXPECT_TRUE(ZipArchive::OpenMemory(Make({{"good.txt", "fine"}}), &error)->Verify(&error)) << error;

    // The good entry was written before the bad one failed: nothing may remain.
    EXPECT_FALSE(z->ExtractAll(root / "out", &error));
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_EQ(Children(root), std::vector<std::string>{"made.zip"});
}

TEST_F(ZipArchiveTest, ExtractRefusesUnsafeEntriesBeforeWriting) {
    struct Case {
        Item bad;
    };
    // The names cover absolute paths, climbing out with either kind of slash, a drive prefix and a
    // bare parent. The link entry has a harmless name and must be refused for its kind.
    const std::vector<Case> cases = {
        {{"/etc/evil", "x"}},          {{"../evil", "x"}},        {{"a/../../evil", "x"}},
        {{"a\\..\\..\\evil", "x"}},    {{"C:/evil", "x"}},        {{"..", "x"}},
        {{"ok/link", "/etc/passwd", Item::Link}},                 {{"./../evil", "x"}},
    };
    for (const auto& c : cases) {
        // The wipe must come before Make, which writes made.zip into this folder.
        fs::remove_all(root);
        fs::create_directories(root / "out");
        std::ofstream(root / "out" / "keep.txt") << "kept";
        // The harmless entry comes first, so an extractor that checked names only as it went would
        // leave first.txt behind.
        auto bytes = Make({{"first.txt", "first"}, c.bad});
        auto z = ZipArchive::OpenMemory(bytes);
        ASSERT_TRUE(z) << c.bad.name;
        std::string error;
        EXPECT_FALSE(z->ExtractAll(root / "out", &error)) << c.bad.name;
        EXPECT_NE(error.find(c.bad.name), std::string::npos) << error;
        EXPECT_EQ(Children(root / "out"), std::vector<std::string>{"keep.txt"}) << c.bad.name;
        EXPECT_EQ(Children(root), (std::vector<std::string>{"made.zip", "out"})) << c.bad.name;
        // From out, both ../evil and a/../../evil land here: the latter enters a, returns to out,
        // then climbs to the root. The next check looks one level higher.
        EXPECT_FALSE(fs::exists(root / "evil"));
        EXPECT_FALSE(fs::exists(root.parent_path() / "evil"));
    }
}

TEST_F(ZipArchiveTest, ExtractMergesIntoExistingFolderAndNeverFollowsLinks) {
    // The folder d has its own entry, but nested/a has none, so extraction must create parents
    // that the archive never lists.
    auto bytes = Make({{"top.txt", "new top"}, {"d/", "", Item::Dir}, {"d/inner.txt", "inner"},
                       {"esc/file.txt", "must stay inside"}, {"nested/a/b.txt", "b"}});
    fs::create_directories(root / "out" / "d");
    fs::create_directories(root / "outside");
    std::ofstream(root / "out" / "top.txt") << "old top";
    std::ofstream(root / "out" / "d" / "old.txt") << "old";
    // The link stands exactly where the archive needs a folder. Following it would put file.txt
    // into outside.
    fs::create_directory_symlink(root / "outside", root / "out" / "esc");
    auto z = ZipArchive::OpenMemory(bytes);
    ASSERT_TRUE(z);
    std::string error;
    ASSERT_TRUE(z->ExtractAll(root / "out", &error)) << error;
    EXPECT_EQ(ReadFile(root / "out" / "top.txt"), "new top");
    EXPECT_EQ(ReadFile(root / "out" / "d" / "inner.txt"), "inner");
    // The archive does not contain old.txt, so its survival shows that folders are merged and not
    // replaced.
    EXPECT_EQ(ReadFile(root / "out" / "d" / "old.txt"), "old");
    EXPECT_EQ(ReadFile(root / "out" / "nested" / "a" / "b.txt"), "b");
    // The link itself must give way to a real folder, while the folder it pointed to stays in
    // place and empty.
    EXPECT_FALSE(fs::is_symlink(root / "out" / "esc"));
    EXPECT_EQ(ReadFile(root / "out" / "esc" / "file.txt"), "must stay inside");
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    EXPECT_EQ(Children(root), (std::vector<std::string>{"made.zip", "out", "outside"}));

    // Into a folder that does not exist yet, with missing parents.
    ASSERT_TRUE(z->ExtractAll(root / "fresh" / "pack", &error)) << error;
    EXPECT_EQ(ReadFile(root / "fresh" / "pack" / "esc" / "file.txt"), "must stay inside");
    EXPECT_EQ(Children(root / "fresh"), std::vector<std::string>{"pack"});
}

TEST_F(ZipArchiveTest, LimitsAreEnforced) {
    auto bytes = Make({{"a", "0123456789"}, {"b", "0123456789"}, {"c", "01234"}});
    std::string error;
    // Three entries against a limit of two: the entry count is enforced on opening, whereas the
    // size limits below let the archive open and act later.
    EXPECT_FALSE(ZipArchive::OpenMemory(bytes, &error, {.maxEntries = 2}));
    // A count equal to the limit passes. With 9 bytes per entry, c (5 bytes) can be read but a (10
    // bytes) cannot, and one such entry makes the whole extraction fail.
    auto z = ZipArchive::OpenMemory(bytes, &error, {.maxEntries = 3, .maxEntrySize = 9, .maxTotalSize = 100});
    ASSERT_TRUE(z) << error;
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(z->Read("c", out));
    EXPECT_FALSE(z->Read("a", out, &error));
    EXPECT_FALSE(z->ExtractAll(root / "out1"));
    // Each entry now fits its limit of 10, but the total is 10 + 10 + 5 = 25, one more than the 24
    // allowed.
    auto t = ZipArchive::OpenMemory(bytes, &error, {.maxEntries = 3, .maxEntrySize = 10, .maxTotalSize = 24});
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->ExtractAll(root / "out2", &error));
    EXPECT_FALSE(fs::exists(root / "out1"));
    EXPECT_FALSE(fs::exists(root / "out2"));
}

// The expansion limit: stated size over stored size, per entry above the floor and for the whole archive.
TEST_F(ZipArchiveTest, RatioLimitRefusesArchivesOutOfProportion) {
    const platform::ZipLimits limits{.maxRatio = 20, .ratioFloorSize = 4096};
    struct Case {
        const char* name;
        std::vector<Item> items;
        bool extracts;
    };
    std::string noise;
    // A fixed seed gives the same bytes on every run, and unsigned overflow wraps by definition.
    // Taking bits 16 to 23 avoids the low bits, which repeat quickly in this kind of generator.
    // The result hardly compresses, so its ratio stays near 1.
    for (unsigned i = 0, x = 7; i < 20000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 16));
    // The five small entries are each under the 4096 floor, but they state 20000 bytes together,
    // which at ratio 20 would need at least 1000 stored bytes; runs of one letter deflate to far
    // less. In the case before, 20000 bytes of noise keep the overall ratio near 1.
    const std::vector<Case> cases = {
        {"zeros deflated", {{"z.bin", std::string(200000, '\0')}}, false},
        {"zeros stored", {{"z.bin", std::string(200000, '\0'), Item::File, true}}, true},
        {"noise deflated", {{"n.bin", noise}}, true},
        {"small repetitive entries below the floor", {{"a.txt", std::string(4000, 'a')}, {"n.bin", noise}}, true},
        {"many small entries that together are out of proportion",
         {{"a", std::string(4000, 'a')}, {"b", std::string(4000, 'b')}, {"c", std::string(4000, 'c')},
          {"d", std::string(4000, 'd')}, {"e", std::string(4000, 'e')}},
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto z = ZipArchive::OpenMemory(Make(k.items), nullptr, limits);
        // Even the archives out of proportion must open, since the refusal is expected from
        // ExtractAll.
        ASSERT_TRUE(z);
        std::string error;
        // Removes the output of the previous case, which would otherwise make the existence check
        // below meaningless.
        fs::remove_all(root / "out");
        EXPECT_EQ(z->ExtractAll(root / "out", &error), k.extracts) << error;
        EXPECT_EQ(fs::exists(root / "out"), k.extracts);
        EXPECT_EQ(Children(root), k.extracts ? (std::vector<std::string>{"made.zip", "out"}) : (std::vector<std::string>{"made.zip"}))
            << "no staging folder left";
    }
}

TEST(ZipSafeRelativePath, Table) {
    // An empty result means that the name is refused. Any ".." component is enough, even in
    // "a/..", which would stay inside, while "..a" and "b.." are ordinary names. Single dots and
    // doubled slashes are dropped, but a name with nothing left, such as "./", is refused too.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.txt", "a.txt"},      {"dir/", "dir"},         {"a/b/c", "a/b/c"},   {"./a", "a"},
        {"a//b", "a/b"},         {"a\\b", "a/b"},          {"..a/b..", "..a/b.."},
        {"", ""},                {"/a", ""},              {"\\a", ""},           {"../a", ""},
        {"a/..", ""},            {"a/../b", ""},          {"C:\\x", ""},         {".", ""},
        {"./", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ZipArchive::SafeRelativePath(name).generic_string(), expected) << name;
}

}  // namespace

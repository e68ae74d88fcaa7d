/*
 * Pins down the small utilities for paths, timestamps, files, system information and JSON, mostly
 * as tables of inputs with exact expected results. Tests that touch the disk use a fixture with
 * its own scratch folder, so they build their files from nothing and leave none behind. Several
 * tests change process-wide state, namely the time zone, the durable-write hook and the JSON
 * helper, and put it back before they end, because later tests in the same process depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/FileUtility.h"
#include "frame/Json.h"
#include "frame/Path.h"
#include "frame/TimeUtils.h"
#include "platform/Log.h"

namespace fs = std::filesystem;
using QFrame::DateTime;
using QFrame::Path;
using QFrame::TimeUtils;
using Utils::FileUtility;
using Utils::TimeStamp;

namespace {

// The folder name includes the running test's name, so tests with different names do not share
// files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tavimo_util_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run may have skipped TearDown, so leftovers are cleared before the folder is
        // made.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string P(const std::string& rel) const { return (root / rel).string(); }
    fs::path root;
};

TEST(QFramePath, CombineRegularAndNames) {
    EXPECT_EQ(Path::GetCombinePath("a", "b", "c"), "a/b/c");
    // A later part that starts with a slash is absolute and discards what came before it. The
    // lines below show that empty parts are skipped and that backslashes become slashes.
    EXPECT_EQ(Path::GetCombinePath("a", "/x"), "/x");
    EXPECT_EQ(Path::GetCombinePath("a/", "b\\c"), "a/b/c");
    EXPECT_EQ(Path::GetCombinePath("", "b", ""), "b");
    EXPECT_EQ(Path::GetCombinePath(std::vector<std::string>{}), "");
    EXPECT_EQ(Path::GetRegularPath("a\\b\\c"), "a/b/c");
    struct Name {
        std::string path;
        bool ext;
        std::string expected;
    };
    // The name is what follows the last separator of either kind. Without the extension only the
    // last dot and its tail go, so "c.tar.gz" gives "c.tar", and a trailing slash leaves an empty
    // name.
    for (const auto& c : std::vector<Name>{{"", true, ""},            {"a/b/c.png", true, "c.png"},
                                           {"a/b/c.png", false, "c"}, {"a\\b\\c.tar.gz", false, "c.tar"},
                                           {"noext", false, "noext"}, {"dir/", true, ""}})
        EXPECT_EQ(Path::GetFileName(c.path, c.ext), c.expected) << c.path;
    // Absolute and relative paths both end up with three slashes after "file:", while a path that
    // already has a scheme is left as it is.
    EXPECT_EQ(Path::GetRemotePath({"/data", "x.dat"}), "file:///data/x.dat");
    EXPECT_EQ(Path::GetRemotePath({"rel", "x"}), "file:///rel/x");
    EXPECT_EQ(Path::GetRemotePath({"http://h", "x"}), "http://h/x");
    EXPECT_EQ(Path::GetResourceNameWithSuffix("a"), "a.dat");
    EXPECT_EQ(Path::GetResourceNameWithCrc32AndSuffix("a", 0xDEADBEEF), "a.deadbeef.dat");
    // The checksum is written as lowercase hex padded to eight digits, so 1 becomes 00000001 and
    // the name keeps a fixed shape.
    EXPECT_EQ(Path::GetResourceNameWithCrc32AndSuffix("a", 1), "a.00000001.dat");
    EXPECT_THROW(Path::GetResourceNameWithSuffix(""), std::invalid_argument);
    EXPECT_THROW(Path::GetResourceNameWithCrc32AndSuffix("", 1), std::invalid_argument);
}

// The result says whether the named folder itself went away. Tree "e" holds only folders and
// vanishes whole; tree "f" survives because of one file deep inside.
TEST_F(TempDir, RemoveEmptyDirectory) {
    fs::create_directories(root / "e" / "a" / "b");
    fs::create_directories(root / "e" / "c");
    fs::create_directories(root / "f" / "empty");
    fs::create_directories(root / "f" / "full");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // removal starts.
    std::ofstream(root / "f" / "full" / "x") << "x";
    EXPECT_TRUE(Path::RemoveEmptyDirectory(P("e")));
    EXPECT_FALSE(fs::exists(root / "e"));
    EXPECT_FALSE(Path::RemoveEmptyDirectory(P("f")));
    EXPECT_FALSE(fs::exists(root / "f" / "empty"));  // emptied bottom-up even when the top stays
    EXPECT_TRUE(fs::exists(root / "f" / "full" / "x"));
    EXPECT_FALSE(Path::RemoveEmptyDirectory(P("absent")));
    EXPECT_THROW(Path::RemoveEmptyDirectory(""), std::invalid_argument);
}

// A stamp suffix is an underscore and exactly 14 digits at the very end. The near misses have 13
// digits, a dash for the underscore, or a trailing letter, and such text comes back unchanged.
TEST(TimeStampSuffix, Table) {
    struct Case {
        std::string text;
        bool ends;
        std::string removed;
    };
    for (const auto& c : std::vector<Case>{{"dance_20200101120000", true, "dance"},
                                           {"dance_2020010112000", false, "dance_2020010112000"},
                                           {"_20200101120000", true, ""},
                                           {"dance-20200101120000", false, "dance-20200101120000"},
                                           {"dance_2020010112000x", false, "dance_2020010112000x"},
                                           {"", false, ""}}) {
        EXPECT_EQ(TimeStamp::EndWithTimeStamp(c.text), c.ends) << c.text;
        EXPECT_EQ(TimeStamp::RemoveTimeStampSuffix(c.text), c.removed) << c.text;
    }
    auto suffix = TimeStamp::GetTimeStampForFile();
    // The generated suffix brings its own underscore: 1 plus 14 digits makes 15.
    EXPECT_EQ(suffix.size(), 15u);
    EXPECT_TRUE(TimeStamp::EndWithTimeStamp("x" + suffix));
}

TEST(DateTimeAndTimeUtils, CalendarStampsAndZones) {
    auto t = DateTime::FromParts(2020, 2, 29, 23, 59, 58, 7);
    EXPECT_EQ(t.ToString("yyyy-MM-dd HH:mm:ss fff"), "2020-02-29 23:59:58 007");
    // Two seconds carry through minute, hour and day into 1 March, as 2020 is a leap year. The 7
    // ms remain in the value but this format does not print them.
    EXPECT_EQ(t.AddSeconds(2).ToString("yyyyMMddHHmmss"), "20200301000000");
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
    // Ticks count from the first day of year 1; the division by 10000 further down turns them into
    // milliseconds.
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).Ticks(), 0);

    // In a zone that is UTC+8 all year the stamp of a local time is eight hours before its universal stamp
    // would be read as local.
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer getenv returned; afterwards old
    // only tells whether the variable was set.
    std::string saved = old ? old : "";
    // POSIX zone strings count westward, so "CST-8" means eight hours ahead of UTC.
    for (const auto& [zone, offsetHours] : std::vector<std::pair<std::string, int>>{{"UTC0", 0}, {"CST-8", 8}}) {
        setenv("TZ", zone.c_str(), 1);
        // The C library must reread TZ after each change, or the conversions could go on using the
        // former zone.
        tzset();
        auto local = DateTime::FromParts(2021, 6, 1, 12, 0, 0, 250);
        // This reads the wall-clock time as if it were UTC. For UTC+8 the true stamp is 8 *
        // 3600000 = 28800000 ms smaller.
        std::int64_t utcMs = (DateTime::FromParts(2021, 6, 1, 12, 0, 0, 250).Ticks() - DateTime::kUnixEpochTicks) / 10000;
        EXPECT_EQ(TimeUtils::ConvertDateTimeToInt(local), utcMs - offsetHours * 3600000ll) << zone;
        EXPECT_EQ(TimeUtils::LocalEpoch().Hour(), offsetHours) << zone;
        std::string stamp = std::to_string(TimeUtils::ConvertDateTimeToInt(local));
        // The full stamp has 13 digits of milliseconds, so its first 10 are whole seconds.
        EXPECT_EQ(TimeUtils::GetTimeStamp(local, 10), stamp.substr(0, 10));
        // Parsing the full stamp must restore the 250 ms as well, since equality covers the whole
        // value.
        EXPECT_EQ(TimeUtils::ConvertStringToDateTime(stamp), local) << zone;
        EXPECT_EQ(TimeUtils::GetDateTimeFrom1970Ticks(60).Minute(), 1);
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    // A length of 40 exceeds the stamp's digits and is refused rather than padded.
    EXPECT_THROW(TimeUtils::GetTimeStamp(DateTime::Now(), 40), std::out_of_range);
    EXPECT_THROW(TimeUtils::ConvertStringToDateTime("12x"), std::invalid_argument);
    // IsTime works in seconds, hence the division; being 120 seconds early or late both fall
    // outside the limit of 1.0.
    std::int64_t nowSeconds = TimeUtils::ConvertDateTimeToInt(DateTime::Now()) / 1000;
    EXPECT_TRUE(TimeUtils::IsTime(nowSeconds, 1.0));
    EXPECT_FALSE(TimeUtils::IsTime(nowSeconds - 120, 1.0));
    EXPECT_FALSE(TimeUtils::IsTime(nowSeconds + 120, 1.0));
}

// Failures come back as false or an empty result plus a log entry, so a caller that must tell a
// missing file from an empty one cannot rely on the returned text.
TEST_F(TempDir, FileUtilityNeverThrows) {
    platform::LogCapture capture;
    // Neither "new" nor "deeper" exists yet; writing creates the missing parent folders.
    EXPECT_TRUE(FileUtility::WriteText(P("new/deeper/a.txt"), "héllo"));
    EXPECT_EQ(FileUtility::ReadText(P("new/deeper/a.txt")), "héllo");
    EXPECT_TRUE(FileUtility::WriteText(P("new/deeper/a.txt"), "x"));  // truncates
    EXPECT_EQ(FileUtility::ReadText(P("new/deeper/a.txt")), "x");
    EXPECT_TRUE(FileUtility::WriteBytes(P("b.bin"), {0, 1, 2}));
    EXPECT_EQ(FileUtility::ReadBytes(P("b.bin")), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_TRUE(FileUtility::Exists(P("b.bin")));
    // Exists answers for files only, so a folder that is present still gives false.
    EXPECT_FALSE(FileUtility::Exists(P("new")));

    EXPECT_EQ(FileUtility::ReadText(P("missing.txt")), "");
    EXPECT_EQ(capture.Count(platform::LogLevel::Error, "read file exception => "), 1);
    EXPECT_TRUE(FileUtility::ReadBytes(P("missing.bin")).empty());
    EXPECT_EQ(FileUtility::ReadText(""), "");
    // The two entries come from missing.txt and missing.bin.
    EXPECT_EQ(capture.Count("read file exception"), 2);  // the empty path is not an error

    // A file where the folder should be.
    EXPECT_FALSE(FileUtility::WriteText(P("b.bin/x.txt"), "x"));
    EXPECT_EQ(capture.Count("FileUtility.WriteText() Write text exception : "), 1);
    EXPECT_FALSE(FileUtility::WriteBytes(P("b.bin/x.bin"), {1}));
    // The argument is a file path: the folder that would hold the file is made and returned.
    EXPECT_EQ(FileUtility::CreateFolder(P("made/f.txt")), P("made"));
    EXPECT_TRUE(fs::is_directory(root / "made"));
}

TEST_F(TempDir, ReadTextHonoursByteOrderMarks) {
    struct Case {
        std::string bytes, text;
    };
    // The mark picks the decoding and is dropped, and the text comes back as UTF-8. The lengths 6
    // and 8 are given because the bytes contain zeros, where a plain C string would end. The first
    // UTF-16 literal is split because "a" is a hex digit and would otherwise join the escape
    // before it.
    for (const auto& c : std::vector<Case>{{"\xEF\xBB\xBF{}", "{}"},
                                           {std::string("\xFF\xFE" "a\0\xE9\0", 6), "a\xC3\xA9"},
                                           {std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8), "a\xF0\x9F\x98\x80"},
                                           {"plain", "plain"}}) {
        // Binary mode keeps the stream from translating line endings, so the file holds exactly
        // these bytes.
        std::ofstream(root / "bom.txt", std::ios::binary) << c.bytes;
        EXPECT_EQ(FileUtility::ReadText(P("bom.txt")), c.text);
    }
}

TEST_F(TempDir, DurableWriteKeepsOldContentWhenInterrupted) {
    ASSERT_TRUE(FileUtility::WriteTextDurable(P("p/Character.json"), "old"));
    // The hook runs just before the rename that puts the new text in place. Throwing there
    // imitates a crash at the last moment, when the target must still hold "old".
    FileUtility::beforeDurableRename = [](const fs::path&) { throw std::runtime_error("power cut"); };
    std::string error;
    EXPECT_FALSE(FileUtility::WriteTextDurable(P("p/Character.json"), "new", &error));
    // The hook is static and would make later durable writes fail too, so it is cleared before the
    // retry.
    FileUtility::beforeDurableRename = nullptr;
    EXPECT_NE(error.find("power cut"), std::string::npos);
    EXPECT_EQ(FileUtility::ReadText(P("p/Character.json")), "old");
    EXPECT_TRUE(FileUtility::WriteTextDurable(P("p/Character.json"), "new"));
    EXPECT_EQ(FileUtility::ReadText(P("p/Character.json")), "new");
    EXPECT_FALSE(FileUtility::WriteTextDurable(P("p/Character.json/x"), "x"));
}

TEST(FileNames, OnlyPlainNamesAreSafe) {
    // Dots are refused only when they are the whole name, "." or ".."; "..a" and "a.." are
    // ordinary names.
    for (std::string_view good : {"a", "g_hair_a082", "x_-123", "..a", "a..", "a b"})
        EXPECT_TRUE(FileUtility::IsSafeFileName(good)) << good;
    // The explicit length 3 keeps the zero byte inside the view; without it the view would be just
    // "a", a good name.
    for (std::string_view bad : std::vector<std::string_view>{"", ".", "..", "../x", "a/b", "a\\b", "/abs", std::string_view("a\0b", 3)})
        EXPECT_FALSE(FileUtility::IsSafeFileName(bad)) << bad;
}

TEST(SystemInfo, SixLinesBuiltOnce) {
    const auto& info = Utils::SystemInfoCollector::GetInfo();
    std::string text(info.begin(), info.end());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_EQ(text.back(), '\n');
    // Heads after the first start with a newline, which proves that each opens its own line rather
    // than appearing inside another.
    for (const char* head : {"OS : ", "\nDevice : ", "\nCPU : ", "\nMEMORY : ", "\nGPU : ", "\nGraphics API : "})
        EXPECT_NE(text.find(head), std::string::npos) << head;
    // Equal addresses show that a second call returns the stored object instead of collecting
    // again.
    EXPECT_EQ(&Utils::SystemInfoCollector::GetInfo(), &info);
}

// The member initialisers double as the values for keys missing from the JSON, so "n" differs from
// an empty string on purpose of the test below.
struct Record {
    std::string name = "n";
    int count = 0;
    std::vector<double> values;
};
// The listed names become the JSON keys, and their order here is the order in the output; a new
// field has to be added to this list to be written or read.
QFRAME_JSON_RECORD(Record, name, count, values)

TEST(JsonFacade, RecordsMapsAndHelper) {
    Record r{"z", 2, {0.5}};
    EXPECT_EQ(QFrame::Json::ToJson(r), R"({"name":"z","count":2,"values":[0.5]})");
    EXPECT_EQ(QFrame::Json::ToJson(r, true), "{\n  \"name\": \"z\",\n  \"count\": 2,\n  \"values\": [\n    0.5\n  ]\n}");
    // The missing name keeps its initial "n", and the unknown key "extra" is ignored rather than
    // rejected.
    auto back = QFrame::Json::ToObject<Record>(R"({"count":3,"extra":true})");
    EXPECT_EQ(back.name, "n");
    EXPECT_EQ(back.count, 3);
    EXPECT_THROW(QFrame::Json::ToObject<Record>("{"), nlohmann::json::exception);

    // Values are flattened to text: strings lose their quotes, null becomes empty, and other
    // values keep their compact JSON form, even a nested object. Keys stay in source order, "b"
    // before "a".
    auto map = QFrame::Json::ToStringMap(R"({"b":"x","a":1.5,"c":true,"d":null,"e":{"k":[1]}})");
    std::vector<std::pair<std::string, std::string>> items(map.begin(), map.end());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                         {"b", "x"}, {"a", "1.5"}, {"c", "true"}, {"d", ""}, {"e", R"({"k":[1]})"}}));
    // The top level must be an object, because an array has no keys to map.
    EXPECT_ANY_THROW(QFrame::Json::ToStringMap("[1]"));

    // The helper is shared by the whole facade, so without one even a valid record cannot be
    // written.
    QFrame::Json::SetJsonHelper(nullptr);
    try {
        QFrame::Json::ToJson(r);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON helper is invalid.");
    }
    // A working helper is installed again for whatever uses the facade next in this process.
    QFrame::Json::SetJsonHelper(std::make_shared<QFrame::JsonHelper>());
}

}  // namespace

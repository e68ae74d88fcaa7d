// The resource version check: what it sends, when it stores the version and "is_change", which files it
// deletes, and that a failed deletion leaves the old version stored so the next start deletes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "assets/VersionCheck.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
namespace fs = std::filesystem;
using QFrame::OrderedJson;

namespace {

// Drives the VersionCheck component through a scripted reply and real files under root / "data",
// then judges it by what it leaves behind. A test seeds the files and Settings and scripts the
// answer first, because RunCheck adds the component and steps the frames in one go. Afterwards the
// sent form is read from the fake's request log, the stored values from Settings, and the
// deletions from the file system. Settings, the request log and the beforeDelete hook are shared
// state, so a test that runs the check more than once clears what the next run must not see.
class VersionCheckTest : public EditorTest {
protected:
    static constexpr const char* kUrl = "http://api.test/v1/get_version_check";
    // Each name ends in exactly "jsonData.json", the bare suffix included; that ending is what
    // marks a file for deletion here.
    const std::vector<std::string> kLists = {"femalehaircutjsonData.json", "maleskincolorjsonData.json",
                                             "femalesuit_newjsonData.json", "jsonData.json"};
    // Near misses that must survive: "femalehaircut.json" lacks the jsonData part, and
    // "jsonData.json.bak" has the whole suffix but not at the end.
    const std::vector<std::string> kOthers = {"Character.json", "femalehaircut.json", "jsonData.json.bak", "notes.txt"};

    void TearDown() override {
        // The hook belongs to the class, not to an instance, and a test's lambda may capture its
        // locals by reference, so it must not outlive the test.
        VersionCheck::beforeDelete = nullptr;
        EditorTest::TearDown();
    }
    void Touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "{}";
    }
    void SeedFiles() {
        for (const auto& n : kLists) Touch(root / "data" / n);
        for (const auto& n : kOthers) Touch(root / "data" / n);
        Touch(root / "data" / "sub" / "femalehaircutjsonData.json");
    }
    bool ListsThere() const {
        for (const auto& n : kLists)
            if (!fs::exists(root / "data" / n)) return false;
        return true;
    }
    // Not the opposite of ListsThere: with two of the four lists deleted, both return false.
    bool ListsGone() const {
        for (const auto& n : kLists)
            if (fs::exists(root / "data" / n)) return false;
        return true;
    }
    void OthersSurvive() const {
        for (const auto& n : kOthers) EXPECT_TRUE(fs::exists(root / "data" / n)) << n;
        EXPECT_TRUE(fs::exists(root / "data" / "sub" / "femalehaircutjsonData.json")) << "only the top level is cleared";
    }
    // data is spliced in as raw JSON, so a string value has to bring its own quotes: R"("4")"
    // gives "data":"4".
    void AnswerVersion(const std::string& data) {
        fake->Answer(kUrl, platform::FakeHttpAnswer::Ok(R"({"code":200,"err_msg":"","data":)" + data + "}"));
    }
    VersionCheck* RunCheck() {
        auto* check = platform::GameObject::Create("VersionCheck")->AddComponent<VersionCheck>();
        Frames(8);
        return check;
    }
    // Returns the first match in the log, so older requests must be cleared before a second run.
    // The fallback text equals no expected version, so a missing field fails the comparison.
    std::string SentVersion() const {
        for (const auto& r : fake->Requests())
            if (r.url == kUrl)
                for (const auto& [k, v] : r.form)
                    if (k == "res_version") return v;
        return "<not sent>";
    }
};

TEST_F(VersionCheckTest, StoresAndDeletesByTheVersionReply) {
    struct Case {
        const char* name;
        const char* stored;  // null: none stored
        std::string reply;
        const char* sent;
        const char* resVersionAfter;  // null: no key
        const char* isChangeAfter;
        bool deleted;
    };
    const Case cases[] = {
        {"first run sends 0; a new version is stored and the lists go", nullptr, R"({"res_version":"1","is_change":"1"})", "0", "1", "1", true},
        {"the same version rewrites only res_version", "5", R"({"res_version":"5","is_change":"1"})", "5", "5", "old", false},
        {"a number version equals its digits as text", "7", R"({"res_version":7,"is_change":1})", "7", "7", "old", false},
        {"a number version that differs is stored as its digits", "7", R"({"res_version":8,"is_change":0})", "7", "8", "0", true},
        {"versions compare as exact text", "1.0", R"({"res_version":"1","is_change":"1"})", "1.0", "1", "1", true},
        {"no is_change: nothing stored, nothing deleted", "3", R"({"res_version":"4"})", "3", "3", "old", false},
        {"no res_version: nothing stored, nothing deleted", "3", R"({"is_change":"1"})", "3", "3", "old", false},
        {"data that is no object changes nothing", nullptr, R"("4")", "0", nullptr, "old", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this a case would inherit the one before: the last expects no res_version key,
        // yet its predecessor leaves "3" stored.
        platform::Settings::DeleteAll();
        fake->ClearRequests();
        SeedFiles();
        if (k.stored) platform::Settings::SetString("res_version", k.stored);
        // A marker no reply contains: reading "old" afterwards proves that is_change was not
        // rewritten.
        platform::Settings::SetString("is_change", "old");
        AnswerVersion(k.reply);
        RunCheck();
        EXPECT_EQ(SentVersion(), k.sent);
        if (k.resVersionAfter) EXPECT_EQ(platform::Settings::GetString("res_version"), k.resVersionAfter);
        else EXPECT_FALSE(platform::Settings::HasKey("res_version"));
        EXPECT_EQ(platform::Settings::GetString("is_change"), k.isChangeAfter);
        if (k.deleted) EXPECT_TRUE(ListsGone());
        else EXPECT_TRUE(ListsThere());
        OthersSurvive();
    }
}

// No network or an HTTP error: the stored version and the lists stay, but the host's API root is taken.
TEST_F(VersionCheckTest, FailureKeepsEverythingAndTheRootIsTaken) {
    host.answers["_getRootUrl"] = "http://other.test";
    SeedFiles();
    platform::Settings::SetString("res_version", "2");
    fake->Answer("http://other.test/v1/get_version_check", platform::FakeHttpAnswer::Status(500, "Internal Server Error", "x"));
    RunCheck();
    // Stops the test before the index below if nothing was sent.
    ASSERT_EQ(fake->Requests().size(), 1u);
    EXPECT_EQ(fake->Requests()[0].url, "http://other.test/v1/get_version_check");
    EXPECT_EQ(platform::Settings::GetString("res_version"), "2");
    EXPECT_FALSE(platform::Settings::HasKey("is_change"));
    EXPECT_TRUE(ListsThere());
}

// A deletion that fails part-way keeps the old version stored: the next start sees the new version again and
// deletes what is left before storing it.
TEST_F(VersionCheckTest, FailedDeletionKeepsTheOldVersionSoTheNextStartDeletesAgain) {
    SeedFiles();
    platform::Settings::SetString("res_version", "1");
    AnswerVersion(R"({"res_version":"2","is_change":"1"})");
    int deletions = 0;
    VersionCheck::beforeDelete = [&](const fs::path&) {
        // The first call returns and the second throws, so the run breaks off between two lists.
        if (++deletions == 2) throw std::runtime_error("device busy");
    };
    RunCheck();
    EXPECT_EQ(platform::Settings::GetString("res_version"), "1");
    EXPECT_FALSE(ListsGone()) << "some lists are left";

    VersionCheck::beforeDelete = nullptr;
    // The first run also sent "1"; left in the log, it would satisfy the SentVersion check even if
    // the second run sent nothing.
    fake->ClearRequests();
    RunCheck();
    EXPECT_EQ(SentVersion(), "1");
    EXPECT_TRUE(ListsGone());
    EXPECT_EQ(platform::Settings::GetString("res_version"), "2");
    OthersSurvive();
}

}  // namespace

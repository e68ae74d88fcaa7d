// The host's folders as outside input: an answer that cannot be a folder of ours (nothing, a relative path, a
// file, a path below a file) is refused with one error line naming the host call, nothing is written anywhere,
// and each operation that needed the folder fails the way it fails, never as a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HelpFixture.h"

using namespace Tavimo::NetWork;
namespace fs = std::filesystem;

namespace {

class HostFolders : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        NetworkService::Reset();
        NetworkService::blockingWait = [](int) {};
        platform::HttpClient::SetTransport(fake);
        DownLoadOtherCharaterBundles::Forget();
        Touch("afile", "host data");
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        platform::HttpClient::SetTransport(nullptr);
        NetworkService::Reset();
        NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        HelpFixture::TearDown();
    }
    // The bad answers; nullopt is a host that answers null.
    struct Bad {
        const char* name;
        std::optional<std::string> answer;
    };
    std::vector<Bad> BadAnswers() const {
        return {{"null", std::nullopt},
                {"empty", ""},
                {"relative", "relative/folder"},
                {"a file", (root / "afile").string()},
                {"below a file", (root / "afile" / "sub").string()}};
    }
    void Answer(const std::string& call, const std::optional<std::string>& answer) {
        if (answer) host.answers[call] = *answer;
        else host.answers.erase(call);
    }
    // What a refused folder must not leave behind: nothing beside the process, nothing at the root, the file
    // the host named untouched.
    void ExpectNothingWritten() {
        for (const char* name : {"Character.json", "temp", "relative", "a_1"}) EXPECT_FALSE(fs::exists(name)) << name;
        EXPECT_FALSE(fs::exists("/Character.json"));
        EXPECT_FALSE(fs::exists("/temp/a_1"));
        std::ifstream in(root / "afile");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "host data");
    }
    std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
};

}  // namespace

// Refused answers give "" and one error line naming the call, however often the folder is asked for, until the
// host answers a usable folder again.
TEST_F(HostFolders, UnusableAnswersAreRefusedWithOneLineNamingTheCall) {
    for (const char* call : {"_getCurrentFeatureSaveBundleFolder", "_getCurrentUserInfoFolder"}) {
        auto ask = [call] {
            return std::string(call) == "_getCurrentUserInfoFolder" ? Help::GetCurrentUserInfoFolder() : Help::GetBodyABSaveFolder();
        };
        for (const auto& k : BadAnswers()) {
            SCOPED_TRACE(std::string(call) + " " + k.name);
            host.answers[call] = (root / call).string();
            EXPECT_EQ(ask(), (root / call).string() + "/") << "a folder not made yet is still the host's folder";
            Answer(call, k.answer);
            log.Clear();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(), "");
            EXPECT_EQ(log.Count(platform::LogLevel::Error, call), 1);
        }
    }
}

// Character.json needs the user-info folder: the write reports failure and the profile reads as the defaults.
TEST_F(HostFolders, ProfileWriteFailsWithoutAUserInfoFolder) {
    for (const auto& k : BadAnswers()) {
        SCOPED_TRACE(k.name);
        Answer("_getCurrentUserInfoFolder", k.answer);
        EXPECT_FALSE(Help::DictionaryToJson({{"femalehaircut", "g_hair_a082"}}));
        EXPECT_EQ(Help::JsonSelfCheck(), Help::getDefaultFemaleDict());
        ExpectNothingWritten();
    }
}

// Downloads need the bundle folder: the queue answers "saveFail" at once and sends nothing; the own-avatar
// run tells the host "failure", never "true".
TEST_F(HostFolders, DownloadsFailWithoutABundleFolder) {
    const std::string value = "http://ios.test/g_hair_a900,http://cdn.test/g_hair_a900,g_hair_a900";
    const std::string profile = (root / "user" / "other.json").string();
    std::ofstream(profile) << Help::ProfileToJson({{"femalehaircut", value}, {"femalehead", "g_head_a"}});
    for (const auto& k : BadAnswers()) {
        SCOPED_TRACE(k.name);
        Answer("_getCurrentFeatureSaveBundleFolder", k.answer);
        std::vector<std::string> results;
        NetworkService::DownloadFileForAsset(
            "http://cdn.test/a", {}, [&](const DownloadResultMap& m) { results.push_back(m.Get(Help::RESULT)); }, nullptr,
            ProgessType::fulldose, Help::GetBodyABSaveFolder(), "a_1");
        EXPECT_EQ(results, (std::vector<std::string>{Help::Fail}));

        host.calls.clear();
        DownLoadOtherCharaterBundles::instance().DownLoadOtherWithJson(profile, nullptr);
        std::vector<std::string> statuses;
        for (const auto& c : host.CallsOf("_unityDownloadDataStatus")) statuses.push_back(c.texts.at(0));
        EXPECT_EQ(statuses, (std::vector<std::string>{"failure"}));
        EXPECT_TRUE(fake->Requests().empty());
        ExpectNothingWritten();
    }
}

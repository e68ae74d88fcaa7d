// Fetching every pack a whole profile names, over the scripted transport: what the host hears, in which
// order, and when the caller is called back.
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
#include "tests/support/PackMaker.h"
#include "tests/support/ZipMaker.h"

using namespace platform;
using namespace Tavimo::NetWork;
namespace fs = std::filesystem;

namespace {

// "iosUrl,androidUrl,name" of a pack served at http://cdn.test/<name>.
std::string Value(const std::string& name) { return "http://ios.test/" + name + ",http://cdn.test/" + name + "," + name; }
std::string Url(const std::string& name) { return "http://cdn.test/" + name; }
// A suit archive's value, as the suit lists give it.
std::string SuitValue(const std::string& name) {
    return "http://ios.test/" + name + ".zip,http://cdn.test/" + name + ".zip," + name;
}

class OtherBundlesTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        NetworkService::Reset();
        NetworkService::blockingWait = [](int) {};
        HttpClient::SetTransport(fake);
        DownLoadOtherCharaterBundles::Forget();
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        HttpClient::SetTransport(nullptr);
        NetworkService::Reset();
        NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        HelpFixture::TearDown();
    }
    DownLoadOtherCharaterBundles& D() { return DownLoadOtherCharaterBundles::instance(); }
    // The callback marks its place among the host calls as "callback".
    DownLoadOtherCharaterBundles::Handler Callback() {
        return [this](const QFrame::StringMap& profile) {
            host.calls.push_back({"callback", {}});
            calledBackWith = profile;
            packsAtCallback = PresentPacks();
        };
    }
    // The download host calls and the callback, in order: "process 0.5", "status true", "callback".
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls) {
            if (c.name == "_unityDownloadProcess") out.push_back("process " + c.texts.at(0));
            else if (c.name == "_unityDownloadDataStatus") out.push_back("status " + c.texts.at(0));
            else if (c.name == "callback") out.push_back("callback");
        }
        return out;
    }
    void Settle() {
        for (int i = 0; i < 500 && (fake->ActiveCount() > 0 || NetworkService::GetAssetBundlehttpRequestsListCount() > 0); ++i)
            fake->Pump();
        for (int i = 0; i < 3; ++i) fake->Pump();
    }
    std::vector<std::string> PresentPacks() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root / "bundle", ec))
            if (e.path().filename() != "temp") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> RequestedUrls() const {
        std::vector<std::string> out;
        for (const auto& r : fake->Requests()) out.push_back(r.url);
        return out;
    }
    std::string Save(const std::string& name) { return Help::GetSaveBundleName(Value(name)); }

    std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
    QFrame::StringMap calledBackWith;
    std::vector<std::string> packsAtCallback;
};

// Nothing to fetch (packs that ship with the app, packs and suit folders already on disk, a missing profile
// file that falls back to the defaults): "1", "true", then the callback, before the call returns.
TEST_F(OtherBundlesTest, NothingMissingAnswersAtOnceInOrder) {
    Touch("bundle/" + Save("g_hair_a900"));
    fs::create_directories(root / "bundle" / Save("g_a900"));
    struct Case {
        const char* name;
        QFrame::StringMap profile;  // empty: the profile file is missing
    };
    std::vector<Case> cases = {
        {"shipped with the app", {{"femalehead", "g_head_a"}, {"femalehaircut", "g_hair_a082"}, {"femalesuit", "g_a114"}}},
        {"already downloaded", {{"femalehaircut", Value("g_hair_a900")}, {"femalehaircutcolor", "RGBA(0.1, 0.2, 0.3, 1.0)"},
                                {"femalesuit", Value("g_a900")}}},
        {"missing file", {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        host.calls.clear();
        std::string path = (root / "user" / "other.json").string();
        fs::remove(path);
        if (!k.profile.empty()) std::ofstream(path) << Help::ProfileToJson(k.profile);
        D().DownLoadOtherWithJson(path, Callback());
        EXPECT_EQ(Events(), (std::vector<std::string>{"process 1", "status true", "callback"}));
        EXPECT_EQ(calledBackWith, k.profile.empty() ? Help::getDefaultFemaleDict() : k.profile);
    }
    EXPECT_TRUE(fake->Requests().empty());
}

// Two missing packs: progress 0.5 when the first is in, 1 with the second; the callback comes first, then
// "1" and "true". The platform's URL (the second) is fetched and the packs land under their save names.
TEST_F(OtherBundlesTest, DownloadingRunReportsSharesAndCallsBackFirst) {
    fake->Answer(Url("g_hair_a901"), FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 45)));
    fake->Answer(Url("g_glasses_a901"), FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 46)));
    QFrame::StringMap profile{{"femalehead", "g_head_a"},
                              {"femalehaircut", Value("g_hair_a901")},
                              {"femalehaircutcolor", "RGBA(0.392, 0.271, 0.188, 1.000)"},
                              {"femaleglass", Value("g_glasses_a901")}};
    D().DownLoadOrCopyAssetBundle(profile, Callback());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(D().iDownloadStartCount, 2);
    Settle();
    EXPECT_EQ(Events(), (std::vector<std::string>{"process 0.5", "process 1", "callback", "process 1", "status true"}));
    EXPECT_EQ(RequestedUrls(), (std::vector<std::string>{Url("g_hair_a901"), Url("g_glasses_a901")}));
    std::vector<std::string> both{Save("g_glasses_a901"), Save("g_hair_a901")};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(packsAtCallback, both) << "every pack is on disk when the caller hears";
    EXPECT_TRUE(calledBackWith.empty()) << "the dictionary read last by DownLoadOtherWithJson (none yet)";
}

// A suit whose folder exists is skipped; a missing one is fetched as save name + ".zip" and unpacked.
TEST_F(OtherBundlesTest, SuitFoldersAndArchives) {
    fs::create_directories(root / "bundle" / Save("g_a902"));
    std::vector<std::uint8_t> zip = testzip::Make({{"b_tops", "T"}, {"b_bottoms", "B"}}, root / "data" / "suit.zip");
    ASSERT_FALSE(zip.empty());
    fake->Answer(Url("b_a902.zip"), FakeHttpAnswer::Ok(std::string(zip.begin(), zip.end())));
    const std::string folder = Help::GetSaveBundleName(SuitValue("b_a902"));
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalesuit", Value("g_a902")}, {"malesuit", SuitValue("b_a902")}},
                                  Callback());
    EXPECT_EQ(D().waitingFor(), (std::set<std::string>{folder + ".zip"}));
    Settle();
    EXPECT_EQ(RequestedUrls(), (std::vector<std::string>{Url("b_a902.zip")}));
    EXPECT_TRUE(fs::is_regular_file(root / "bundle" / folder / "b_tops"));
    EXPECT_FALSE(fs::exists(root / "bundle" / (folder + ".zip")));
    EXPECT_EQ(Events().back(), "status true");
}

// One failed download of two: "failure", and the caller is never called back.
TEST_F(OtherBundlesTest, OneFailureMeansNoCallback) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
    };
    std::vector<Case> cases = {
        {"server error", FakeHttpAnswer::Status(404, "Not Found", "no")},
        {"processing time-out", FakeHttpAnswer::Broken("ab", HttpEndState::TimedOut, "t", 100)},
        {"dropped", FakeHttpAnswer::Broken("ab", HttpEndState::Error, "partial", 100)},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        host.calls.clear();
        fs::remove_all(root / "bundle");
        fs::create_directories(root / "bundle");
        fake->Answer(Url("g_hair_a903"), FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 47)));
        fake->Answer(Url("g_glasses_a903"), k.answer);
        D().DownLoadOrCopyAssetBundle(
            QFrame::StringMap{{"femalehaircut", Value("g_hair_a903")}, {"femaleglass", Value("g_glasses_a903")}}, Callback());
        Settle();
        auto events = Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "status failure"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "callback"), 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "status true"), 0);
        EXPECT_FALSE(fs::exists(root / "bundle" / Save("g_glasses_a903")));
    }
    // Offline: each download answers at once, each with "failure".
    host.calls.clear();
    App::SetInternetReachability(NetworkReachability::NotReachable);
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a904")}}, Callback());
    EXPECT_EQ(Events(), (std::vector<std::string>{"status failure"}));
}

// Calls that wait at once: each has its own callback and its own packs, and hears once, when its own packs
// are in; a pack another call is still waiting for neither completes nor blocks it.
TEST_F(OtherBundlesTest, OverlappingCallsEachHearOnceWhenTheirOwnPacksAreIn) {
    fake->Answer(Url("g_hair_a905"), FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 21)));
    fake->Answer(Url("g_glasses_a905"), FakeHttpAnswer::Ok(testzip::PackOfSize(90000, 22)));
    int first = 0, second = 0;
    std::vector<std::string> firstSaw;
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a905")}},
                                  [&](const QFrame::StringMap&) { ++first; firstSaw = PresentPacks(); });
    fake->Pump();
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femaleglass", Value("g_glasses_a905")}, {"femalehaircut", Value("g_hair_a905")}},
                                  [&](const QFrame::StringMap&) { ++second; packsAtCallback = PresentPacks(); });
    EXPECT_EQ(D().waitingCalls(), 2u);
    for (int i = 0; i < 200 && first == 0; ++i) fake->Pump();
    ASSERT_EQ(first, 1) << "the first call's only pack is in";
    EXPECT_EQ(second, 0) << "the second still waits for its glasses";
    EXPECT_EQ(firstSaw, (std::vector<std::string>{Save("g_hair_a905")}));
    Settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    std::vector<std::string> both{Save("g_glasses_a905"), Save("g_hair_a905")};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(packsAtCallback, both);
    EXPECT_EQ(fake->Requests().size(), 2u) << "the hair transfer served both calls";
    EXPECT_EQ(D().waitingCalls(), 0u);
    EXPECT_EQ(Events().back(), "status true");

    // The same pack asked for again while its transfer runs (and twice within one call): one transfer, and
    // each call hears once.
    host.calls.clear();
    fake->ClearRequests();
    first = second = 0;
    fake->Answer(Url("g_hair_a906"), FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 23)));
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a906")}}, [&](const QFrame::StringMap&) { ++first; });
    fake->Pump();
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a906")}, {"malehaircut", Value("g_hair_a906")}},
                                  [&](const QFrame::StringMap&) { ++second; });
    EXPECT_EQ(D().iDownloadStartCount, 1);
    Settle();
    EXPECT_EQ(fake->Requests().size(), 1u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Events().back(), "status true");
}

// A failed pack ends every call waiting for it, without a callback; a call that does not need it completes.
TEST_F(OtherBundlesTest, AFailedPackEndsOnlyTheCallsWaitingForIt) {
    fake->Answer(Url("g_hair_a911"), FakeHttpAnswer::Status(404, "Not Found", "no"));
    fake->Answer(Url("g_glasses_a911"), FakeHttpAnswer::Ok(testzip::PackOfSize(600, 24)));
    int withHair = 0, withoutHair = 0;
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a911")}, {"femaleglass", Value("g_glasses_a911")}},
                                  [&](const QFrame::StringMap&) { ++withHair; });
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femaleglass", Value("g_glasses_a911")}},
                                  [&](const QFrame::StringMap&) { ++withoutHair; });
    Settle();
    EXPECT_EQ(withHair, 0);
    EXPECT_EQ(withoutHair, 1);
    EXPECT_EQ(D().waitingCalls(), 0u);
    // A later success of the failed name completes nothing that failed before.
    fake->Answer(Url("g_hair_a911"), FakeHttpAnswer::Ok(testzip::PackOfSize(600, 25)));
    D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a911")}}, [&](const QFrame::StringMap&) { ++withoutHair; });
    Settle();
    EXPECT_EQ(withHair, 0);
    EXPECT_EQ(withoutHair, 2);
}

// Bundle names that are not plain file names never become paths: skipped with a log line, counted as done.
TEST_F(OtherBundlesTest, UnsafeBundleNamesAreSkipped) {
    fake->Answer(Url("g_glasses_a907"), FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 48)));
    for (std::string bad : {"../../escape", "a/b", "..", "x\\y"}) {
        SCOPED_TRACE(bad);
        host.calls.clear();
        fake->ClearRequests();
        fs::remove_all(root / "bundle");
        fs::create_directories(root / "bundle");
        const std::string badValue = "http://ios.test/p,http://cdn.test/p," + bad;
        D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", badValue}}, Callback());
        EXPECT_EQ(Events(), (std::vector<std::string>{"process 1", "status true", "callback"})) << "nothing to wait for";
        host.calls.clear();
        D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalesuit", badValue}, {"femaleglass", Value("g_glasses_a907")}},
                                      Callback());
        Settle();
        EXPECT_EQ(RequestedUrls(), (std::vector<std::string>{Url("g_glasses_a907")}));
        EXPECT_EQ(Events().back(), "status true");
        EXPECT_FALSE(fs::exists(root / "escape"));
        EXPECT_EQ(PresentPacks(), (std::vector<std::string>{Save("g_glasses_a907")}));
    }
    bool logged = false;
    for (const auto& line : log.Lines()) logged = logged || line.text.find("skips femalehaircut") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Losing the network cancels the queue and tells the host, with or without a run; other changes do nothing.
TEST_F(OtherBundlesTest, NetworkLossCancelsAndReportsFailure) {
    D();
    NetWorkCheck::netWorkCheckDelegate.Invoke(0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"status failure"}));
    host.calls.clear();
    fake->Answer(Url("g_hair_a908"), FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 24)));
    fake->Answer(Url("g_glasses_a908"), FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 49)));
    D().DownLoadOrCopyAssetBundle(
        QFrame::StringMap{{"femalehaircut", Value("g_hair_a908")}, {"femaleglass", Value("g_glasses_a908")}}, Callback());
    fake->Pump();
    NetWorkCheck::netWorkCheckDelegate.Invoke(1);
    NetWorkCheck::netWorkCheckDelegate.Invoke(2);
    EXPECT_TRUE(Events().empty());
    NetWorkCheck::netWorkCheckDelegate.Invoke(0);
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 0u);
    Settle();
    EXPECT_EQ(Events(), (std::vector<std::string>{"status failure"})) << "the cancelled transfer delivers nothing";
    EXPECT_EQ(fake->Requests().size(), 1u) << "the queued download was dropped";
}

}  // namespace

// What a failed result does to a pack file of that name already on disk: a time-out leaves it, any other
// failure deletes it, a result without "result" only reports; none of them completes the run.
TEST_F(OtherBundlesTest, FailedResultsAndThePackOnDisk) {
    struct Case {
        const char* result;  // nullptr: no "result" key
        bool fileKept;
    };
    const Case cases[] = {{"Processing the request Timed Out!", true},
                          {"Connection Timed Out!", true},
                          {"saveFail", false},
                          {"Request Aborted!", false},
                          {nullptr, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.result ? k.result : "no result");
        host.calls.clear();
        D().DownLoadOrCopyAssetBundle(QFrame::StringMap{{"femalehaircut", Value("g_hair_a910")}}, Callback());
        ASSERT_TRUE(D().waitingFor().contains(Save("g_hair_a910")));
        const fs::path file = root / "bundle" / Save("g_hair_a910");
        std::ofstream(file) << "pack";
        DownloadResultMap result;
        result.texts[Help::SAVE_BUNDLE_NAME] = Save("g_hair_a910");
        if (k.result) result.texts[Help::RESULT] = k.result;
        D().AssetBunldeDownLoadResult(result);
        EXPECT_EQ(Events(), (std::vector<std::string>{"status failure"}));
        EXPECT_EQ(fs::exists(file), k.fileKept);
        fs::remove(file);
        NetworkService::CancalRequest();
        Settle();
    }
}

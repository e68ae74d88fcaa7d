// The API client and the download queue, over the scripted transport (and once over the real one).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "assets/NetworkService.h"
#include "assets/TavimoInterface.h"
#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "host/server/ContentServer.h"
#include "platform/assets/Texture.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/HelpFixture.h"
#include "tests/support/PackMaker.h"
#include "tests/support/ZipMaker.h"

using namespace platform;
using namespace Tavimo::NetWork;
namespace fs = std::filesystem;

namespace {

// Counts both kinds of callback, so a test can tell a reply that was lost (sum 0) from one
// delivered twice or to both sides (sum 2).
struct ApiOutcome {
    int successes = 0;
    int fails = 0;
    QFrame::OrderedJson data;
    std::string error;
};

// Records each result and progress value of one download in order. Saver() and Progress() return
// lambdas that hold this object's address, so it must neither move nor die while its download can
// still call back.
struct DownloadOutcome {
    std::vector<DownloadResultMap> results;
    std::vector<float> progress;
    SaveResultAction Saver() {
        return [this](const DownloadResultMap& m) { results.push_back(m); };
    }
    DownloadProgressAction Progress() {
        return [this](float v) { progress.push_back(v); };
    }
};

// Reads in binary, so the bytes compare exactly. A file that is missing or cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the service over a scripted transport that moves only when the test calls Pump(), so a test
// can stop between the head, a fragment and the end of a transfer and look at the state there.
class NetworkServiceTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        host.answers["_getRootUrl"] = "http://api.test/root";
        host.answers["_getDid"] = "dev-9";
        host.answers["_getAppCurrentVersion"] = "3.2.1";
        // Comes after the host answers, so that the first call of the test asks for the root set
        // above and no state of an earlier test remains.
        NetworkService::Reset();
        // Takes the place of the real sleep before a download: the tests run without delay, and
        // the lengths asked for can be checked afterwards.
        NetworkService::blockingWait = [this](int ms) { waits.push_back(ms); };
        HttpClient::SetTransport(fake);
    }
    // The wait hook holds this fixture's address, and a test may have subscribed a lambda that
    // refers to its own locals. Both are static and would be left dangling if they were not
    // cleared here.
    void TearDown() override {
        HttpClient::SetTransport(nullptr);
        NetworkService::Reset();
        NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        HelpFixture::TearDown();
    }

    // Sends one API call and books its answer in o, which the callbacks hold by reference: o has
    // to live until the call has ended or the transport is no longer pumped.
    void Post(const std::string& path, const QFrame::StringMap* fields, ApiOutcome& o) {
        NetworkService::PostHttpRequest(
            path, fields,
            [&o](const SuccessMap& m) {
                ++o.successes;
                o.data = m.at(TavimoInterface::REQUESTRS);
            },
            [&o](const FailMap& m) {
                ++o.fails;
                o.error = m.find(TavimoInterface::ERRORMESSAGE)->second;
            });
    }
    // Pumps until nothing is in flight or queued (bounded).
    void Settle() {
        // Both conditions are needed: between two downloads the queue may be empty while a
        // transfer runs, or the other way round. The limit of 500 turns a transfer that never ends
        // into a failed check instead of a hang.
        for (int i = 0; i < 500 && (fake->ActiveCount() > 0 || NetworkService::GetAssetBundlehttpRequestsListCount() > 0); ++i)
            fake->Pump();
        // Pumps a little past the idle point, so that a late or repeated callback is still counted
        // by the checks that follow.
        for (int i = 0; i < 3; ++i) fake->Pump();
    }
    void Download(const std::string& url, const std::string& name, DownloadOutcome& o,
                  ProgessType mode = ProgessType::fulldose) {
        NetworkService::DownloadFileForAsset(url, {}, o.Saver(), o.Progress(), mode, Bundle(), name);
    }
    // Lists what is left of partial files. A "temp" that is missing or is no folder also gives an
    // empty list, so an empty result does not prove that the folder exists.
    std::vector<std::string> TempFiles() {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root / "bundle" / "temp", ec)) out.push_back(e.path().filename().string());
        return out;
    }
    std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
    std::vector<int> waits;
};

}  // namespace

// ---------------------------------------------------------------- API

// The form holds the caller's fields in order, then the common ones (a caller's "sex" and the common one
// both); the headers carry the device and app facts; a relative path goes under the host's API root.
TEST_F(NetworkServiceTest, PostFieldsHeadersAndRoot) {
    struct Case {
        const char* name;
        Tavimo::Resources::Sex sex;
        bool nullMap;
        HttpFields form;
    };
    // The common "sex" comes from the profile, "2" for female and "1" for male, and does not
    // replace the caller's "0": both are sent, the caller's first. A null map sends an empty form,
    // without even the common fields.
    std::vector<Case> cases = {
        {"female", Tavimo::Resources::Sex::female, false,
         {{"sex", "0"}, {"type", "haircut"}, {"app_version", "1.0"}, {"channel", "android"}, {"sex", "2"}}},
        {"male", Tavimo::Resources::Sex::male, false,
         {{"sex", "0"}, {"type", "haircut"}, {"app_version", "1.0"}, {"channel", "android"}, {"sex", "1"}}},
        {"null map", Tavimo::Resources::Sex::female, true, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Drops the requests of the case before, so that Requests()[0] is the one sent by this
        // case. Nothing is pumped in this test; the requests are examined as they were sent and
        // need no answer.
        fake->ClearRequests();
        Tavimo::Resources::CharacterProfile::instance().sex = k.sex;
        QFrame::StringMap fields{{"sex", "0"}, {"type", "haircut"}};
        ApiOutcome o;
        Post(TavimoInterface::GET_BODY_TYPE_LIST_INFO, k.nullMap ? nullptr : &fields, o);
        ASSERT_EQ(fake->Requests().size(), 1u);
        const auto& r = fake->Requests()[0];
        EXPECT_EQ(r.method, HttpMethod::Post);
        // The host's root has no closing slash; the service puts one between it and the relative
        // path.
        EXPECT_EQ(r.url, "http://api.test/root/v1/get_body_type_list_info");
        EXPECT_EQ(r.form, k.form);
        EXPECT_EQ(r.headers, (HttpFields{{"did", "dev-9"}, {"dtype", "android"}, {"app", "com.tavimo.app"}, {"version", "3.2.1"}}));
    }
    // The three posts above share one question to the host. The absolute URL below is no part of
    // this count.
    EXPECT_EQ(host.CallsOf("_getRootUrl").size(), 1u) << "the root is read once, on first use";

    fake->ClearRequests();
    ApiOutcome o;
    Post("https://other.test/v1/x", nullptr, o);
    ASSERT_EQ(fake->Requests().size(), 1u);
    // An address that already has its scheme and host is sent unchanged, without the API root in
    // front.
    EXPECT_EQ(fake->Requests()[0].url, "https://other.test/v1/x");
}

// A host without a usable root leaves the built-in one.
TEST_F(NetworkServiceTest, RootFallsBackToBuiltIn) {
    // Covers the three kinds of unusable answer: nothing at all, a scheme other than the web's,
    // and text that is no URL.
    for (const char* answer : {"", "ftp://x/", "garbage"}) {
        SCOPED_TRACE(answer);
        NetworkService::Reset();
        host.answers["_getRootUrl"] = answer;
        EXPECT_EQ(NetworkService::getRequestUrl("v1/get_version_check"), TavimoInterface::TEST_ROOTURL + "v1/get_version_check");
    }
    NetworkService::Reset();
    host.answers["_getRootUrl"] = "http://api.test/r/";
    EXPECT_EQ(NetworkService::getRequestUrl("v1/a"), "http://api.test/r/v1/a");
}

// A host that knows its root only later: each call asks again until a usable root arrives, then no more; the
// fall-back to the built-in root is one error line for the run, however many calls it serves.
TEST_F(NetworkServiceTest, RootIsAskedAgainUntilUsable) {
    struct Step {
        std::optional<std::string> answer;  // nullopt: the host answers null
        std::string url;
    };
    // The service is not reset between the steps, so each one starts from what the step before
    // left. The last step changes the host's answer after a usable root was accepted; the URL
    // still shows the earlier root, which proves that it is kept.
    const std::vector<Step> steps = {
        {std::nullopt, TavimoInterface::TEST_ROOTURL + "v1/a"},
        {"", TavimoInterface::TEST_ROOTURL + "v1/a"},
        {"ftp://x/", TavimoInterface::TEST_ROOTURL + "v1/a"},
        {"http://api.test/late", "http://api.test/late/v1/a"},
        {"http://api.test/other/", "http://api.test/late/v1/a"},
    };
    int asked = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].answer) host.answers["_getRootUrl"] = *steps[i].answer;
        else host.answers.erase("_getRootUrl");
        EXPECT_EQ(NetworkService::getRequestUrl("v1/a"), steps[i].url);
        asked = static_cast<int>(host.CallsOf("_getRootUrl").size());
        // The count grows with each step up to the first usable root: 1, 2, 3, 4. The fifth step
        // must not ask again, hence the cap of 4.
        EXPECT_EQ(asked, static_cast<int>(std::min<std::size_t>(i + 1, 4)));
    }
    // Three steps fell back to the built-in root, yet only one line may be logged.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "no usable API root"), 1);
}

// Every reply reaches exactly one callback: the data of a 200 envelope, or a failure text that says why.
TEST_F(NetworkServiceTest, ReplyEnvelope) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        bool success;
        std::string dataOrError;  // data as JSON text, or the error text (a prefix for malformed replies)
    };
    // The HTTP status is judged before the envelope. With status 200 and code 500 the error is the
    // envelope's err_msg, "bad type"; with status 404 it is the raw body, even if that is an
    // envelope too. Status 304 is read like a 200. A "data" of null is a success, whereas a
    // missing "data" counts as malformed.
    std::vector<Case> cases = {
        {"number code", FakeHttpAnswer::Ok(R"({"code":200,"data":{"a":1},"err_msg":""})"), true, R"({"a":1})"},
        {"text code", FakeHttpAnswer::Ok(R"({"code":"200","data":[1,"x"]})"), true, R"([1,"x"])"},
        {"null data", FakeHttpAnswer::Ok(R"({"code":200,"data":null})"), true, "null"},
        {"server error code", FakeHttpAnswer::Ok(R"({"code":500,"data":null,"err_msg":"bad type"})"), false, "bad type"},
        {"http error", FakeHttpAnswer::Status(404, "Not Found", "nope"), false, "nope"},
        {"http error with an envelope", FakeHttpAnswer::Status(404, "Not Found", R"({"code":404,"err_msg":"gone"})"), false,
         R"({"code":404,"err_msg":"gone"})"},
        {"not modified", FakeHttpAnswer::Status(304, "Not Modified", R"({"code":"200","data":"same"})"), true, R"("same")"},
        {"not json", FakeHttpAnswer::Ok("<html>"), false, "Malformed reply"},
        {"not an object", FakeHttpAnswer::Ok("[1,2]"), false, "Malformed reply"},
        {"no code", FakeHttpAnswer::Ok(R"({"data":1})"), false, "Malformed reply"},
        {"no data", FakeHttpAnswer::Ok(R"({"code":200})"), false, "Malformed reply"},
        {"no err_msg", FakeHttpAnswer::Ok(R"({"code":404})"), false, "Malformed reply"},
        {"refused", FakeHttpAnswer::NoResponse(HttpEndState::Error, "Couldn't connect"), false,
         "Request Finished with Error! Couldn't connect"},
        {"connect time-out", FakeHttpAnswer::NoResponse(HttpEndState::ConnectionTimedOut, "t"), false, "Connection Timed Out!"},
        {"processing time-out", FakeHttpAnswer::Broken("{\"co", HttpEndState::TimedOut, "t"), false,
         "Processing the request Timed Out!"},
        {"aborted", FakeHttpAnswer::Broken("{\"co", HttpEndState::Aborted, ""), false, "Request Aborted!"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        fake->Answer(TavimoInterface::BaseURL + "v1/get_body_list_info", k.answer);
        fake->Answer("http://api.test/root/v1/get_body_list_info", k.answer);
        QFrame::StringMap fields{{"type", "haircut"}};
        ApiOutcome o;
        Post(TavimoInterface::GET_BODY_LIST_INFO, &fields, o);
        Settle();
        // The sum catches a reply that calls neither side as well as one that calls both; the next
        // check then says which side it was.
        EXPECT_EQ(o.successes + o.fails, 1);
        EXPECT_EQ(o.successes == 1, k.success);
        if (k.success) {
            // The JSON type keeps the order of its keys and dump() writes no spaces, so the text
            // can be compared directly.
            EXPECT_EQ(o.data.dump(), k.dataOrError);
        } else {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. Malformed replies may therefore add their own details after the expected
            // words.
            EXPECT_EQ(o.error.rfind(k.dataOrError, 0), 0u) << o.error;
        }
    }
}

// There is no Settle() here on purpose: the failure callback has to run inside the call itself,
// because with no request sent no later pump would bring it.
TEST_F(NetworkServiceTest, OfflineFailsAtOnce) {
    App::SetInternetReachability(NetworkReachability::NotReachable);
    ApiOutcome o;
    QFrame::StringMap fields{{"res_version", "0"}};
    Post(TavimoInterface::GET_VERSION_CHECK, &fields, o);
    EXPECT_EQ(o.fails, 1) << "before PostHttpRequest returns";
    EXPECT_EQ(o.error, "无网络，请检查网络连接！");
    EXPECT_TRUE(fake->Requests().empty());
}

// The token key lives in the settings; it is never logged and never sent.
TEST_F(NetworkServiceTest, TokenKeyStaysLocal) {
    std::string key = TavimoInterface::APP_KEY();
    ASSERT_EQ(key.size(), 32u);
    // The key has to be 32 lowercase hex digits. The cast matters: isxdigit has no defined
    // behaviour for a negative char.
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c); }));
    EXPECT_EQ(Settings::GetString(TavimoInterface::APP_KEY_SETTING), key);
    // The token contains the current time, which may tick over between the calls. Taking the time
    // on both sides lets the token match either the earlier or the later value.
    std::string before = Help::GetCurrTime();
    std::string token = NetworkService::creatToken();
    std::string after = Help::GetCurrTime();
    EXPECT_TRUE(token == Help::GetMD5(TavimoInterface::APP_VESION + before + key) ||
                token == Help::GetMD5(TavimoInterface::APP_VESION + after + key));
    // Puts a known key into the settings. From here on the log is searched for both keys, and the
    // requests for the first half of the known one, so that a key sent only in part is found too.
    Settings::SetString(TavimoInterface::APP_KEY_SETTING, "0123456789abcdef0123456789abcdef");
    EXPECT_NE(NetworkService::creatToken(), token) << "the key is read from the settings";

    QFrame::StringMap fields{{"type", "x"}};
    ApiOutcome o;
    Post(TavimoInterface::GET_BODY_LIST_INFO, &fields, o);
    // The reply is handled before the log is searched, so lines written while handling it are
    // covered as well.
    Settle();
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("0123456789abcdef0123456789abcdef"), std::string::npos) << line.text;
    }
    for (const auto& r : fake->Requests()) {
        for (const auto& [k, v] : r.form) EXPECT_EQ(v.find("0123456789abcdef"), std::string::npos);
        for (const auto& [k, v] : r.headers) EXPECT_EQ(v.find("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(r.url.find("0123456789abcdef"), std::string::npos);
    }
}

// ---------------------------------------------------------------- image download

// The image download with its file cache: a fetched image is decoded and kept under the hash of its URL, a
// kept one is used without the network, and every failure answers once without keeping anything.
TEST_F(NetworkServiceTest, ImageDownloadWithFileCache) {
    // A picture of 3 by 2 with one marked pixel. The target textures start as 1 by 1, so the width
    // alone shows whether the download was decoded into them.
    auto source = std::make_shared<Texture2D>(3, 2);
    source->SetPixel(2, 1, {10, 20, 30, 255});
    const std::vector<std::uint8_t> pngBytes = source->EncodeToPNG();
    const std::string png(pngBytes.begin(), pngBytes.end());
    const std::string folder = (root / "data" / "images").string();
    fs::create_directories(folder);
    // Keeps each map the callback receives; comparing the whole list later proves both the content
    // and that there was just one answer.
    struct Answered {
        std::vector<QFrame::StringMap> maps;
    };
    // Settles before it returns, so the answer is complete when the caller looks at it. When a
    // kept file is used or the device is offline, there is nothing to pump and this costs nothing.
    auto fetch = [&](const std::string& url, std::shared_ptr<Texture2D> tex, Answered& a, const std::string& into) {
        NetworkService::ImageDownLoad(url, nullptr, [&a](const QFrame::StringMap& m) { a.maps.push_back(m); }, tex, into);
        Settle();
    };
    const QFrame::StringMap ok{{"ReqestResult", "1"}};
    const QFrame::StringMap failed{{"result", "图片下载失败"}};

    const std::string url = "http://cdn.test/icon.png";
    // The kept file is named by the hash of the full URL, so two URLs that differ only in their
    // query are kept apart.
    const std::string cache = folder + "/" + Help::StringToHashCode(url);
    fake->Answer(url, FakeHttpAnswer::Ok(png));
    auto tex = std::make_shared<Texture2D>(1, 1);
    Answered first;
    fetch(url, tex, first, folder);
    EXPECT_EQ(first.maps, (std::vector<QFrame::StringMap>{ok}));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->GetPixel(2, 1), (Rgba8{10, 20, 30, 255}));
    EXPECT_TRUE(ReadFile(cache) == png);

    // Kept: no request, even with the server broken or the device offline.
    fake->Answer(url, FakeHttpAnswer::Status(500, "Internal Server Error", "down"));
    // Forgets the first fetch, so that the empty request list below speaks for the second one
    // alone.
    fake->ClearRequests();
    App::SetInternetReachability(NetworkReachability::NotReachable);
    auto again = std::make_shared<Texture2D>(1, 1);
    Answered second;
    fetch(url, again, second, folder);
    EXPECT_EQ(second.maps, (std::vector<QFrame::StringMap>{ok}));
    EXPECT_EQ(again->GetPixel(2, 1), (Rgba8{10, 20, 30, 255}));
    EXPECT_TRUE(fake->Requests().empty());
    // This URL was never kept, so being offline shows here. The message comes under
    // "ErrorMessage", not "result", and lacks the closing exclamation mark of the API client's
    // offline text.
    Answered offline;
    fetch("http://cdn.test/other.png", again, offline, folder);
    EXPECT_EQ(offline.maps, (std::vector<QFrame::StringMap>{{{"ErrorMessage", "无网络，请检查网络连接"}}}));
    // The cases below need the network again; if this stayed offline they would all get the
    // offline answer instead of their own failure.
    App::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);

    struct Case {
        const char* name;
        FakeHttpAnswer answer;
    };
    // Half of a PNG sent without a length ends as a normal, finished reply. The transport cannot
    // notice the loss, so decoding has to refuse the picture.
    auto cut = FakeHttpAnswer::Ok(png.substr(0, png.size() / 2));
    cut.contentLength = false;
    const std::vector<Case> cases = {
        {"error status", FakeHttpAnswer::Status(404, "Not Found", "missing")},
        {"HTML with 200", FakeHttpAnswer::Ok("<html>login</html>")},
        {"image cut short", cut},
        {"no response", FakeHttpAnswer::NoResponse()},
        {"dropped", FakeHttpAnswer::Broken(png.substr(0, 10), HttpEndState::Error, "partial", static_cast<std::int64_t>(png.size()))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case has its own URL and so its own cache name; a file wrongly kept by one case
        // cannot be used by the next.
        const std::string bad = std::string("http://cdn.test/") + k.name;
        fake->Answer(bad, k.answer);
        auto t = std::make_shared<Texture2D>(1, 1);
        Answered a;
        fetch(bad, t, a, folder);
        EXPECT_EQ(a.maps, (std::vector<QFrame::StringMap>{failed}));
        // A failed download must not touch the caller's texture, which may already be on show: it
        // keeps its width of 1.
        EXPECT_EQ(t->width(), 1) << "the texture is left as it was";
        EXPECT_FALSE(fs::exists(folder + "/" + Help::StringToHashCode(bad)));
    }

    // A damaged kept file is fetched again and replaced.
    Utils::FileUtility::WriteText(cache, "not an image");
    // The URL was set to answer 500 further up. Without a good answer again, the damaged file
    // could not be replaced.
    fake->Answer(url, FakeHttpAnswer::Ok(png));
    Answered repaired;
    fetch(url, std::make_shared<Texture2D>(1, 1), repaired, folder);
    EXPECT_EQ(repaired.maps, (std::vector<QFrame::StringMap>{ok}));
    EXPECT_TRUE(ReadFile(cache) == png);

    // No usable cache folder: shown, not kept anywhere.
    fake->Answer("http://cdn.test/icon.png?v=2", FakeHttpAnswer::Ok(png));
    // The query makes this a URL that has not been kept yet, so both rounds go to the network. An
    // empty folder and a relative one are both refused as a place to keep files, but the picture
    // is still decoded and reported as a success.
    for (const std::string& into : {std::string(), std::string("relative")}) {
        Answered a;
        fetch("http://cdn.test/icon.png?v=2", std::make_shared<Texture2D>(1, 1), a, into);
        EXPECT_EQ(a.maps, (std::vector<QFrame::StringMap>{ok}));
    }
    // An empty folder joined with "/" and the hash would name a file in the root of the file
    // system; this makes sure that no such file was written.
    EXPECT_FALSE(fs::exists("/" + Help::StringToHashCode("http://cdn.test/icon.png?v=2")));
    EXPECT_FALSE(fs::exists("relative"));
}

// ---------------------------------------------------------------- downloads

// Progress per fragment in both modes; the file lands in the save folder and nothing of the download stays.
TEST_F(NetworkServiceTest, DownloadProgressAndPlacement) {
    struct Case {
        ProgessType mode;
        std::vector<float> progress;
    };
    // The 10000 bytes arrive as 4096, 4096 and 1808. In fulldose mode each report is the total so
    // far: 0.4096, 0.8192, 1.0. In augmenter mode it is the share of that fragment alone, 0.4096,
    // 0.4096, 0.1808, and the receiver has to add them up.
    std::string body = testzip::PackOfSize(10000, 7);
    fake->Answer("http://cdn.test/a.pack", FakeHttpAnswer::Ok(body));
    for (auto& k : std::vector<Case>{{ProgessType::fulldose, {0.4096f, 0.8192f, 1.0f}},
                                     {ProgessType::augmenter, {0.4096f, 0.4096f, 0.1808f}}}) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        DownloadOutcome o;
        Download("http://cdn.test/a.pack", "a_123", o, k.mode);
        Settle();
        ASSERT_EQ(o.progress.size(), k.progress.size());
        for (std::size_t i = 0; i < k.progress.size(); ++i) EXPECT_NEAR(o.progress[i], k.progress[i], 1e-4);
        ASSERT_EQ(o.results.size(), 1u);
        EXPECT_EQ(o.results[0].Get(Help::RESULT), Help::SUCCES);
        EXPECT_EQ(o.results[0].Get(Help::ASSETS_NAME), "a_123");
        EXPECT_EQ(o.results[0].Get(Help::SAVE_BUNDLE_NAME), "a_123");
        EXPECT_FALSE(o.results[0].Has("requestPar"));
        EXPECT_TRUE(ReadFile(root / "bundle" / "a_123") == body);
        EXPECT_TRUE(TempFiles().empty()) << "the partial file is gone";
        // The running flag and the live list must both be clear at the end; a flag left set would
        // keep the next download waiting in the queue.
        EXPECT_FALSE(NetworkService::bRequestNow());
        EXPECT_TRUE(NetworkService::getListForLiveRequestNow().empty());
    }
    // Downloads ask for a stream cut at 4096 bytes, which gives the progress steps above, bypass
    // caches, and start from the beginning: -1 stands for no range.
    const auto& r = fake->Requests().back();
    EXPECT_TRUE(r.stream);
    EXPECT_EQ(r.fragmentSize, 4096u);
    EXPECT_TRUE(r.disableCache);
    EXPECT_EQ(r.rangeFrom, -1);
    EXPECT_EQ(waits, (std::vector<int>{100, 100})) << "each call waits once, behind the seam";
}

// The stamp is the clock rounded to the nearest millisecond: it never falls below the rounded time before the
// call (a cut-off stamp does, whenever the clock stands in the second half of a millisecond).
TEST_F(NetworkServiceTest, TimeStringRoundsToTheNearestMillisecond) {
    using namespace std::chrono;
    // Rounds the way the stamp is expected to. With the clock at 1000.6 ms this gives 1001, while
    // a cut-off stamp would be 1000 and fall below the value taken before the call.
    auto rounded = [] { return round<milliseconds>(system_clock::now().time_since_epoch()).count(); };
    // A single call could land in the first half of a millisecond, where rounding and cutting off
    // agree. Many calls make it practically certain that the second half is met too.
    for (int i = 0; i < 2000; ++i) {
        const long long before = rounded();
        const std::string text = NetworkService::getTimeString();
        const long long after = rounded();
        ASSERT_FALSE(text.empty());
        // Checked ahead of the conversion, since stoll throws on text without a number and accepts
        // signs and trailing characters.
        ASSERT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) << text;
        const long long stamp = std::stoll(text);
        ASSERT_GE(stamp, before);
        ASSERT_LE(stamp, after);
    }
}

// The settings keys of a download (stamp + name) are gone once it ends, whatever the end.
TEST_F(NetworkServiceTest, DownloadLeavesNoKeys) {
    fake->Answer("http://cdn.test/ok", FakeHttpAnswer::Ok(testzip::PackOfSize(3000)));
    fake->Answer("http://cdn.test/err", FakeHttpAnswer::Broken("ab", HttpEndState::Error, "x", 10));
    fake->Answer("http://cdn.test/404", FakeHttpAnswer::Status(404, "Not Found", "missing"));
    // One download for each kind of end: a success, a broken transfer and an error status. All
    // three use the same save name, so keys left by one would also disturb the next.
    for (const char* url : {"http://cdn.test/ok", "http://cdn.test/err", "http://cdn.test/404"}) {
        SCOPED_TRACE(url);
        Settings::SetInt("k_1", 5);  // keys of the earlier scheme go when a download of that name starts
        Settings::SetInt("k_1DownloadProgress", 5);
        // The key names begin with a stamp that the service takes during the call and does not
        // reveal. The times before and after the call enclose it, so the search below needs to try
        // only the milliseconds between them.
        long long from = std::stoll(NetworkService::getTimeString());
        DownloadOutcome o;
        Download(url, "k_1", o);
        long long to = std::stoll(NetworkService::getTimeString());
        EXPECT_FALSE(Settings::HasKey("k_1"));
        EXPECT_FALSE(Settings::HasKey("k_1DownloadProgress"));
        // Looks for both key names at each possible stamp and adds one for each that exists: 2
        // while the download runs, 0 once it has ended.
        auto keysLeft = [&] {
            int n = 0;
            for (long long t = from; t <= to; ++t) {
                n += Settings::HasKey(std::to_string(t) + "k_1");
                n += Settings::HasKey(std::to_string(t) + "k_1DownloadProgress");
            }
            return n;
        };
        fake->Pump();  // head: the length key is written
        EXPECT_EQ(keysLeft(), 2) << "both keys exist while the download runs";
        Settle();
        ASSERT_EQ(o.results.size(), 1u);
        EXPECT_EQ(keysLeft(), 0);
        EXPECT_TRUE(TempFiles().empty());
    }
}

// A second download waits in the queue until the first ends.
TEST_F(NetworkServiceTest, OneDownloadAtATime) {
    fake->Answer("http://cdn.test/1", FakeHttpAnswer::Ok(testzip::PackOfSize(5000, 1)));
    fake->Answer("http://cdn.test/2", FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 2)));
    DownloadOutcome a, b;
    Download("http://cdn.test/1", "one", a);
    Download("http://cdn.test/2", "two", b);
    // The first download is sent within its call. The queue count of 1 below is the second one
    // alone; a running download is not counted as queued.
    EXPECT_EQ(fake->Requests().size(), 1u);
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 1u);
    EXPECT_TRUE(NetworkService::bRequestNow());
    // Stops at the pump in which the first download ends, so the next check sees whether that very
    // end sent the second request, without a further pump helping.
    for (int i = 0; i < 100 && a.results.empty(); ++i) fake->Pump();
    ASSERT_EQ(a.results.size(), 1u);
    EXPECT_EQ(fake->Requests().size(), 2u) << "the end of the first sent the second";
    EXPECT_EQ(fake->Requests()[1].url, "http://cdn.test/2");
    Settle();
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(b.results[0].Get(Help::RESULT), Help::SUCCES);
}

// A URL whose transfer runs queues nothing; its one result goes to the callback registered last for it.
TEST_F(NetworkServiceTest, SameUrlRidesTheRunningTransfer) {
    fake->Answer("http://cdn.test/s", FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 19)));
    DownloadOutcome first, second;
    Download("http://cdn.test/s", "s_1", first);
    // Gets the transfer going before the same URL is asked for again, so that the second call
    // meets a live transfer.
    fake->Pump();
    Download("http://cdn.test/s", "s_1", second);
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 0u);
    Settle();
    EXPECT_EQ(fake->Requests().size(), 1u);
    // The second call takes over the callbacks, so the first caller never hears of the end.
    // Whoever asks twice for one URL must rely on the latest registration only.
    EXPECT_TRUE(first.results.empty());
    ASSERT_EQ(second.results.size(), 1u);
    EXPECT_EQ(second.results[0].Get(Help::RESULT), Help::SUCCES);
    EXPECT_FALSE(second.progress.empty());
}

// After a cancel the in-flight transfer delivers nothing, leaves the live list, and the queue works on.
TEST_F(NetworkServiceTest, CancelDropsTheInFlightResult) {
    const std::string packC = testzip::PackOfSize(9000, 3);
    fake->Answer("http://cdn.test/c", FakeHttpAnswer::Ok(packC));
    fake->Answer("http://cdn.test/d", FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 4)));
    DownloadOutcome c, d;
    Download("http://cdn.test/c", "c_1", c);
    // The first pump brings the head, the second the first fragment. Of the 9000 bytes, 4904 are
    // still to come when the cancel arrives.
    fake->Pump();
    fake->Pump();
    NetworkService::CancalRequest();
    // The flag and the current request are cleared at the cancel itself, although the transport is
    // still busy with the transfer.
    EXPECT_FALSE(NetworkService::bRequestNow());
    EXPECT_TRUE(NetworkService::getListForCurrentRequest().empty());
    Settle();
    EXPECT_TRUE(c.results.empty());
    // The body has three fragments; the two that arrive after the cancel must not be reported.
    EXPECT_EQ(c.progress.size(), 1u) << "progress before the cancel only";
    EXPECT_TRUE(NetworkService::getListForLiveRequestNow().empty()) << "the ended transfer is no longer live";
    EXPECT_TRUE(ReadFile(root / "bundle" / "c_1") == packC) << "the file itself is still put in place";
    EXPECT_TRUE(TempFiles().empty());
    // The same URL can be asked for again, and is sent.
    Download("http://cdn.test/c", "c_1", c);
    Settle();
    // The one result belongs to the second request, since the cancelled one added nothing to the
    // same record.
    ASSERT_EQ(c.results.size(), 1u);
    EXPECT_EQ(c.results[0].Get(Help::RESULT), Help::SUCCES);
}

// A cancelled transfer that ends later does not clear the running flag of the download that runs now.
TEST_F(NetworkServiceTest, LateEndOfCancelledTransferKeepsTheQueue) {
    // "old" needs several pumps to end, "new" stops after one byte and stays unfinished, and
    // "next" would end at once if it were sent. That keeps the three transfers apart in time.
    fake->Answer("http://cdn.test/old", FakeHttpAnswer::Ok(std::string(9000, 'o')));
    fake->Answer("http://cdn.test/new", FakeHttpAnswer::Stalled("n", 100));
    fake->Answer("http://cdn.test/next", FakeHttpAnswer::Ok("x"));
    DownloadOutcome o, n, x;
    Download("http://cdn.test/old", "old", o);
    fake->Pump();
    // The cancel frees the queue while "old" is still on its way, so "new" is sent straight away
    // and two transfers overlap.
    NetworkService::CancalRequest();
    Download("http://cdn.test/new", "new", n);
    Download("http://cdn.test/next", "next", x);
    for (int i = 0; i < 20; ++i) fake->Pump();  // "old" ends meanwhile; "new" stalls
    EXPECT_TRUE(NetworkService::bRequestNow());
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 1u) << "\"next\" still waits for \"new\"";
    // Only "new" is still active: "old" has ended, and its end has not started "next".
    EXPECT_EQ(fake->ActiveCount(), 1u);
}

// Suit archives of another user's avatar are unpacked into a folder; a broken archive leaves nothing.
TEST_F(NetworkServiceTest, OtherAvatarSuitUnpacks) {
    std::vector<std::uint8_t> zip = testzip::Make({{"tops.pack", "T"}, {"bottoms.pack", "B"}}, root / "suit.zip");
    ASSERT_FALSE(zip.empty());
    // The value has three parts split by commas: two addresses and the archive's name. The name of
    // the folder to unpack into is derived from the whole value.
    std::string value = "http://ios.test/suit_a.zip,http://cdn.test/suit_a.zip,suit_a.zip";
    std::string folder = Help::GetSaveBundleName(value);
    ASSERT_FALSE(folder.empty());
    // A readable archive whose second entry fails its checksum: the first entry is written before the failure.
    std::vector<std::uint8_t> bad = testzip::Make({{"tops.pack", "T", testzip::Item::File, true},
                                                   {"bottoms.pack", std::string(64, 'B'), testzip::Item::File, true}},
                                                  root / "bad.zip");
    const std::string run(64, 'B');
    // The 64 equal letters can be found because this entry lies unpacked in the archive. Changing
    // one of them leaves the structure readable, but the entry no longer fits its checksum.
    auto at = std::search(bad.begin(), bad.end(), run.begin(), run.end());
    ASSERT_NE(at, bad.end());
    *(at + 10) = 'X';
    struct Case {
        const char* name;
        std::string body;
        std::string result;
        bool folderExists;
        bool halfMadeBefore;  // a folder of that name is already there, left by an earlier broken unpack
    };
    for (auto& k : std::vector<Case>{{"good", std::string(zip.begin(), zip.end()), Help::SUCCES, true, false},
                                     {"broken", "PK\x03\x04 not really", Help::Fail, false, false},
                                     {"bad checksum over a half-made folder", std::string(bad.begin(), bad.end()), Help::Fail,
                                      false, true}}) {
        SCOPED_TRACE(k.name);
        // Stands for what an interrupted unpack leaves behind. The failed attempt must remove this
        // folder too, otherwise it could pass for a complete suit.
        if (k.halfMadeBefore) nettest::WriteFile(root / "bundle" / folder / "tops.pack", "T");
        fake->Answer("http://cdn.test/suit_a.zip", FakeHttpAnswer::Ok(k.body));
        DownloadOutcome o;
        NetworkService::DownloadFileForOtherCharater("http://cdn.test/suit_a.zip", KeyValuePair{"femalesuit", value},
                                                     o.Saver(), o.Progress(), ProgessType::augmenter, Bundle(), folder);
        Settle();
        ASSERT_EQ(o.results.size(), 1u);
        EXPECT_EQ(o.results[0].Get(Help::RESULT), k.result);
        // The key and value given with the call come back unchanged in the result, so the caller
        // can tell which part it belongs to. The cast throws if another type were stored.
        EXPECT_EQ(std::any_cast<KeyValuePair>(o.results[0].requestPar).first, "femalesuit");
        EXPECT_EQ(fs::is_directory(root / "bundle" / folder), k.folderExists);
        if (k.folderExists) {
            EXPECT_EQ(ReadFile(root / "bundle" / folder / "tops.pack"), "T");
        }
        EXPECT_TRUE(TempFiles().empty());
        // Lists whatever else lies in the bundle folder. Only "temp" and, after a success, the
        // suit's folder may be there; a work folder or an archive left by the unpacking would show
        // up.
        std::vector<std::string> left;
        for (auto& e : fs::directory_iterator(root / "bundle")) left.push_back(e.path().filename().string());
        std::erase(left, "temp");
        if (k.folderExists) std::erase(left, folder);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(left.empty()) << "left in the bundle folder: " << left.front();
        std::error_code ec;
        // The cases share one folder name, so the good suit has to go before the broken archives
        // are tried.
        fs::remove_all(root / "bundle" / folder, ec);
    }
}

// Ends without success: each has its result text; the partial file never stays.
TEST_F(NetworkServiceTest, DownloadEndStates) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        std::string result;
        bool assetsName;
        bool progress;
    };
    // "AssetsName" is present when there was no response or the exchange finished, even with an
    // error status or an unfinished stream, and absent when the transfer broke, timed out or was
    // aborted. Progress is reported if body bytes of a good reply arrived: 4 of 100 for "dropped",
    // none for the error page.
    std::vector<Case> cases = {
        {"no response", FakeHttpAnswer::NoResponse(), Help::Fail, true, false},
        {"error status", FakeHttpAnswer::Status(404, "Not Found", "missing"),
         "Request finished Successfully, but the server sent an error. Status Code: 404-Not Found Message: missing", true,
         false},
        {"stream not finished", [] {
             auto a = FakeHttpAnswer::Ok(testzip::PackOfSize(5000));
             // The body is a whole, valid pack, but the stream is not marked as finished. That
             // alone must keep the file from being saved.
             a.streamFinished = false;
             return a;
         }(), Help::Fail, true, true},
        {"dropped", FakeHttpAnswer::Broken("abcd", HttpEndState::Error, "Transferred a partial file", 100),
         "Request Finished with Error! Transferred a partial file", false, true},
        {"processing time-out", FakeHttpAnswer::Broken("ab", HttpEndState::TimedOut, "t", 100), Help::TIMEOUT, false, true},
        {"connect time-out with response", FakeHttpAnswer::Broken("", HttpEndState::ConnectionTimedOut, "t", 100),
         Help::ConnectionTimedOut, false, false},
        {"aborted", FakeHttpAnswer::Broken("a", HttpEndState::Aborted, "", 100), "Request Aborted!", false, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        fake->Answer("http://cdn.test/e", k.answer);
        DownloadOutcome o;
        Download("http://cdn.test/e", "e_1", o);
        Settle();
        ASSERT_EQ(o.results.size(), 1u);
        EXPECT_EQ(o.results[0].Get(Help::RESULT), k.result);
        EXPECT_EQ(o.results[0].Has(Help::ASSETS_NAME), k.assetsName);
        // Compares only whether there was any progress, not its values, because a download may
        // fail after some of its body has been reported.
        EXPECT_EQ(!o.progress.empty(), k.progress);
        EXPECT_FALSE(fs::exists(root / "bundle" / "e_1"));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_FALSE(NetworkService::bRequestNow());
        EXPECT_TRUE(NetworkService::getListForLiveRequestNow().empty());
    }
}

// A body that ends well but is not what its name says (an HTML page answered with 200, a pack or suit zip
// cut short with or without a length) never gets its final name: "saveFail", no whole-length progress (a
// cell would take it as done), nothing left in "temp/", and a retry against a healthy server fetches it.
TEST_F(NetworkServiceTest, DownloadThatIsNotWhatItClaimsIsNotSaved) {
    const std::string pack = testzip::PackOfSize(9000, 13);
    const auto zipBytes = testzip::Make({{"a_tops", nettest::Pattern(6000, 2)}, {"a_shoes", "S"}}, root / "suit.zip");
    const std::string zip(zipBytes.begin(), zipBytes.end());
    // 8 MiB of zeros pack down to a tiny fraction of that. The archive is readable and complete,
    // so it has to be refused for how far it expands, not for damage.
    const auto bombBytes = testzip::Make({{"a_tops", std::string(8u << 20, '\0')}}, root / "bomb.zip");
    const std::string bomb(bombBytes.begin(), bombBytes.end());
    // Takes the announced length away, so that a shortened body ends like a complete one and the
    // transport has nothing to complain about.
    auto noLength = [](std::string body) {
        auto a = FakeHttpAnswer::Ok(std::move(body));
        a.contentLength = false;
        return a;
    };
    struct Case {
        const char* name;
        std::string saveName;
        FakeHttpAnswer bad;
        std::string good;
    };
    const std::string html = "<html><body>Service temporarily unavailable</body></html>";
    // What counts as valid depends on the save name. The same archive is refused as "p_4" because
    // it is no pack, and accepted as the good body for the names that end in ".zip".
    const std::vector<Case> cases = {
        {"pack: HTML with 200", "p_1", FakeHttpAnswer::Ok(html), pack},
        {"pack: HTML with 200 and no length", "p_2", noLength(html), pack},
        {"pack: cut short, no length", "p_3", noLength(pack.substr(0, 5000)), pack},
        {"pack: a zip that is no pack", "p_4", FakeHttpAnswer::Ok(zip), pack},
        {"suit zip: HTML with 200", "s_1.zip", FakeHttpAnswer::Ok(html), zip},
        {"suit zip: cut short, no length", "s_2.zip", noLength(zip.substr(0, zip.size() / 2)), zip},
        {"suit zip: expands out of proportion", "s_3.zip", FakeHttpAnswer::Ok(bomb), zip},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string url = "http://cdn.test/" + k.saveName;
        fake->Answer(url, k.bad);
        DownloadOutcome bad;
        Download(url, k.saveName, bad);
        Settle();
        ASSERT_EQ(bad.results.size(), 1u);
        EXPECT_EQ(bad.results[0].Get(Help::RESULT), Help::Fail);
        EXPECT_FALSE(fs::exists(root / "bundle" / k.saveName));
        // The whole HTML page fits into one fragment, so plain counting would report 1.0 at once.
        // The full value has to be held back until the content has passed its check. An empty list
        // passes here as well.
        EXPECT_TRUE(std::none_of(bad.progress.begin(), bad.progress.end(), [](float v) { return v >= 1.0f; }));
        EXPECT_TRUE(TempFiles().empty());

        // The retry uses the same URL and the same save name, so anything the refused attempt left
        // registered or on disk would get in its way.
        fake->Answer(url, FakeHttpAnswer::Ok(k.good));
        DownloadOutcome again;
        Download(url, k.saveName, again);
        Settle();
        ASSERT_EQ(again.results.size(), 1u);
        EXPECT_EQ(again.results[0].Get(Help::RESULT), Help::SUCCES);
        EXPECT_TRUE(ReadFile(root / "bundle" / k.saveName) == k.good);
        ASSERT_FALSE(again.progress.empty());
        EXPECT_FLOAT_EQ(again.progress.back(), 1.0f);
    }
}

// No response: the no-network event fires, and the queue still moves on to the next download.
TEST_F(NetworkServiceTest, NoResponseRaisesNoNetworkAndMovesOn) {
    fake->Answer("http://cdn.test/down", FakeHttpAnswer::NoResponse());
    const std::string up = testzip::PackOfSize(1000, 5);
    fake->Answer("http://cdn.test/up", FakeHttpAnswer::Ok(up));
    std::vector<int> statuses;
    // The lambda refers to a local of this test; TearDown clears the delegate, so no later event
    // can reach it.
    NetWorkCheck::netWorkCheckDelegate.Subscribe([&](int s) { statuses.push_back(s); });
    DownloadOutcome a, b;
    Download("http://cdn.test/down", "down", a);
    Download("http://cdn.test/up", "up", b);
    Settle();
    // Exactly one event with the value 0: the failed download raises it, the successful one that
    // follows does not.
    EXPECT_EQ(statuses, (std::vector<int>{0}));
    ASSERT_EQ(a.results.size(), 1u);
    EXPECT_EQ(a.results[0].Get(Help::RESULT), Help::Fail);
    ASSERT_EQ(b.results.size(), 1u);
    EXPECT_EQ(b.results[0].Get(Help::RESULT), Help::SUCCES);
    EXPECT_TRUE(ReadFile(root / "bundle" / "up") == up);
}

// Offline: the answer comes before the call returns, without "AssetsName"; unsafe names end at once too.
TEST_F(NetworkServiceTest, ImmediateAnswers) {
    // A save name has to be a plain file name: no separators, not empty, not "..". Each of these
    // is refused within the call, so nothing is pumped here.
    for (std::string name : {"../escape", "a/b", "", "..", "/abs"}) {
        SCOPED_TRACE(name);
        // Emptied in each round, so that the single error line counted below is the one for this
        // name.
        log.Clear();
        DownloadOutcome u;
        Download("http://cdn.test/x", name, u);
        ASSERT_EQ(u.results.size(), 1u);
        EXPECT_EQ(u.results[0].Get(Help::RESULT), Help::Fail);
        EXPECT_EQ(log.Count(LogLevel::Error, "NetworkService::DownLoadFile name is not a plain file name: '" + name + "'"), 1);
    }
    // The last argument, "s_1", is a plain name in both rounds; the refusal comes from the third
    // part of the value. The log line then quotes the whole value instead of the save name.
    for (std::string value : {"a,http://cdn.test/s.zip,../../s.zip", "a,http://cdn.test/s.zip,s/../../x.zip"}) {
        SCOPED_TRACE(value);
        log.Clear();
        DownloadOutcome u;
        NetworkService::DownloadFileForOtherCharater("http://cdn.test/s.zip", KeyValuePair{"malesuit", value}, u.Saver(),
                                                     u.Progress(), ProgessType::augmenter, Bundle(), "s_1");
        ASSERT_EQ(u.results.size(), 1u);
        EXPECT_EQ(u.results[0].Get(Help::RESULT), Help::Fail);
        EXPECT_EQ(log.Count(LogLevel::Error, "NetworkService::DownLoadFile name is not a plain file name: '" + value + "'"), 1);
    }
    EXPECT_TRUE(fake->Requests().empty());
    EXPECT_FALSE(fs::exists(root / "bundle" / "temp")) << "no file or folder touched";
    // This is where "../escape" would have ended up, seen from the bundle folder.
    EXPECT_FALSE(fs::exists(root / "escape"));

    App::SetInternetReachability(NetworkReachability::NotReachable);
    DownloadOutcome o;
    Download("http://cdn.test/x", "x_1", o);
    ASSERT_EQ(o.results.size(), 1u);
    // Being offline has its own result text, unlike a refused name, and the save name is still
    // given so that the caller can match the answer.
    EXPECT_EQ(o.results[0].Get(Help::RESULT), Help::NotNetWork);
    EXPECT_EQ(o.results[0].Get(Help::SAVE_BUNDLE_NAME), "x_1");
    EXPECT_FALSE(o.results[0].Has(Help::ASSETS_NAME));
    EXPECT_TRUE(fake->Requests().empty());
}

// A partial file that cannot be written ends the download with saveFail and the queue goes on.
TEST_F(NetworkServiceTest, UnwritablePartialFile) {
    fake->Answer("http://cdn.test/w", FakeHttpAnswer::Ok(std::string(9000, 'w')));
    fake->Answer("http://cdn.test/v", FakeHttpAnswer::Ok("v"));
    DownloadOutcome w, v;
    Download("http://cdn.test/w", "w_1", w);
    Download("http://cdn.test/v", "v_1", v);
    // By now the first call has its "temp" folder, but nothing has been pumped and so nothing
    // written. With a regular file in its place, the partial file cannot be opened when the first
    // fragment arrives.
    fs::remove_all(root / "bundle" / "temp");
    nettest::WriteFile(root / "bundle" / "temp", "a file where the folder was");
    for (int i = 0; i < 20; ++i) fake->Pump();
    ASSERT_EQ(w.results.size(), 1u);
    EXPECT_EQ(w.results[0].Get(Help::RESULT), Help::Fail);
    // Bytes that could not be written are not reported as progress.
    EXPECT_TRUE(w.progress.empty());
    EXPECT_EQ(fake->Requests().size(), 2u) << "the next download was sent";
    // Only the fact that the second download ended is checked, not how: its partial file has no
    // folder to go to either.
    EXPECT_EQ(v.results.size(), 1u);
}

// The whole road over the real client and the local server: an API call and a download.
TEST_F(NetworkServiceTest, LoopbackApiCallAndDownload) {
    nettest::TempDir content("tavimo_ns_loopback");
    nettest::WriteFile(content.path / "api/v1/get_suit_list_info/type_suit_new.json", R"([{"name":"suit_a"}])");
    std::string pack = testzip::PackOfSize(20000, 11);
    nettest::WriteFile(content.path / "packs/hair_a", pack);
    tavimo_host::ContentServer server(content.path);
    ASSERT_TRUE(server.Start());
    host.answers["_getRootUrl"] = server.url();
    host.answers["_getDid"] = "dev-1";
    host.answers["_getAppCurrentVersion"] = "1.0.0";
    // The fixture has already set up the service for the scripted host. The reset makes it ask
    // again and find the address of the local server.
    NetworkService::Reset();
    NetworkService::queueWaitMs = 0;
    auto http = std::make_shared<CurlHttpTransport>();
    // Takes the place of the scripted transport. The local pointer is kept because from here on
    // this transport has to be pumped, not the fake one.
    HttpClient::SetTransport(http);

    ApiOutcome api;
    QFrame::StringMap fields{{"type", "suit_new"}};
    NetworkService::PostHttpRequest(
        TavimoInterface::GET_SUIT_LIST_INFO, &fields,
        [&](const SuccessMap& m) { ++api.successes, api.data = m.at(TavimoInterface::REQUESTRS); },
        [&](const FailMap& m) { ++api.fails, api.error = m.find(TavimoInterface::ERRORMESSAGE)->second; });
    DownloadOutcome dl;
    NetworkService::DownloadFileForAsset(server.url() + "packs/hair_a", {}, dl.Saver(), dl.Progress(), ProgessType::fulldose,
                                         (root / "bundle").string() + "/", "hair_a_77");
    // The two calls travel independently and may end in either order, so the pump waits for both
    // before anything is checked.
    EXPECT_TRUE(nettest::PumpUntil(*http, [&] { return api.successes + api.fails == 1 && !dl.results.empty(); }));
    EXPECT_EQ(api.successes, 1) << api.error;
    EXPECT_EQ(api.data.dump(), R"([{"name":"suit_a"}])");
    ASSERT_EQ(dl.results.size(), 1u);
    EXPECT_EQ(dl.results[0].Get(Help::RESULT), Help::SUCCES);
    EXPECT_TRUE(ReadFile(root / "bundle" / "hair_a_77") == pack);
    ASSERT_FALSE(dl.progress.empty());
    // 20000 bytes make four fragments of 4096 and one of 3616; in fulldose mode the last report is
    // the full length.
    EXPECT_FLOAT_EQ(dl.progress.back(), 1.0f);

    NetworkService::queueWaitMs = 100;
}

// The real client against the local server: a suit zip unpacks into the bundle folder; a 404, a stall and a
// dropped connection each end with a failing result and leave no partial file; nothing hangs.
TEST_F(NetworkServiceTest, LoopbackSuitAndBrokenDownloads) {
    nettest::TempDir content("tavimo_ns_loopback_faults");
    std::vector<std::uint8_t> zip = testzip::Make({{"tops.pack", "T"}, {"shoes.pack", "S"}}, root / "suit.zip");
    nettest::WriteFile(content.path / "suits/suit_b.zip", std::string(zip.begin(), zip.end()));
    const std::string big = nettest::Pattern(50000, 3);
    // All three files exist at 50000 bytes, well beyond the breaks at 10000 and 20000. So the 404
    // comes from the fault alone, and the other two really stop in the middle of the body.
    for (const char* name : {"missing_pack", "stalled_pack", "dropped_pack"}) nettest::WriteFile(content.path / "packs" / name, big);
    tavimo_host::ContentServer server(content.path);
    ASSERT_TRUE(server.Start());
    tavimo_host::Fault notFound;
    notFound.status = 404;
    notFound.body = "no such file";
    server.SetFault("/packs/missing_pack", notFound);
    tavimo_host::Fault stall;
    stall.stallAfter = 10000;
    // Far shorter than the client's time-out, so it is the server that ends this transfer. A
    // longer stall would give the time-out result instead of the error expected below.
    stall.stallMs = 300;
    server.SetFault("/packs/stalled_pack", stall);
    tavimo_host::Fault drop;
    drop.dropAfter = 20000;
    server.SetFault("/packs/dropped_pack", drop);
    NetworkService::Reset();
    NetworkService::queueWaitMs = 0;
    auto http = std::make_shared<CurlHttpTransport>();
    HttpClient::SetTransport(http);

    const std::string value = server.url() + "suits/suit_b.zip?platform=ios," + server.url() + "suits/suit_b.zip,suit_b.zip";
    const std::string folder = Help::GetSaveBundleName(value);
    DownloadOutcome suit;
    NetworkService::DownloadFileForOtherCharater(server.url() + "suits/suit_b.zip", KeyValuePair{"malesuit", value},
                                                 suit.Saver(), suit.Progress(), ProgessType::augmenter, Bundle(), folder);
    // A map keeps its elements in place while others are added. The callbacks hold the addresses
    // of these records, so a container that moves its elements would not do.
    std::map<std::string, DownloadOutcome> broken;
    for (const char* name : {"missing_pack", "stalled_pack", "dropped_pack"})
        NetworkService::DownloadFileForAsset(server.url() + "packs/" + name, {}, broken[name].Saver(), broken[name].Progress(),
                                             ProgessType::fulldose, Bundle(), std::string(name) + "_1");
    // The four downloads run one after the other through the queue, so this also shows that each
    // failure lets the next one start.
    EXPECT_TRUE(nettest::PumpUntil(*http, [&] {
        if (suit.results.empty()) return false;
        for (auto& [n, o] : broken)
            if (o.results.empty()) return false;
        return true;
    }));
    ASSERT_EQ(suit.results.size(), 1u);
    EXPECT_EQ(suit.results[0].Get(Help::RESULT), Help::SUCCES);
    EXPECT_EQ(ReadFile(root / "bundle" / folder / "shoes.pack"), "S");
    // The stalled server gives up after its stall and drops the connection, so both breaks are errors.
    const std::map<std::string, std::string> expected = {
        {"missing_pack", "Request finished Successfully, but the server sent an error. Status Code: 404-Not Found Message: no such file"},
        {"stalled_pack", "Request Finished with Error! "},
        {"dropped_pack", "Request Finished with Error! "},
    };
    for (auto& entry : broken) {
        SCOPED_TRACE(entry.first);
        ASSERT_EQ(entry.second.results.size(), 1u);
        const std::string result = entry.second.results[0].Get(Help::RESULT);
        // Only the start is compared: after "Error! " comes the transport library's own
        // description, which may be worded differently.
        EXPECT_EQ(result.rfind(expected.at(entry.first), 0), 0u) << result;
        // A 404 is an exchange that finished, so its result names the asset; the two broken
        // transfers do not.
        EXPECT_EQ(entry.second.results[0].Has(Help::ASSETS_NAME), entry.first == "missing_pack");
        if (entry.first == "missing_pack") {
            EXPECT_TRUE(entry.second.progress.empty()) << "an error page is no progress";
        }
        EXPECT_FALSE(fs::exists(root / "bundle" / (entry.first + "_1")));
    }
    EXPECT_TRUE(TempFiles().empty()) << "no partial file stays";
    // Puts the fixture's transport back before the local server and its folder go out of scope at
    // the end of the test.
    HttpClient::SetTransport(fake);
    NetworkService::queueWaitMs = 100;
}

// The API client, the download queue and the image download against the local content server in each of its
// fault modes, over the real HTTP client: every call ends with its result in bounded time, no file stays under
// a final name unless it is whole and valid, and once the server is healthy again the same calls succeed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "assets/NetworkService.h"
#include "assets/TavimoInterface.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "host/server/ContentServer.h"
#include "platform/assets/Texture.h"
#include "platform/net/HttpClient.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/HelpFixture.h"
#include "tests/support/PackMaker.h"
#include "tests/support/ZipMaker.h"

using namespace Tavimo::NetWork;
using tavimo_host::Fault;
namespace fs = std::filesystem;

namespace {

// The client's time-out in these tests: the stall mode outlasts it. Each break comes after 20 body bytes, inside
// the shortest body (the API reply).
constexpr int kClientTimeoutMs = 1000;
// Far beyond what any mode takes (the stall is the longest: the client's time-out); reaching it is a hang.
constexpr int kBoundMs = 8000;

// Gathers the answers of one RunAll. The callbacks count or append instead of overwriting, so a
// call that answers twice shows as a sum or size above one.
struct Outcome {
    int apiSuccesses = 0, apiFails = 0;
    std::string apiError;
    std::vector<DownloadResultMap> pack, suit;
    std::vector<QFrame::StringMap> image;
    // Asks for at least one answer from the API, the pack, the suit and the image. It does not
    // look for doubles; the test checks the exact numbers itself.
    bool Done() const { return apiSuccesses + apiFails > 0 && !pack.empty() && !suit.empty() && !image.empty(); }
};

// The server reads from content, while the client saves under root, so a file found under root can
// only have come through a download. Members are built in declaration order: content has to stay
// above server, which takes its path.
class NetworkFaults : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        nettest::WriteFile(content.path / "api/v1/get_suit_list_info/type_suit_new.json", R"([{"name":"suit_a"}])");
        nettest::WriteFile(content.path / "packs/hair_a", pack);
        const auto zipBytes = testzip::Make({{"a_tops", nettest::Pattern(30000, 4)}, {"a_shoes", "S"}}, root / "suit.zip");
        suitZip.assign(zipBytes.begin(), zipBytes.end());
        nettest::WriteFile(content.path / "suits/suit_a.zip", suitZip);
        platform::Texture2D icon(4, 4);
        icon.SetPixel(1, 1, {200, 100, 50, 255});
        const auto pngBytes = icon.EncodeToPNG();
        nettest::WriteFile(content.path / "icons/i.png", std::string(pngBytes.begin(), pngBytes.end()));
        fs::create_directories(ImageFolder());
        ASSERT_TRUE(server.Start());
        // The address is read after Start(), and Reset() follows the new answers: the service
        // keeps a usable root once it has one, so without the reset it could go on using the root
        // of an earlier test.
        host.answers["_getRootUrl"] = server.url();
        host.answers["_getDid"] = "dev-1";
        host.answers["_getAppCurrentVersion"] = "1.0.0";
        NetworkService::Reset();
        NetworkService::queueWaitMs = 0;
        NetworkService::requestTimeoutMs = kClientTimeoutMs;
        platform::HttpClient::SetTransport(http);
    }
    // The service's settings are static and outlive the fixture. Whatever SetUp changes has to be
    // put back here (100 and 60000 ms), or later tests in the same process would run with no queue
    // wait and a one-second time-out.
    void TearDown() override {
        platform::HttpClient::SetTransport(nullptr);
        server.Stop();
        NetworkService::Reset();
        NetworkService::queueWaitMs = 100;
        NetworkService::requestTimeoutMs = 60000;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        HelpFixture::TearDown();
    }
    // One API call, one pack download and one suit zip download, all at once; pumps until all three ended.
    Outcome RunAll(long long* tookMs) {
        // The callbacks below hold references to this local, so the function has to keep pumping
        // until each call has answered.
        Outcome o;
        QFrame::StringMap fields{{"type", "suit_new"}};
        // The field type=suit_new leads the server to type_suit_new.json, the reply file written
        // in SetUp.
        NetworkService::PostHttpRequest(
            TavimoInterface::GET_SUIT_LIST_INFO, &fields, [&](const SuccessMap&) { ++o.apiSuccesses; },
            [&](const FailMap& m) { ++o.apiFails, o.apiError = m.at(TavimoInterface::ERRORMESSAGE); });
        // The save name decides which check the body must pass: without ".zip" it has to be a
        // pack, with ".zip" a suit archive. Both downloads share one queue, so the second is sent
        // when the first has ended.
        NetworkService::DownloadFileForAsset(
            server.url() + "packs/hair_a", {}, [&](const DownloadResultMap& m) { o.pack.push_back(m); }, nullptr,
            ProgessType::fulldose, Bundle(), "hair_a_1");
        NetworkService::DownloadFileForAsset(
            server.url() + "suits/suit_a.zip", {}, [&](const DownloadResultMap& m) { o.suit.push_back(m); }, nullptr,
            ProgessType::fulldose, Bundle(), "suit_a_1.zip");
        NetworkService::ImageDownLoad(
            server.url() + "icons/i.png", nullptr, [&](const QFrame::StringMap& m) { o.image.push_back(m); },
            std::make_shared<platform::Texture2D>(1, 1), ImageFolder());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(nettest::PumpUntil(*http, [&] { return o.Done(); }, kBoundMs)) << "a call did not end";
        *tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        return o;
    }
    std::string ImageFolder() const { return (root / "data" / "images").string(); }
    // Builds the same path as the service: the folder plus the hash of the URL. If the two drifted
    // apart, the check that no file exists would pass for nothing; the healthy run, which expects
    // the file here, guards against that.
    std::string ImageCache() const { return ImageFolder() + "/" + Help::StringToHashCode(server.url() + "icons/i.png"); }
    std::string ReadBundleFile(const std::string& name) const {
        std::ifstream in(root / "bundle" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // With the error code overload a missing "temp" folder gives an empty list instead of an
    // exception. That matters because the bundle folder is wiped before each mode.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root / "bundle" / "temp", ec)) out.push_back(e.path().filename().string());
        return out;
    }

    nettest::TempDir content{"tavimo_faults"};
    const std::string pack = testzip::PackOfSize(40000, 9);
    std::string suitZip;
    tavimo_host::ContentServer server{content.path};
    std::shared_ptr<platform::CurlHttpTransport> http = std::make_shared<platform::CurlHttpTransport>();
};

}  // namespace

// The service is not reset between the faulty and the healthy run, so a running flag or queue
// entry left behind by a failed download would make the second run fail.
TEST_F(NetworkFaults, EveryModeEndsBoundedLeavesNoBadFileAndARetrySucceeds) {
    struct Mode {
        const char* name;
        Fault fault;
        const char* seen;  // part of the download result that shows the fault did what it says
    };
    // Some modes are noticed by the transport, others only by the check of the content. Cut after
    // 20 of 40000 bytes, a pack with a length is reported as incomplete; without a length it looks
    // finished, and only the pack check turns it into "saveFail". With extraLength 1000 all 40000
    // bytes arrive and 1000 are still awaited.
    const std::vector<Mode> modes = {
        {"500 with a body", Fault{.status = 500, .body = "internal trouble"}, "Status Code: 500"},
        {"HTML with 200", Fault{.status = 200, .body = "<html><body>Please log in</body></html>"}, "saveFail"},
        {"cut short with a length", Fault{.body = {}, .dropAfter = 20}, "bytes remaining"},
        {"cut short without a length", Fault{.body = {}, .dropAfter = 20, .noContentLength = true}, "saveFail"},
        {"length larger than the body", Fault{.body = {}, .extraLength = 1000}, "1000 bytes remaining"},
        {"stall past the client's time-out", Fault{.body = {}, .stallAfter = 20, .stallMs = 3 * kClientTimeoutMs}, "Timed Out"},
        {"redirect loop", Fault{.body = {}, .redirectLoop = true}, "redirects"},
        {"reset connection", Fault{.body = {}, .resetAfter = 20}, "reset"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // The healthy run of the previous mode left good files under the same names; they would
        // break the checks that nothing was saved.
        fs::remove_all(root / "bundle");
        fs::create_directories(root / "bundle");
        // The prefix "/" covers the API, both downloads and the image alike.
        server.SetFault("/", mode.fault);
        long long took = 0;
        Outcome bad = RunAll(&took);
        EXPECT_LT(took, kBoundMs);
        EXPECT_EQ(bad.apiSuccesses, 0) << "an API call through a fault is never a success";
        EXPECT_EQ(bad.apiFails, 1);
        ASSERT_EQ(bad.pack.size(), 1u);
        ASSERT_EQ(bad.suit.size(), 1u);
        EXPECT_NE(bad.pack[0].Get(Help::RESULT).find(mode.seen), std::string::npos) << bad.pack[0].Get(Help::RESULT);
        EXPECT_NE(bad.suit[0].Get(Help::RESULT), Help::SUCCES) << bad.suit[0].Get(Help::RESULT);
        EXPECT_FALSE(fs::exists(root / "bundle" / "hair_a_1"));
        EXPECT_FALSE(fs::exists(root / "bundle" / "suit_a_1.zip"));
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(bad.image, (std::vector<QFrame::StringMap>{{{"result", "图片下载失败"}}}));
        EXPECT_FALSE(fs::exists(ImageCache()));

        server.ClearFaults();
        Outcome good = RunAll(&took);
        EXPECT_EQ(good.apiSuccesses, 1) << good.apiError;
        ASSERT_EQ(good.pack.size(), 1u);
        ASSERT_EQ(good.suit.size(), 1u);
        EXPECT_EQ(good.pack[0].Get(Help::RESULT), Help::SUCCES);
        EXPECT_EQ(good.suit[0].Get(Help::RESULT), Help::SUCCES);
        EXPECT_TRUE(ReadBundleFile("hair_a_1") == pack);
        EXPECT_TRUE(ReadBundleFile("suit_a_1.zip") == suitZip);
        EXPECT_EQ(good.image, (std::vector<QFrame::StringMap>{{{"ReqestResult", "1"}}}));
        EXPECT_TRUE(fs::exists(ImageCache()));
        // A kept image is used without the network, so leaving it would let the next mode's image
        // call succeed in spite of the fault.
        fs::remove(ImageCache());
    }
}

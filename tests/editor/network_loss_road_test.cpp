// A network lost during an item download, in-process: the real host plug-in, the system booted into "Home"
// (whose permanent object carries the network watch), the editor scene, and the local content server on
// loopback holding the haircut pack's transfer open. Cutting the device's network must show the cell's retry
// look and cancel the queue within a few frames, not when the client's time-out ends the transfer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "../platform/EngineFixture.h"
#include "assets/DownLoadIconImage.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "editor/ThumbnailToggle.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/NetWorkCheck.h"
#include "boot/SystemBoot.h"
#include "host/server/ContentServer.h"
#include "platform/App.h"
#include "platform/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/EventSystem.h"
#include "support/HostPlugin.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The last path segment names the same item as the pack path below. The two must change together:
// the fault is set on the pack's path and the tap lands in this cell, so with different items the
// tapped download would not stall.
constexpr const char* kCell = "Canvas/Feature Selection/haircut page/Grid/g_hair_a084";
constexpr const char* kPackPath = "/packs/female/haircut/g_hair_a084";

// Each test gets its own server and host, but the engine, the network service, the settings and
// the character data are reached through static calls. TearDown therefore resets them by hand, or
// one test's state would reach the next.
class NetworkLossRoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        App::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        server = std::make_unique<tavimo_host::ContentServer>(content);
        ASSERT_TRUE(server->Start());
        host = std::make_unique<HostPlugin>();
        // The server must be running first, because its address becomes the host's root URL and
        // downloads are to go there.
        ASSERT_TRUE(host->Configure({{"root", (dir_ / "host").string()}, {"rootUrl", server->url()}}));
        bundle = host->Config()["featureBundleFolder"].get<std::string>();
        // Emptied first, so a pack left here by an earlier run cannot pass for one already
        // downloaded. The default bundles are then put back from the content folder, and names
        // with no entry there are skipped.
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        for (const auto& name : Help::DEFAULT_AB_NAMES) {
            const fs::path from = content / "bundles" / name;
            if (fs::exists(from)) fs::copy(from, fs::path(bundle) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        // Done after the base SetUp and before the boot, so that a transport set earlier does not
        // take the requests. The test needs them to arrive at the loopback server.
        HttpClient::SetTransport(nullptr);
        Tavimo::NetWork::NetworkService::Reset();
        ASSERT_TRUE(SystemBoot::Start());
        // A true result from Start does not mean the scene is up. The test body uses
        // Home::instance() at once, so SetUp waits until the host has recorded Home's completion
        // call.
        ASSERT_TRUE(RunUntil([&] { return host->Count("host: _loadSceneAssetsComplete(\"Home\")") > 0; }));
    }
    void TearDown() override {
        // The test body ends with the network cut, and that setting outlives the fixture.
        App::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        DownLoadOtherCharaterBundles::Forget();
        NetWorkCheck::netWorkCheckDelegate.Clear();
        Tavimo::Characters::CharacterSpawner::DestroyUser();
        Tavimo::NetWork::NetworkService::Reset();
        Tavimo::Resources::CharacterProfile::Reset();
        Settings::DeleteAll();
        host.reset();
        EngineTest::TearDown();
        HttpClient::SetTransport(nullptr);
        // Stopped last, after the host and the engine have been let go. The server exists even
        // when SetUp gave up early, because it is created before the first assertion there.
        server->Stop();
    }
    // Steps frames until `done` holds; transfers run on the wall clock, so this is bounded by it.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without running a frame.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Engine::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Reads the server's request log without stepping frames. The test relies on a request being
    // listed while its response is still held back.
    bool PackRequested() const {
        for (const auto& r : server->Requests())
            if (r.path == kPackPath) return true;
        return false;
    }

    fs::path content;
    std::string bundle;
    std::unique_ptr<tavimo_host::ContentServer> server;
    std::unique_ptr<HostPlugin> host;
};

}  // namespace

TEST_F(NetworkLossRoadTest, LosingTheNetworkDuringAStalledDownloadShowsRetryAndCancelsTheQueue) {
    // The pack's transfer sends nothing and holds the connection far beyond this test.
    tavimo_host::Fault stall;
    stall.stallAfter = 0;
    // Sixty seconds outlast the waits in this test, whose limits are 20, 10 and 10 seconds. The
    // transfer therefore cannot end by itself and be mistaken for a cancelled one.
    stall.stallMs = 60000;
    server->SetFault(kPackPath, stall);

    Home::instance()->LoadScene("Character Setup");
    ASSERT_TRUE(RunUntil([&] { return host->Count("host: _loadSceneAssetsComplete(\"Character Setup\")") > 0; }));
    ASSERT_TRUE(ui::EventSystem::Tap("Canvas/Feature Selection/Tabs/haircut"));
    const std::string button = std::string(kCell) + "/DownloadButton";
    ASSERT_TRUE(RunUntil([&] { return GameObject::Find(button) != nullptr; }, 10));
    ASSERT_TRUE(ui::EventSystem::Tap(button));
    ASSERT_TRUE(RunUntil([&] { return PackRequested(); }, 10)) << "the download never reached the server";
    // The server can log the request before the cell has caught up, so a few more frames run
    // before the cell is read.
    Engine::StepFrames(3);

    GameObject* cell = GameObject::Find(kCell);
    ASSERT_TRUE(cell);
    auto* icon = cell->GetComponent<DownLoadIconImage>();
    auto* toggle = cell->GetComponent<Tavimo::UI::ThumbnailToggle>();
    ASSERT_TRUE(icon && toggle && toggle->statusImage);
    // These checks prove that a download is running. Without them the later checks for no
    // progress, no request and an empty queue would also pass if nothing had ever started.
    ASSERT_TRUE(icon->isDownLoading);
    ASSERT_TRUE(GameObject::Find(button + "/Status/Progress")) << "the badge shows the download";
    ASSERT_TRUE(Tavimo::NetWork::NetworkService::bRequestNow());

    App::SetInternetReachability(NetworkReachability::NotReachable);
    // A fixed count of frames instead of RunUntil: the stall still holds the connection, so a
    // change within three frames must come from the network watch and not from the transfer
    // ending.
    Engine::StepFrames(3);
    EXPECT_FALSE(GameObject::Find(button + "/Status/Progress")) << "the progress ring is gone";
    EXPECT_EQ(toggle->statusImage->sprite, toggle->retrySprite) << "the badge shows retry";
    EXPECT_EQ(toggle->statusImage->fillAmount, 0.0f);
    EXPECT_FALSE(icon->isDownLoading);
    EXPECT_FALSE(Tavimo::NetWork::NetworkService::bRequestNow()) << "the queue is cancelled";
    // The flag alone would not show that waiting entries were dropped, so the pending count and
    // the current request's list are checked too.
    EXPECT_EQ(Tavimo::NetWork::NetworkService::GetAssetBundlehttpRequestsListCount(), 0u);
    EXPECT_TRUE(Tavimo::NetWork::NetworkService::getListForCurrentRequest().empty());
    EXPECT_FALSE(fs::exists(Help::GetBundleFilePath(icon->assetBundleSaveName)));
}

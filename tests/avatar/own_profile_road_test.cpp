// The whole road of the user's profile, in-process: the real host plug-in, the system booted into "Home",
// the local content server on loopback and the real HTTP client. The host puts a sample profile in its
// user-info folder and sends InitCharacer.SendJson; the missing packs come from the server; then the user's
// avatar is made and assembled from the settings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../platform/EngineFixture.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/Character.h"
#include "avatar/CharacterProfile.h"
#include "avatar/FeatureUpdater.h"
#include "avatar/InitAssembleCharacter.h"
#include "boot/SystemBoot.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "host/server/ContentServer.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/net/HttpClient.h"
#include "support/HostPlugin.h"

using namespace platform;
using namespace Tavimo::Characters;
using Tavimo::Resources::AssetType;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. The searched text must not
// be empty, since an empty string is found at each position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// Joins the content server, the host plug-in and the booted engine. The server's record shows what
// was fetched, the host's record what was reported, and the bundle and user-info folders what
// reached the disk.
class OwnProfileRoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        server = std::make_unique<tavimo_host::ContentServer>(content);
        // The server starts before the host is configured, because the host is given its URL.
        ASSERT_TRUE(server->Start());
        host = std::make_unique<HostPlugin>();
        ASSERT_TRUE(host->Configure({{"root", (dir_ / "host").string()}, {"rootUrl", server->url()}}));
        const auto config = host->Config();
        bundle = config["featureBundleFolder"].get<std::string>();
        userInfo = config["userInfoFolder"].get<std::string>();
        HttpClient::SetTransport(nullptr);
        // This state is static and outlives a single test, so it is cleared before boot and again
        // in TearDown.
        Tavimo::NetWork::NetworkService::Reset();
        DownLoadOtherCharaterBundles::Forget();
        ASSERT_TRUE(SystemBoot::Start());
        // Messages are addressed to scene objects by name, so the tests begin once the host has
        // been told that "Home" is loaded.
        ASSERT_TRUE(RunUntil([&] { return host->Count("host: _loadSceneAssetsComplete(\"Home\")") > 0; }));
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        NetWorkCheck::netWorkCheckDelegate.Clear();
        CharacterSpawner::DestroyUser();
        Tavimo::NetWork::NetworkService::Reset();
        Tavimo::Resources::CharacterProfile::Reset();
        Settings::DeleteAll();
        host.reset();
        EngineTest::TearDown();
        HttpClient::SetTransport(nullptr);
        // Stopped last, after the host and the engine that may still use it are gone.
        server->Stop();
    }
    // Steps frames until `done` holds; the transfers run on the wall clock, so this is bounded by it.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first step, so one that already holds costs no frame.
        // On timeout the result is false, and callers have to assert it. The short sleep leaves
        // time for the transfers instead of spinning through frames.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Engine::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The bundle folder holds only the packs that ship with the app.
    void OnlyDefaultsInBundleFolder() {
        // Emptied first, so a pack left by an earlier step cannot stand in for a download.
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        for (const auto& name : Help::DEFAULT_AB_NAMES) {
            const fs::path from = content / "bundles" / name;
            // Default names without an entry in the content are skipped. The recursive option lets
            // the same call copy a single file or a folder.
            if (fs::exists(from)) fs::copy(from, fs::path(bundle) / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    // The sample profile, its URLs naming this run's server.
    std::string PutProfile(const std::string& sex) {
        // The files carry a fixed placeholder root, while the server's address is known only once
        // it runs.
        const std::string text = Replace(ReadText(content / "profiles" / (sex + ".json")), tavimo_host::kContentRootInFiles, server->url());
        const std::string path = userInfo + "/Character.json";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    // The host's download calls in order: "process 0.25", "status true".
    std::vector<std::string> DownloadCalls() const {
        std::vector<std::string> out;
        for (const auto& line : host->Lines()) {
            for (const char* name : {"_unityDownloadProcess", "_unityDownloadDataStatus"}) {
                // For the line host: _unityDownloadProcess("0.25") the prefix ends after the
                // opening quote, at 29 characters. The text up to the next quote, 0.25, is the
                // argument, and the entry becomes "process 0.25".
                const std::string prefix = std::string("host: ") + name + "(\"";
                if (line.rfind(prefix, 0) == 0)
                    out.push_back(std::string(name == std::string("_unityDownloadProcess") ? "process " : "status ") +
                                  line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size()));
            }
        }
        return out;
    }
    int PackRequests() const {
        int n = 0;
        // The whole condition is a bool, so a request adds 1 when its path starts with either
        // folder and 0 otherwise.
        for (const auto& r : server->Requests()) n += r.path.rfind("/packs/", 0) == 0 || r.path.rfind("/suits/", 0) == 0;
        return n;
    }
    // Null means that no updater has this part, or that the first one that has it is not a
    // MeshUpdater.
    MeshUpdater* MeshUpdaterOf(Character* c, AssetType part) {
        for (auto& u : c->featureUpdaters)
            if (u && u->part == part) return dynamic_cast<MeshUpdater*>(u.get());
        return nullptr;
    }

    fs::path content;
    std::unique_ptr<tavimo_host::ContentServer> server;
    std::unique_ptr<HostPlugin> host;
    std::string bundle, userInfo;
};

}  // namespace

TEST_F(OwnProfileRoadTest, SendJsonFetchesThePacksAndTheAvatarWearsTheProfile) {
    OnlyDefaultsInBundleFolder();
    const std::string path = PutProfile("female");
    const auto profile = Help::JsonToDictionaryWithPath(path);
    // Drops what was recorded during boot, so the counts below belong to this message alone.
    host->calls.clear();
    Engine::SendHostMessage("InitCharacer", "SendJson", path);
    ASSERT_TRUE(RunUntil([&] { return host->Count("host: _unityDownloadDataStatus") > 0; }));
    // A few more frames give a repeated status the chance to show up; it would then break the
    // checks on the last two calls.
    for (int i = 0; i < 3; ++i) Engine::Step();

    // Progress rises to 1, then "true", once.
    const auto calls = DownloadCalls();
    // At least one step of progress, the final 1 and the status.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.back(), "status true");
    EXPECT_EQ(calls[calls.size() - 2], "process 1");
    double last = 0;
    // Stops before the last entry, which is the status and has no number. Cutting 8 characters
    // removes "process ", so "process 0.25" reads as 0.25. The small tolerance allows for rounding
    // in the printed values.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        ASSERT_EQ(calls[i].rfind("process ", 0), 0u) << calls[i];
        const double v = std::stod(calls[i].substr(8));
        EXPECT_GE(v, last - 1e-6) << calls[i];
        EXPECT_LE(v, 1.0 + 1e-6);
        last = v;
    }
    // The other parts of the profile are covered by the default packs copied at the start, so a
    // larger number means that something already present was fetched again.
    EXPECT_EQ(PackRequests(), 2) << "the haircut and the glasses";
    for (const char* key : {"femalehaircut", "femaleglass"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(bundle) / Help::GetSaveBundleName(profile.find(key)->second))) << key;
    for (const auto& [key, value] : profile) EXPECT_EQ(Settings::GetString(key), value) << key;
    EXPECT_EQ(Tavimo::Resources::CharacterProfile::instance().sex, Tavimo::Resources::Sex::female);

    // The user's avatar from the settings.
    auto* spawner = GameObject::Create("CharacterSpawner")->AddComponent<CharacterSpawner>();
    // Both templates are set before CreateUser, which needs one to make the avatar from.
    spawner->femaleTemplatePrefab = Resources::LoadTemplate("Characters/FemaleCharacter");
    spawner->maleTemplatePrefab = Resources::LoadTemplate("Characters/MaleCharacter");
    Character* user = spawner->CreateUser();
    ASSERT_TRUE(user);
    auto* init = user->GetComponent<InitAssembleCharacter>();
    ASSERT_TRUE(init);
    bool assembled = false;
    init->StartAssembleSelfCharacter([&] { assembled = true; });
    ASSERT_TRUE(RunUntil([&] { return assembled; }, 10));
    for (const auto& [part, key] : {std::pair{AssetType::haircut, "femalehaircut"}, std::pair{AssetType::glass, "femaleglass"}}) {
        SCOPED_TRACE(key);
        MeshUpdater* u = MeshUpdaterOf(user, part);
        ASSERT_TRUE(u);
        // This closes the chain: the pack came over HTTP, was saved in the bundle folder, and its
        // object now hangs on the avatar under the asset's name.
        ASSERT_TRUE(u->lastGameObject) << "the downloaded part is on";
        EXPECT_EQ(u->lastGameObject->name().rfind(Help::GetCurrentAssetBunldeName(profile.find(key)->second), 0), 0u)
            << u->lastGameObject->name();
    }

    // Everything present now: "1" and "true" without a download.
    host->calls.clear();
    // The server's record is not cleared, so the total is remembered and must stay the same.
    const int before = PackRequests();
    Engine::SendHostMessage("InitCharacer", "SendJson", path);
    // One frame is enough here, as there is no transfer to wait for.
    Engine::Step();
    EXPECT_EQ(DownloadCalls(), (std::vector<std::string>{"process 1", "status true"}));
    EXPECT_EQ(PackRequests(), before);
}

/*
 * Drives editor cells one step at a time against scripted downloads, so that a test decides when
 * each one starts, moves on or is refused. SetUp boots the engine, points the static hooks at the
 * script and builds a canvas with a grid and its toggle group. A test then takes a cell from
 * ItemCell, moves the transport with Pump or Settle and reads the cell's look through the static
 * helpers. The hooks, the transport and the selected toggles are static state that outlives a
 * fixture object, so they are reset by hand around each test.
 */
#pragma once
// An engine with the editor's cell types, host folders in a temporary tree (HelpFixture), the download queue
// over the scripted transport, a texture loader, and a scripted manifest layer.
#include <gtest/gtest.h>

#include <set>

#include "assets/DownLoadIconImage.h"
#include "assets/NetworkService.h"
#include "assets/ResLoader.h"
#include "editor/CellTemplates.h"
#include "editor/ThumbnailToggle.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/ui/Ui.h"
#include "tests/support/HelpFixture.h"

namespace celltest {

using namespace platform;
using Utils::AssetManagement::AssetMetaData;
using Utils::AssetManagement::DownloadTask;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

// The manifest layer as a script.
struct FakeManifest {
    // Handed out whatever string getThumbnailIDs is called with.
    std::vector<std::string> ids;
    std::set<std::string> local;       // HasLocalAsset
    std::map<std::string, int> meta;   // GetLocalAssetMetaData: ID -> version
    int manifestVersion = 1;
    // Every downloadAsset call in order, with repeats and refused IDs included, so its size counts
    // attempts and not started tasks.
    std::vector<std::string> downloads;
    std::map<std::string, std::shared_ptr<DownloadTask>> tasks;  // latest task per ID
    std::set<std::string> refused;     // DownloadAsset answers none

    // The hooks capture this object's address, so it must neither move nor die while they are
    // installed. They read the fields at call time, so a test may change the maps after this call.
    void Install() {
        ManifestAssets::getThumbnailIDs = [this](const std::string&) { return ids; };
        ManifestAssets::hasLocalAsset = [this](const std::string& id) { return local.count(id) > 0; };
        // Succeeds at once for any ID, even one that is not in local.
        ManifestAssets::loadThumbnail = [](const std::string& id) {
            auto t = std::make_shared<LoadTask>();
            t->meta.ID = id;
            t->success = true;
            t->asset = std::make_shared<Texture2D>(2, 2);
            return t;
        };
        // An ID without an entry gives nullopt. With meta["a"] = 3 the answer has ID "a" and
        // version 3, and its other fields keep their defaults.
        ManifestAssets::getLocalAssetMetaData = [this](const std::string& id) -> std::optional<AssetMetaData> {
            auto it = meta.find(id);
            if (it == meta.end()) return std::nullopt;
            AssetMetaData m;
            m.ID = id;
            m.version = it->second;
            return m;
        };
        ManifestAssets::assetManifestVersion = [this] { return manifestVersion; };
        ManifestAssets::downloadAsset = [this](const std::string& id, float) -> std::shared_ptr<DownloadTask> {
            // Logged before the refusal check, so a refused ID shows up here while tasks stays as
            // it was.
            downloads.push_back(id);
            if (refused.count(id)) return nullptr;
            auto t = std::make_shared<DownloadTask>();
            t->meta.ID = id;
            // Nothing in the script ends the task. A test does so by changing the object in tasks,
            // which is the same one the caller received.
            t->processing = true;  // a running download
            // A second download of the same ID replaces the entry; the earlier task lives on only
            // where someone still holds it.
            tasks[id] = t;
            return t;
        };
        ManifestAssets::getDownloadTask = [this](const std::string& id) -> std::shared_ptr<DownloadTask> {
            auto it = tasks.find(id);
            return it == tasks.end() ? nullptr : it->second;
        };
    }
};

class CellTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        host.answers["_getRootUrl"] = "http://api.test/";
        host.answers["_getAppCurrentVersion"] = "2.0";
        EngineConfig config;
        // The settings live in the test's temporary tree, so the DeleteAll below touches only that
        // store.
        config.settingsFile = (root / "data" / "settings.db").string();
        Engine::Boot(config);
        Settings::DeleteAll();
        App::SetScreenSize(800, 600);
        App::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        ui::EventSystem::Reset();
        EditorCells::Register();
        // Reset has to come before Install, or it would drop the hooks just set.
        ManifestAssets::Reset();
        manifest.Install();
        Tavimo::NetWork::NetworkService::Reset();
        // Waits that go through this hook return at once, so they cost the test no real time.
        Tavimo::NetWork::NetworkService::blockingWait = [](int) {};
        HttpClient::SetTransport(fake);
        Tavimo::UI::ThumbnailToggle::selectedToggle = nullptr;
        ClothesSuitToggle::selectedSuit.clear();
        GameObject::Create("ResLoader")->AddComponent<QFrame::ResLoader>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        grid = GameObject::Create("Grid", &canvas->transform());
        grid->AddComponent<ui::RectTransform>();
        group = grid->AddComponent<ui::ToggleGroup>();
        group->allowSwitchOff = true;
    }
    void TearDown() override {
        // The engine stops first, while the fake transport and the manifest hooks are still in
        // place for code that runs during shutdown.
        Engine::Shutdown();
        HttpClient::SetTransport(nullptr);
        Tavimo::NetWork::NetworkService::Reset();
        Tavimo::NetWork::NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        ManifestAssets::Reset();
        Tavimo::UI::ThumbnailToggle::selectedToggle = nullptr;
        // A static flag; left set, it would carry over into the next test.
        Tavimo::UI::IconContainer<FeatureItemToggle>::quitting = false;
        HelpFixture::TearDown();
    }

    // An item cell from the built-in template, under the grid, started, with its icon on disk.
    DownLoadIconImage* ItemCell(const std::string& name, const std::string& bundle, const std::string& androidUrl,
                                bool iconOnDisk = true) {
        auto t = Resources::LoadTemplate(EditorCells::FEATURE_ITEM_CELL_TEMPLATE);
        // EXPECT and a plain return, because ASSERT_TRUE cannot be used in a function that returns
        // a value. Callers get null when the template is missing.
        EXPECT_TRUE(t);
        if (!t) return nullptr;
        GameObject* g = Instantiate(t.get(), &grid->transform());
        g->SetName(name);
        auto* item = g->GetComponent<DownLoadIconImage>();
        item->imageUrl = "http://cdn.test/icons/" + bundle + ".png";
        item->assetBundleName = bundle;
        // Two addresses joined by a comma, the second taken as given: bundle "hat" with androidUrl
        // "u" ends in "/ios/hat,u".
        item->assetBundleUrlAll = "http://cdn.test/ios/" + bundle + "," + androidUrl;
        item->featureId = "uid-" + bundle;
        item->CurrentAssetType = Tavimo::Resources::AssetType::haircut;
        g->GetComponent<ui::Toggle>()->SetGroup(group);
        // The file name is the hash of imageUrl, so the URL must be set before this line and not
        // changed afterwards.
        if (iconOnDisk) Touch("bundle/" + Help::StringToHashCode(item->imageUrl), Png());
        Engine::Step();  // Start: the toggle is set up, the save name computed
        // Relies on the save name from the step above, so it cannot move before it.
        item->StartDownImage();
        return item;
    }
    static std::string Png() {
        auto bytes = Texture2D(2, 2).EncodeToPNG();
        return std::string(bytes.begin(), bytes.end());
    }
    static Tavimo::UI::ThumbnailToggle* Badge(DownLoadIconImage* item) { return item->GetComponent<Tavimo::UI::ThumbnailToggle>(); }
    static float Fill(DownLoadIconImage* item) {
        auto* b = Badge(item);
        // -1 means there is no image at all, as opposed to 0 for one that is present but empty.
        return b->downloadingImage ? b->downloadingImage->fillAmount : -1.0f;
    }
    static bool ButtonShown(DownLoadIconImage* item) { return item->DownLoadBtObj->activeSelf(); }
    // The second test matters when both sprites are null: they would compare equal, and a badge
    // without a retry sprite would pass.
    static bool RetryLook(Tavimo::UI::ThumbnailToggle* b) { return b->statusImage->sprite == b->retrySprite && b->retrySprite; }

    void Pump(int n = 1) {
        for (int i = 0; i < n; ++i) fake->Pump();
    }
    void Settle() {
        // Runs until both the transport and the bundle request list are empty, but gives up
        // silently after 500 rounds, so a stuck request shows only in the test's own checks.
        for (int i = 0; i < 500 && (fake->ActiveCount() > 0 || Tavimo::NetWork::NetworkService::GetAssetBundlehttpRequestsListCount() > 0); ++i)
            fake->Pump();
        Pump(3);
    }

    std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
    FakeManifest manifest;
    // Borrowed from the engine, so not to be used once TearDown has shut it down.
    GameObject* grid = nullptr;
    ui::ToggleGroup* group = nullptr;
};

}  // namespace celltest

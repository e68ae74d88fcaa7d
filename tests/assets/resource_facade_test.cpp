// The resource facade, the feature download manager, the extra-data records and the manifest-downloading
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetDownloader.h"
#include "assets/AssetExtraData.h"
#include "assets/AssetLoader.h"
#include "assets/DownloadManager.h"
#include "assets/ManifestDownloadingWindow.h"
#include "assets/ManifestResourceManager.h"
#include "frame/Home.h"
#include "platform/Engine.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/support/HelpFixture.h"

using namespace platform;
using namespace Utils::AssetManagement;
using Tavimo::Resources::AssetManifestExtraData;
using Tavimo::Resources::AssetType;
using Tavimo::Resources::DownloadManager;
using Tavimo::Resources::ResourceManager;
using Tavimo::Resources::Sex;

namespace {

// Boots the engine by itself on top of the host fixture and puts one of each collaborating
// component into the scene. Recorded host calls and log lines are what the tests check, because
// much of the behaviour ends in a message to the host.
class ResourceFacadeTest : public testhost::HelpFixture {
protected:
    // The static download tables and paths are cleared before the components are created, so that
    // these start from empty tables. The settings file is placed under the test's own root, which
    // keeps saved values out of other runs.
    void SetUp() override {
        HelpFixture::SetUp();
        EngineConfig config;
        config.settingsFile = (root / "data" / "settings.db").string();
        Engine::Boot(config);
        HttpClient::SetTransport(fake);
        HttpClient::InstallFrameHook();
        AssetDownloader::ResetTables();
        AssetLoader::ResetPaths();
        // Starting offline is part of the setup: the network test relies on it to show that being
        // offline from the beginning is not reported as a loss.
        App::SetInternetReachability(NetworkReachability::NotReachable);
        home = GameObject::Create("Home")->AddComponent<Home>();
        loader = GameObject::Create("AssetLoader")->AddComponent<AssetLoader>();
        downloader = GameObject::Create("AssetDownloader")->AddComponent<AssetDownloader>();
        facade = GameObject::Create("ResourceFacade")->AddComponent<ResourceManager>();
        manager = GameObject::Create("DownloadManager")->AddComponent<DownloadManager>();
    }
    // The engine shuts down first, so the components go away while the transport and the tables
    // they use are still there. The static state is cleared after that.
    void TearDown() override {
        Engine::Shutdown();
        HttpClient::SetTransport(nullptr);
        AssetDownloader::ResetTables();
        AssetLoader::ResetPaths();
        HelpFixture::TearDown();
    }
    // Collects the first text of each recorded host call with this name, in call order. A call
    // without texts counts as an empty string, so the size of the result is still the number of
    // calls.
    std::vector<std::string> Texts(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf(call)) out.push_back(c.texts.empty() ? "" : c.texts[0]);
        return out;
    }
    // Builds a profile with a single feature, whose time and asset can be chosen. The asset ID
    // goes into the JSON unescaped, so it must not contain quotes or backslashes.
    std::string Profile(int lastUpdateTime, const std::string& assetID) const {
        return R"({"sex":0,"lastUpdateTime":)" + std::to_string(lastUpdateTime) +
               R"(,"selectedFeatures":[{"part":4,"assetID":")" + assetID + R"(","color":{"r":1,"g":2,"b":3,"a":255}}]})";
    }

    // Created together with the fixture object, so it already exists when SetUp installs it.
    std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
    // This pointer and the four below belong to engine objects and must not be used after
    // Shutdown.
    Home* home = nullptr;
    AssetLoader* loader = nullptr;
    AssetDownloader* downloader = nullptr;
    ResourceManager* facade = nullptr;
    DownloadManager* manager = nullptr;
};

// Checks how IDs are cut and joined. An asset ID is the thumbnail path without its leading
// "thumbnails/", and a text too short to have that prefix gives an empty ID instead of failing.
TEST_F(ResourceFacadeTest, IDsOfThumbnailsGifScenariosAndEyeParts) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c : {Case{"thumbnails/assets/female/haircut/h1", "assets/female/haircut/h1"}, Case{"thumbnails/", ""},
                          Case{"short", ""}}) {
        EXPECT_EQ(ResourceManager::GetAssetID(c.in), c.out) << c.in;
    }
    // The result takes the folder of the second ID and the last part of the first: eyemakeup from
    // m1's path and e3 from the eye shape.
    EXPECT_EQ(ResourceManager::CombineSubAssetID("assets/female/eyeshape/e3", "assets/female/eyemakeup/m1"),
              "assets/female/eyemakeup/e3");

    facade->assetManifestExtra.assetOrder = {"assets/female/gif/wave", "assets/male/gif/jump", "assets/female/haircut/h1",
                                             "assets/female/gif/clap"};
    // The haircut and the male gif are dropped, and the two female gifs keep their order from
    // assetOrder.
    EXPECT_EQ(facade->GetGifScenarios(), (std::vector<std::string>{"assets/female/gif/wave", "assets/female/gif/clap"}));
    // Being listed in assetOrder does not make an asset available. With nothing downloaded, all
    // three calls report failure, while the facade still counts as ready.
    EXPECT_FALSE(facade->LoadGIFScenario("assets/female/gif/wave"));
    EXPECT_FALSE(facade->HasLocalAsset("assets/female/gif/wave"));
    EXPECT_FALSE(facade->LoadAsset("assets/female/gif/wave"));
    EXPECT_TRUE(facade->IsReady());
}

// A scene change and the destruction of the facade both run the same cleanup. The lists are filled
// by hand, so no download is needed to have something to clear.
TEST_F(ResourceFacadeTest, CleanupRaisesPreCleanupAndEmptiesTheLists) {
    int raised = 0;
    facade->preCleanup.AddListener([&] { ++raised; });
    facade->mLoadingTasks = {"a", "b"};
    facade->mLoadedThumbnails = {std::make_shared<LoadTask>()};
    facade->mPreviousGIFLoadTask = std::make_shared<LoadTask>();
    facade->OnPostLoadScene("Home");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(facade->mLoadingTasks.empty());
    EXPECT_TRUE(facade->mLoadedThumbnails.empty());
    EXPECT_FALSE(facade->mPreviousGIFLoadTask);
    Destroy(facade->gameObject());
    // Destroy takes effect in the next step, so the second notice is expected only after it.
    Engine::Step();
    EXPECT_EQ(raised, 2) << "the destroy step cleans up too";
}

// Merges an old and a new record and then reads colours back. The old common list has haircut and
// eyeball, the new one eyeball and mouth. The result has three entries: haircut kept with 1,
// eyeball replaced by 9 and mouth added at the end.
TEST_F(ResourceFacadeTest, ExtraDataColoursMergeAndFallBack) {
    AssetManifestExtraData old;
    old.assetOrder = {"old"};
    old.commonFeatureColors = {{static_cast<int>(AssetType::haircut), {{1, 1, 1, 255}}},
                               {static_cast<int>(AssetType::eyeball), {{2, 2, 2, 255}}}};
    old.maleFeatureColors = {{static_cast<int>(AssetType::haircut), {}}};
    AssetManifestExtraData next;
    next.assetOrder = {"new1", "new2"};
    next.commonFeatureColors = {{static_cast<int>(AssetType::eyeball), {{9, 9, 9, 255}}},
                                {static_cast<int>(AssetType::mouth), {{7, 7, 7, 255}}}};
    const std::string merged = facade->UpdateManifestExtra(old.ToJsonText(), next.ToJsonText());
    const AssetManifestExtraData m = AssetManifestExtraData::FromJsonText(merged);
    // Unlike the colours, the asset order is not merged: the new list replaces the old one, and
    // the entry "old" disappears.
    EXPECT_EQ(m.assetOrder, next.assetOrder);
    ASSERT_EQ(m.commonFeatureColors.size(), 3u);
    EXPECT_EQ(m.commonFeatureColors[0].colors[0].r, 1) << "kept in place";
    EXPECT_EQ(m.commonFeatureColors[1].colors[0].r, 9) << "replaced in place";
    EXPECT_EQ(m.commonFeatureColors[2].type, static_cast<int>(AssetType::mouth)) << "appended";
    // The call also stores the merged record in the facade, so its returned text is not the only
    // result.
    EXPECT_EQ(facade->assetManifestExtra.assetOrder, next.assetOrder);

    // A male haircut with an empty own list and a missing eyeball entry both fall back to the common list.
    auto hair = m.GetColors(Sex::male, AssetType::haircut);
    ASSERT_TRUE(hair);
    EXPECT_EQ((*hair)[0].r, 1);
    auto eyes = m.GetColors(Sex::male, AssetType::eyeball);
    ASSERT_TRUE(eyes);
    EXPECT_EQ((*eyes)[0].r, 9);
    // Neither the female list nor the common one has shoes, so the fallback ends with no value.
    // Callers must test the result before they read a colour.
    EXPECT_FALSE(m.GetColors(Sex::female, AssetType::shoe));

    // Text that can't be parsed gives an empty record, not an exception. Written out again, it
    // still has all four keys, each with an empty list.
    EXPECT_EQ(AssetManifestExtraData::FromJsonText("not json").ToJsonText(),
              R"({"assetOrder":[],"commonFeatureColors":[],"maleFeatureColors":[],"femaleFeatureColors":[]})");
    // There is no metadata for this ID, so nothing is created and the log names the ID.
    EXPECT_FALSE(Tavimo::Resources::AssetExtraData::Create("assets/female/haircut/h1"));
    EXPECT_TRUE(log.Contains("Get AssetMetaData failed, ID : assets/female/haircut/h1"));
}

// The toast belongs to the change from reachable to unreachable, not to the state of being
// offline. The log line appears in both scenes, but only the one outside Home shows a toast.
TEST_F(ResourceFacadeTest, LosingTheNetworkToastsOutsideHomeOnly) {
    struct Case {
        const char* scene;
        int toasts;
    };
    for (const Case c : {Case{"Home", 0}, Case{"Character Setup", 1}}) {
        SCOPED_TRACE(c.scene);
        // Both rounds share one fixture, so the counts of the first have to be cleared. Each round
        // ends offline, which is also how the next must begin.
        host.calls.clear();
        log.Clear();
        home->currentScene = c.scene;
        Engine::Step();  // offline from the start: the watch starts at 0
        EXPECT_TRUE(Texts("_toast").empty());
        App::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        Engine::Step();
        App::SetInternetReachability(NetworkReachability::NotReachable);
        Engine::Step();
        // A second offline step follows the loss, so a watch that reported every offline frame
        // would give a count of 2.
        Engine::Step();
        EXPECT_EQ(log.Count("[TIP] Network disconnected"), 1);
        EXPECT_EQ(Texts("_toast").size(), static_cast<size_t>(c.toasts));
        if (c.toasts) {
            EXPECT_EQ(Texts("_toast")[0], "Network disconnected.Check your network.");
        }
    }
}

// The manager reacts to the change of sex without being called here. The task table is empty, so
// it logs that fact and sends no request.
TEST_F(ResourceFacadeTest, AChangeOfSexWithNoTasksStartsNothing) {
    Tavimo::Resources::CharacterProfile::UpdateSex(Sex::male);
    EXPECT_TRUE(log.Contains("Start to download GIF tasks for male"));
    EXPECT_TRUE(log.Contains("No gif tasks to download"));
    EXPECT_TRUE(manager->gifTasks.empty());
    EXPECT_TRUE(fake->Requests().empty());
}

// Of the three tasks only one matches both the sex and the gif folder: the other gif is female,
// and the other male asset is a haircut.
TEST_F(ResourceFacadeTest, GifTasksOfTheSexJoinOneBatchOnce) {
    // No manifest is downloaded in this test, so the flag is set by hand and the task table filled
    // directly.
    downloader->manifestReady = true;
    for (const std::string id : {"assets/male/gif/jump", "assets/female/gif/wave", "assets/male/haircut/h"}) {
        AssetMetaData m;
        m.ID = id;
        m.size = 1;
        m.location = AssetLocation::Downloaded;
        m.downloadURL = "http://c/" + id;
        AssetDownloader::allDownloadTasks.set(id, DownloadTaskSteps::Create(m, nullptr, 0));
    }
    manager->DownloadGIFTasks(Sex::male);
    // The repeated call must not add the task again, so the list below still has one entry.
    manager->DownloadGIFTasks(Sex::male);
    ASSERT_EQ(manager->gifTasks.size(), 1u);
    EXPECT_EQ(manager->gifTasks[0]->ID(), "assets/male/gif/jump");
    EXPECT_EQ(manager->gifTasks[0]->maxRetryCount, DownloadManager::GIF_RETRY_COUNT);
    // The fake was given no answer for this URL. Within these frames the task logs a retry and
    // stays in the list, and does not end as failed.
    Engine::StepFrames(10);
    EXPECT_TRUE(log.Contains("Wait and retry, retry count : 1")) << "GIF downloads retry without limit";
    EXPECT_EQ(manager->gifTasks.size(), 1u);
    // The completion handler is called directly, to check both outcomes without a real download.
    // Failure leaves the task in the list and success takes it out.
    manager->OnGIFDownloaded(manager->gifTasks[0].get(), false);
    EXPECT_TRUE(log.Contains("Download thumbnail failed, ID : assets/male/gif/jump"));
    EXPECT_EQ(manager->gifTasks.size(), 1u) << "a failed one stays";
    manager->OnGIFDownloaded(manager->gifTasks[0].get(), true);
    EXPECT_TRUE(manager->gifTasks.empty());
}

// Each way through DownloadFeatures must send exactly one final status. The recorded calls are
// cleared between the parts, so each comparison covers one part alone.
TEST_F(ResourceFacadeTest, FeatureDownloadsReportTrueOrFalseOnce) {
    // Nothing to start: an empty text, a profile without parts.
    manager->StartCoroutine(manager->DownloadFeatures(""));
    manager->StartCoroutine(manager->DownloadFeatures(R"({"sex":0,"selectedFeatures":[]})"));
    // No frame has been stepped yet, so both coroutines reach their status within StartCoroutine.
    EXPECT_EQ(Texts("_unityDownloadDataStatus"), (std::vector<std::string>{"False", "False"}));

    // A saved profile as new as the offered one wins at once.
    host.calls.clear();
    // Saved and offered profile both carry time 500, so this checks that a tie goes to the local
    // one. Their asset IDs differ, but no download of the offered one is needed.
    std::ofstream(root / "data" / "Character Profile.json") << Profile(500, "assets/female/haircut/saved");
    manager->StartCoroutine(manager->DownloadFeatures(Profile(500, "assets/female/haircut/offered")));
    EXPECT_EQ(Texts("_unityDownloadDataStatus"), std::vector<std::string>{"True"});
    EXPECT_TRUE(log.Contains("Local profile is newer, use local version."));
    std::filesystem::remove(root / "data" / "Character Profile.json");

    // A batch that fails (here a body that never opens as a pack, which even unlimited retries do not mend)
    // ends with "False" once instead of sending its progress for good.
    host.calls.clear();
    downloader->manifestReady = true;
    AssetMetaData m;
    m.ID = "assets/female/haircut/h1";
    m.size = 10;
    m.location = AssetLocation::Downloaded;
    m.downloadURL = "http://c/h1";
    // The request itself succeeds with 9000 bytes, so the failure comes from opening the body as a
    // pack and not from the transport.
    fake->Answer("http://c/h1", FakeHttpAnswer::Ok(std::string(9000, 'x')));
    auto task = DownloadTaskSteps::Create(m, nullptr, 0);
    // The task is stored under the asset's ID, which is how the profile's feature leads to it.
    AssetDownloader::allDownloadTasks.set(m.ID, task);
    manager->StartCoroutine(manager->DownloadFeatures(Profile(900, m.ID)));
    // Gives the batch enough frames to start, send progress and fail. The count taken after this
    // loop is compared with the one after thirty more frames.
    for (int i = 0; i < 30; ++i) Engine::Step();
    EXPECT_EQ(task->maxRetryCount, DownloadManager::CHAR_FETURES_RETRY_COUNT);
    const size_t progressAtFailure = Texts("_unityDownloadProcess").size();
    // Without this check the comparison below would also hold if no progress had ever been sent.
    EXPECT_GT(progressAtFailure, 0u);
    for (int i = 0; i < 30; ++i) Engine::Step();
    EXPECT_EQ(Texts("_unityDownloadProcess").size(), progressAtFailure) << "no more progress after the failure";
    EXPECT_EQ(Texts("_unityDownloadDataStatus"), std::vector<std::string>{"False"});

    // An asset known to neither the tasks nor the manifest.
    host.calls.clear();
    // An unknown asset fails at once, so again no frame is stepped before the status is read.
    manager->StartCoroutine(manager->DownloadFeatures(Profile(901, "assets/female/haircut/unknown")));
    EXPECT_EQ(Texts("_unityDownloadDataStatus"), std::vector<std::string>{"False"});
}

// The component switches its child objects and leaves its own object active. The child starts
// hidden, so finding it shown after the first step means the component did it.
TEST_F(ResourceFacadeTest, TheManifestWindowShowsOnlyForAPackingVersion) {
    for (const bool packing : {false, true}) {
        SCOPED_TRACE(packing);
        // Set before the component is added, so the window sees the right value when it first
        // decides what to show.
        loader->isPackingVersion = packing;
        GameObject* window = GameObject::Create("ManifestWindow");
        GameObject* child = GameObject::Create("Text", &window->transform());
        child->SetActive(false);
        window->AddComponent<Tavimo::UI::ManifestDownloadingWindow>();
        Engine::Step();
        EXPECT_EQ(child->activeSelf(), packing);
        // The manifest's arrival hides the child again. In the round without packing it was hidden
        // already and must stay that way.
        manager->onManifestUpdated.Invoke();
        EXPECT_FALSE(child->activeSelf());
        EXPECT_TRUE(window->activeSelf());
        Destroy(window);
        // Lets the destruction take effect, so the old window is gone before the next round
        // creates its own.
        Engine::Step();
    }
}

}  // namespace

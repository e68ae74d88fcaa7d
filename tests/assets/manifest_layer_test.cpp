// The manifest asset layer: manifest files, download tasks (stall time-out, retries, unwritable bodies,
// unsafe IDs, dependencies), batches, placeholders, the manifest check, load tasks, and the facade reached
// through the seams it fills at boot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetDownloader.h"
#include "assets/AssetLoader.h"
#include "assets/AssetManifest.h"
#include "assets/ManifestBoot.h"
#include "assets/ManifestResourceManager.h"
#include "assets/TavimoInterface.h"
#include "avatar/FeatureUpdater.h"
#include "frame/FileUtility.h"
#include "media/ImageTaker.h"
#include "platform/Engine.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/support/HelpFixture.h"
#include "tests/support/PackMaker.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace Utils::AssetManagement;

namespace {

// Every entry gets version 1; tests that depend on versions overwrite the field afterwards.
AssetMetaData Meta(const std::string& id, std::int64_t size, const std::string& url = "",
                   std::vector<std::string> deps = {}, AssetLocation where = AssetLocation::Downloaded) {
    AssetMetaData m;
    m.ID = id;
    m.size = size;
    m.version = 1;
    m.location = where;
    m.dependencies = std::move(deps);
    m.downloadURL = url;
    return m;
}

// Gives each test a booted engine, a scripted HTTP transport and one loader and one downloader
// component. Tests put manifests under root / "package" (shipped) or root / "data" (saved), then
// step frames by hand, so waits are measured in engine time.
class ManifestLayerTest : public testhost::HelpFixture {
protected:
    // The base set-up comes first because the settings path is built from root. The tables and
    // paths are static and outlive a test, so they are reset before the components are created.
    void SetUp() override {
        HelpFixture::SetUp();
        EngineConfig config;
        config.settingsFile = (root / "data" / "settings.db").string();
        Engine::Boot(config);
        HttpClient::SetTransport(fake);
        HttpClient::InstallFrameHook();
        AssetDownloader::ResetTables();
        AssetLoader::ResetPaths();
        App::SetStreamingAssetsPath((root / "package").string());
        loader = GameObject::Create("AssetLoader")->AddComponent<AssetLoader>();
        downloader = GameObject::Create("AssetDownloader")->AddComponent<AssetDownloader>();
    }
    // The engine shuts down while the transport and tables are still in place. The function slots
    // cleared afterwards are global: left filled, they would carry the registration made by the
    // last test in this file into whatever runs next.
    void TearDown() override {
        Engine::Shutdown();
        HttpClient::SetTransport(nullptr);
        AssetDownloader::ResetTables();
        AssetLoader::ResetPaths();
        ManifestAssets::Reset();
        Tavimo::Characters::ManifestLoads::loadAsset = nullptr;
        Tavimo::Characters::ManifestLoads::unloadAsset = nullptr;
        Tavimo::Resources::CharacterProfile::defaultProfileJson = nullptr;
        Tavimo::GIF::ImageTaker::avatarSeam().loadScenario = nullptr;
        HelpFixture::TearDown();
    }
    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Steps frames until `done` or `seconds` of engine time have passed; the time it took.
    double RunUntil(const std::function<bool()>& done, double seconds) {
        // The condition is checked before each frame, so one that already holds costs no step.
        // Running out of time is not reported as a failure; callers must check the outcome
        // themselves. The result can pass the limit by part of a frame.
        const double start = Time::time();
        while (!done() && Time::time() - start < seconds) Engine::Step();
        return Time::time() - start;
    }
    // The condition never holds, so this steps frames for the full time.
    void Run(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    // Counts requests whose URL matches exactly, repeats included, since the fake was created or
    // its list last cleared.
    int RequestsTo(const std::string& url) const {
        int n = 0;
        for (const auto& r : fake->Requests()) n += r.url == url;
        return n;
    }

    std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
    AssetLoader* loader = nullptr;
    AssetDownloader* downloader = nullptr;
};

// ---- manifest files

TEST_F(ManifestLayerTest, PackageManifestFirstThenTheSavedOne) {
    AssetManifest shipped;
    shipped.version = 7;
    shipped.assetMetas = {Meta("assets/female/haircut/h1", 10)};
    // An entry written without "dependencies" (or any other optional member).
    std::string text = shipped.ToJsonText();
    // The last ']' closes the entry list, so the text goes in behind the first entry, which is why
    // it begins with a comma. Writing it by hand is needed because ToJsonText would put the
    // optional members in.
    text.insert(text.rfind(']'), R"(,{"ID":"assets/female/top/t1","size":3})");
    Write(root / "package" / "LocalAssetManifest.json", text);

    auto first = AssetManifest::Load();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPackingVersion);
    EXPECT_EQ(first->version, 7);
    ASSERT_EQ(first->assetMetas.size(), 2u);
    EXPECT_TRUE(first->assetMetas[1].dependencies.empty());
    // The added entry names no location, yet one read from the package must come back as
    // StreamingAsset, not as the Downloaded that a bare record defaults to.
    EXPECT_EQ(first->assetMetas[1].location, AssetLocation::StreamingAsset);
    EXPECT_TRUE(log.Contains("Local version : 7"));

    loader->Init();
    EXPECT_TRUE(loader->localAssets.contains("assets/female/top/t1"));
    // Save writes to the data folder and turns the loaded manifest into an ordinary local one. The
    // flag must stay out of the JSON, and the next Load must pick the saved file although the
    // package one still exists.
    loader->localAssetManifest->Save();
    EXPECT_FALSE(loader->localAssetManifest->isPackingVersion);
    const std::string saved = Utils::FileUtility::ReadText((root / "data" / "LocalAssetManifest.json").string());
    EXPECT_EQ(saved.find("isPackingVersion"), std::string::npos) << saved;
    auto again = AssetManifest::Load();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isPackingVersion);
    EXPECT_EQ(again->assetMetas.size(), 2u);
}

TEST_F(ManifestLayerTest, RecordsWriteTheirFieldsInOrderAndReadMistypedOnesAsDefaults) {
    AssetMetaData m = Meta("assets/male/shoe/s", 5, "http://x/s", {"assets/male/dep"});
    m.extraInfo = R"({"hasCustomColors":true})";
    // OrderedJson keeps insertion order, so walking the keys shows the order in which the fields
    // were written.
    const QFrame::OrderedJson j = ToJson(m);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ID", "size", "version", "location", "dependencies", "downloadURL", "extraInfo"}));
    EXPECT_EQ(MetaFromJson(j), m);

    // Each member has the wrong type or range: a text size and the number 1e30, too large for an
    // integer, become 0, a numeric ID becomes empty and a numeric location becomes Downloaded. In
    // the dependency list the number is dropped and "d" is kept, so one bad element does not cost
    // the whole list.
    const AssetMetaData odd = MetaFromJson(QFrame::Json::Parse(R"({"size":"big","version":1e30,"ID":7,"location":1,"dependencies":[1,"d"]})"));
    EXPECT_EQ(odd.size, 0);
    EXPECT_EQ(odd.version, 0);
    EXPECT_EQ(odd.ID, "");
    EXPECT_EQ(odd.location, AssetLocation::Downloaded);
    EXPECT_EQ(odd.dependencies, std::vector<std::string>{"d"});

    Version v{12, "http://x/m.json"};
    EXPECT_EQ(v.ToJsonText(), R"({"buildVersion":12,"manifestDownloadURL":"http://x/m.json"})");
    // Here the members come in the opposite order to the one written above; reading goes by name.
    EXPECT_EQ(Version::FromJsonText(R"({"manifestDownloadURL":"u","buildVersion":3})")->buildVersion, 3);
}

TEST_F(ManifestLayerTest, UnusableLocalManifestsLeaveTheLoaderEmpty) {
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    // The 100 nested arrays are well-formed JSON, so that case fails on depth and not on syntax.
    // The last case parses as an object and gets as far as the missing entry list, hence its
    // different message.
    const std::vector<Case> cases = {
        {"not JSON", "{", "Load local asset mainfest failed"},
        {"too deep", std::string(100, '[') + std::string(100, ']'), "Load local asset mainfest failed"},
        {"an array", "[1,2]", "Load local asset mainfest failed"},
        {"no entry list", R"({"version":3})", "Asset meta is null!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log, the manifest and the asset table are emptied for each case; otherwise the count
        // of 1 would include earlier messages and a leftover entry could answer LoadAsset.
        log.Clear();
        Write(root / "data" / "LocalAssetManifest.json", c.text);
        loader->localAssetManifest.reset();
        loader->localAssets.clear();
        loader->Init();
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_FALSE(loader->LoadAsset("assets/female/haircut/h1"));
    }
}

// ---- download tasks

TEST_F(ManifestLayerTest, AStalledTransferFailsAfterFiveSecondsWithoutANewByte) {
    // The fake delivers 1000 of the 4000 bytes and then goes silent. The checks fall at about 0.5
    // s, 4.8 s and 5.3 s, so the second is just inside the five-second limit and the third just
    // past it.
    fake->Answer("http://c/a", FakeHttpAnswer::Stalled(std::string(1000, 'x'), 4000));
    auto task = DownloadTaskSteps::Create(Meta("assets/female/haircut/a", 4000, "http://c/a"), nullptr, 0);
    int completions = 0;
    // A success adds 100 and a failure 1, so a total of exactly 1 means one failure and no
    // success; a second completion of either kind would show.
    task->onDownloadComplete.Subscribe([&](DownloadTask*, bool ok) { completions += ok ? 100 : 1; });
    downloader->StartCoroutine(DownloadTaskSteps::Start(task));
    Run(0.5);  // the bytes before the stall have arrived
    EXPECT_GT(task->progress, 0.0f);
    Run(4.3);
    EXPECT_EQ(completions, 0) << "still within the stall time-out";
    Run(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(task->success);
    EXPECT_FALSE(task->processing);
    // The progress gained from the partial body is taken back when the attempt fails.
    EXPECT_EQ(task->progress, 0.0f);
    EXPECT_EQ(log.Count("Download timeout"), 1);
    EXPECT_EQ(RequestsTo("http://c/a"), 1);
}

TEST_F(ManifestLayerTest, FailedAttemptsAreRetriedAfterThreeSecondsUpToTheRetryCount) {
    // The number of requests is not simply maxRetryCount + 1: a count of 2 gives 6, because
    // DownloadAssetAsync can start the task again and every start makes its own attempts.
    struct Case {
        int maxRetryCount;
        int requests;  // attempts inside one start times the starts of DownloadAssetAsync
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 6}}) {
        SCOPED_TRACE(c.maxRetryCount);
        fake->ClearRequests();
        const std::string url = "http://c/r" + std::to_string(c.maxRetryCount);
        fake->Answer(url, FakeHttpAnswer::NoResponse());
        auto task = DownloadTaskSteps::Create(Meta("assets/female/haircut/r", 10, url), nullptr, c.maxRetryCount);
        bool ended = false;
        // The lambda takes its values as parameters and captures nothing. A coroutine copies its
        // parameters into its frame, while captures stay in the lambda object, a temporary that is
        // gone before the coroutine resumes. The pointer to ended stays valid because RunUntil
        // steps the frames within the same loop pass.
        downloader->StartCoroutine([](std::shared_ptr<DownloadTask> t, AssetDownloader* d, bool* e) -> platform::Task {
            co_await d->DownloadAssetAsync(t);
            *e = true;
        }(task, downloader, &ended));
        const double took = RunUntil([&] { return ended; }, 40);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(task->success);
        EXPECT_EQ(RequestsTo(url), c.requests);
        // Six requests have five gaps between them, so the last case takes at least 15 s, well
        // within the 40 s allowed.
        EXPECT_GE(took, 3.0 * (c.requests - 1)) << "each retry waits 3 s";
    }
}

TEST_F(ManifestLayerTest, ADownloadedPackIsWrittenAndMovesIntoTheLocalManifest) {
    const std::string pack = testzip::PackOfSize(6000);
    fake->Answer("http://c/p", FakeHttpAnswer::Ok(pack));
    // With the flag set, DownloadAsset looks the ID up in the task table; without it the call
    // would give a placeholder. No manifest check runs here, so the test enters the task into the
    // table itself.
    downloader->manifestReady = true;
    // The listener passed here is the downloader's own handler, which links the finished transfer
    // to the manifest bookkeeping checked below.
    auto task = DownloadTaskSteps::Create(Meta("assets/female/haircut/p", 6000, "http://c/p"),
                                          [this](DownloadTask* s, bool ok) { downloader->OnAssetDownloaded(s, ok); }, 0);
    AssetDownloader::allDownloadTasks.set(task->ID(), task);
    EXPECT_EQ(downloader->DownloadAsset(task->ID(), 0), task);
    RunUntil([&] { return task->success; }, 5);
    ASSERT_TRUE(task->success);
    EXPECT_EQ(Utils::FileUtility::ReadText((root / "data" / "assets/female/haircut/p").string()), pack);
    // After success the entry has changed sides: it is gone from the task table and the saved
    // download manifest, and present in the loader's table and the saved local manifest. Checking
    // the files as well as memory shows that the move would survive a restart.
    EXPECT_FALSE(AssetDownloader::GetDownloadTask(task->ID()));
    EXPECT_TRUE(loader->localAssets.contains(task->ID()));
    const auto local = AssetManifest::FromJsonText(Utils::FileUtility::ReadText((root / "data" / "LocalAssetManifest.json").string()));
    ASSERT_TRUE(local);
    ASSERT_EQ(local->assetMetas.size(), 1u);
    EXPECT_EQ(local->assetMetas[0].ID, task->ID());
    const auto pending = AssetDownloadManifest::FromJsonText(Utils::FileUtility::ReadText((root / "data" / "DownloadManifest.json").string()));
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->assetMetas.empty());
}

TEST_F(ManifestLayerTest, ABodyThatIsNoPackIsFetchedAgainAtMostThreeTimes) {
    // The body is 24 bytes long, the very size the metadata states, so it is turned down for its
    // content and not for its length.
    fake->Answer("http://c/html", FakeHttpAnswer::Ok("<html>maintenance</html>"));
    auto task = DownloadTaskSteps::Create(Meta("assets/female/haircut/h", 24, "http://c/html"), nullptr, 0);
    bool failed = false;
    task->onDownloadComplete.Subscribe([&](DownloadTask*, bool ok) { failed = !ok; });
    downloader->StartCoroutine(DownloadTaskSteps::Start(task));
    const double took = RunUntil([&] { return failed; }, 10);
    EXPECT_TRUE(failed);
    // maxRetryCount is 0, yet three requests go out: fetching again after a body that can't be
    // written has its own limit and does not use up retries. Staying under 1 s also rules out the
    // 3 s retry wait.
    EXPECT_EQ(RequestsTo("http://c/html"), AssetDownloader::MAX_UNWRITTEN_ATTEMPTS);
    EXPECT_LT(took, 1.0) << "repeated at once, not after the retry delay";
    EXPECT_FALSE(fs::exists(root / "data" / "assets"));
}

TEST_F(ManifestLayerTest, UnsafeAssetIDsAreNeverFetchedOrWritten) {
    // The URL would deliver a valid pack, so a request count of zero shows that the ID is refused
    // before anything is fetched.
    fake->Answer("http://c/u", FakeHttpAnswer::Ok(testzip::PackOfSize(4000)));
    // The list covers a step to the parent folder, an absolute path, an empty segment, a trailing
    // "..", a backslash, a trailing slash and an empty ID.
    for (const std::string id : {"../escape", "/abs/x", "assets//x", "assets/..", "assets\\x", "assets/female/", ""}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(IsSafeAssetID(id));
        auto task = DownloadTaskSteps::Create(Meta(id, 4000, "http://c/u"), nullptr, 0);
        bool failed = false;
        task->onDownloadComplete.Subscribe([&](DownloadTask*, bool ok) { failed = !ok; });
        downloader->StartCoroutine(DownloadTaskSteps::Start(task));
        Run(0.5);
        EXPECT_TRUE(failed);
        // Save is called directly with a valid pack to show that it checks the ID itself and does
        // not rely on Start having done so.
        EXPECT_FALSE(DownloadTaskSteps::Save(*task, testzip::PackOfSize(4000)));
    }
    EXPECT_EQ(RequestsTo("http://c/u"), 0);
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_TRUE(IsSafeAssetID("assets/female/haircut/g_hair_a083"));
}

TEST_F(ManifestLayerTest, AFailedDependencyEndsTheMainTaskWithFailure) {
    fake->Answer("http://c/dep", FakeHttpAnswer::NoResponse());
    // The main pack could be fetched, so the missing request proves that dependencies are dealt
    // with first and that a failed one stops the task.
    fake->Answer("http://c/main", FakeHttpAnswer::Ok(testzip::PackOfSize(4000)));
    auto dep = DownloadTaskSteps::Create(Meta("assets/female/dep", 10, "http://c/dep"), nullptr, 0);
    AssetDownloader::allDownloadTasks.set(dep->ID(), dep);
    // The second dependency has no task in the table. The log check at the end names the first
    // one, so the failure comes from the failed transfer and not from the absent entry.
    auto main = DownloadTaskSteps::Create(Meta("assets/female/main", 10, "http://c/main", {"assets/female/dep", "assets/female/local"}), nullptr, 0);
    std::vector<bool> outcomes;
    main->onDownloadComplete.Subscribe([&](DownloadTask*, bool ok) { outcomes.push_back(ok); });
    downloader->StartCoroutine(DownloadTaskSteps::Start(main));
    Run(1);
    // Comparing the whole list also catches a second completion, which a single flag would hide.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(main->processing);
    EXPECT_EQ(RequestsTo("http://c/main"), 0);
    EXPECT_TRUE(log.Contains("Download dependent asset failed : assets/female/dep"));
}

TEST_F(ManifestLayerTest, APackagedAssetIsBornDownloaded) {
    // The location alone decides this: no frame is stepped, yet the task already counts as
    // successful with full progress, although it has a URL.
    auto task = DownloadTaskSteps::Create(Meta("assets/female/head/h", 10, "http://c/h", {}, AssetLocation::StreamingAsset), nullptr, 0);
    EXPECT_TRUE(task->success);
    EXPECT_EQ(task->progress, 1.0f);
    EXPECT_TRUE(log.Contains("Streaming asset doesn't need to be downloaded"));
}

TEST_F(ManifestLayerTest, ABatchReportsProgressWeighedBySize) {
    const std::string pack = testzip::PackOfSize(20000);
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    // The sizes are 1, 1 and 2 MiB, 4 in total, which gives the weights 0.25, 0.25 and 0.5. The
    // bodies served are much smaller and equal in length, so the weights must come from the
    // metadata and not from the bytes received.
    const std::vector<std::int64_t> sizes = {1 << 20, 1 << 20, 2 << 20};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string url = "http://c/b" + std::to_string(i);
        fake->Answer(url, FakeHttpAnswer::Ok(pack));
        tasks.push_back(DownloadTaskSteps::Create(Meta("assets/female/b" + std::to_string(i), sizes[i], url), nullptr, 0));
    }
    EXPECT_EQ(AssetDownloader::CalcTaskPercentage(tasks), (std::vector<float>{0.25f, 0.25f, 0.5f}));
    downloader->manifestReady = true;
    auto process = downloader->DownloadAssets(tasks);
    std::vector<float> seen;
    std::vector<float> afterEach;
    size_t done = 0;
    // Progress is sampled once per frame, and the 600-frame cap keeps a batch that hangs from
    // blocking the test. The inner loop notes the value in the frame where a task finishes, and
    // would cope with several finishing in the same frame.
    while (process->errorCode == DownloadProcess::Init && seen.size() < 600) {
        Engine::Step();
        seen.push_back(process->progress);
        while (done < tasks.size() && tasks[done]->success) {
            afterEach.push_back(process->progress);
            ++done;
        }
    }
    EXPECT_EQ(process->errorCode, DownloadProcess::OK);
    EXPECT_FLOAT_EQ(process->progress, 1.0f);
    ASSERT_GE(afterEach.size(), 2u);
    // The first finished task accounts for 0.25 and the first two for 0.25 + 0.25 = 0.5.
    EXPECT_FLOAT_EQ(afterEach[0], 0.25f);
    EXPECT_FLOAT_EQ(afterEach[1], 0.5f);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    // Both bounds are excluded, so a match means progress moved while a task was still running; a
    // bar that jumped from 0.25 to 0.5 at the end of a task would fail here.
    auto between = [&](float lo, float hi) {
        return std::any_of(seen.begin(), seen.end(), [&](float p) { return p > lo && p < hi; });
    };
    EXPECT_TRUE(between(0.0f, 0.25f));
    EXPECT_TRUE(between(0.25f, 0.5f));
    EXPECT_TRUE(between(0.5f, 1.0f));
}

TEST_F(ManifestLayerTest, AFailedBatchStopsAtTheFailingTask) {
    fake->Answer("http://c/ok", FakeHttpAnswer::Ok(testzip::PackOfSize(4000)));
    fake->Answer("http://c/bad", FakeHttpAnswer::NoResponse());
    // The order matters: the failing task sits between one that works and one that must not be
    // reached. The batch works through the list in turn and ends with DownloadFailed at the
    // second.
    std::vector<std::shared_ptr<DownloadTask>> tasks = {
        DownloadTaskSteps::Create(Meta("assets/female/ok", 1, "http://c/ok"), nullptr, 0),
        DownloadTaskSteps::Create(Meta("assets/female/bad", 1, "http://c/bad"), nullptr, 0),
        DownloadTaskSteps::Create(Meta("assets/female/later", 1, "http://c/later"), nullptr, 0)};
    downloader->manifestReady = true;
    auto process = downloader->DownloadAssets(tasks);
    RunUntil([&] { return process->errorCode != DownloadProcess::Init; }, 5);
    EXPECT_EQ(process->errorCode, DownloadProcess::DownloadFailed);
    EXPECT_EQ(RequestsTo("http://c/later"), 0);
}

// ---- placeholders and the manifest check

TEST_F(ManifestLayerTest, APlaceholderFailsWhenItsWaitRunsOut) {
    // The manifest is not ready yet, so the IDs can't be looked up and the calls return tasks
    // without metadata. The second argument is the longest wait in seconds, and 0 means no limit.
    auto timed = downloader->DownloadAsset("thumbnails/assets/female/haircut/h1", 10);
    auto endless = downloader->DownloadAsset("thumbnails/assets/female/haircut/h2", 0);
    ASSERT_TRUE(timed);
    ASSERT_TRUE(endless);
    EXPECT_FALSE(timed->hasMeta);
    EXPECT_EQ(downloader->DownloadAsset("thumbnails/assets/female/haircut/h1", 10), timed) << "the pending task again";
    // -1 stands for "not heard yet", so a failure, stored as 0, can be told from silence.
    int outcome = -1;
    timed->onDownloadComplete.Subscribe([&](DownloadTask*, bool ok) { outcome = ok; });
    const double took = RunUntil([&] { return outcome != -1; }, 12);
    EXPECT_EQ(outcome, 0);
    EXPECT_NEAR(took, 10.0, 0.1);
    EXPECT_FALSE(AssetDownloader::pendingTasks.contains(timed->ID()));
    // More than 20 s have now passed in total, and the placeholder without a limit is still
    // waiting. Neither placeholder may cause a request.
    Run(10);
    EXPECT_TRUE(AssetDownloader::pendingTasks.contains(endless->ID()));
    EXPECT_TRUE(fake->Requests().empty());

    downloader->manifestReady = true;
    // Once the manifest is ready, an unknown ID is settled: the call gives no task at once,
    // whatever wait was asked for.
    EXPECT_FALSE(downloader->DownloadAsset("assets/female/unknown", 3));
    EXPECT_TRUE(log.Contains("Asset doesn't exsit in download task list, asset ID : assets/female/unknown"));
}

TEST_F(ManifestLayerTest, TheManifestCheckMakesTasksOnlyForAssetsThatAreNotLocal) {
    TavimoInterface::BaseURL = "http://content/";
    AssetManifest local;
    local.version = 1;
    local.assetMetas = {Meta("assets/female/a", 1)};
    Write(root / "data" / "LocalAssetManifest.json", local.ToJsonText());
    loader->Init();
    // Asked for before the check, this becomes a placeholder; the check must later fill in this
    // same object, since the caller already holds it.
    auto pending = downloader->DownloadAsset("assets/female/c", 0);

    AssetManifest server;
    server.version = 2;
    AssetMetaData changed = Meta("assets/female/a", 1);
    // The server has version 9 of an asset that is local at version 1. No task is expected for it
    // below: having the ID locally is enough, and a differing version does not bring a download.
    changed.version = 9;
    server.assetMetas = {changed, Meta("assets/female/b", 2, "http://content/b"), Meta("assets/female/c", 3, "http://content/c")};
    server.extraInfo = "new";
    const std::string versionUrl = "http://content/1.0/Android/Version.json";
    EXPECT_EQ(AssetDownloader::LATEST_VERSION_URL(), versionUrl);
    // The single failure is served first and the lasting answer after it, so the version fetch
    // succeeds at the second try, after the 3 s wait.
    fake->AnswerOnce(versionUrl, FakeHttpAnswer::NoResponse());
    fake->Answer(versionUrl, FakeHttpAnswer::Ok(Version{2, "http://content/m.json"}.ToJsonText()));
    fake->Answer("http://content/m.json", FakeHttpAnswer::Ok(server.ToJsonText()));
    // The hook gets the local extra info, empty here, and then the server's, so the joined result
    // is "+new"; reversed arguments would give "new+".
    downloader->onUpdateManifestExtra = [](const std::string& o, const std::string& n) { return o + "+" + n; };
    std::vector<bool> raised;
    downloader->onManifestDownloaded.Subscribe([&](bool updated) { raised.push_back(updated); });
    downloader->StartCoroutine(downloader->DownloadManifestsAsync());
    const double took = RunUntil([&] { return downloader->manifestReady; }, 10);
    EXPECT_GE(took, 3.0) << "the failed version fetch waits 3 s";
    EXPECT_EQ(raised, std::vector<bool>{true});
    EXPECT_FALSE(AssetDownloader::GetDownloadTask("assets/female/a"));
    ASSERT_TRUE(AssetDownloader::GetDownloadTask("assets/female/b"));
    EXPECT_EQ(AssetDownloader::GetDownloadTask("assets/female/c"), pending) << "the placeholder took its entry";
    EXPECT_TRUE(pending->hasMeta);
    EXPECT_EQ(loader->localAssetManifest->version, 2);
    EXPECT_EQ(loader->localAssetManifest->extraInfo, "+new");
    const auto saved = AssetDownloadManifest::Load();
    // The saved download manifest holds b and c, the two assets that are not local, and leaves out
    // a.
    ASSERT_EQ(saved.assetMetas.size(), 2u);
    EXPECT_EQ(saved.assetMetas[0].ID, "assets/female/b");

    // The same build again: nothing more is fetched.
    fake->ClearRequests();
    // The first check raised the local manifest to version 2, which equals the server's build.
    // Listeners are still told, now with false, so code waiting for the event is not left hanging.
    downloader->manifestReady = false;
    downloader->StartCoroutine(downloader->DownloadManifestsAsync());
    RunUntil([&] { return downloader->manifestReady; }, 5);
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));
    EXPECT_EQ(RequestsTo("http://content/m.json"), 0);
    TavimoInterface::BaseURL = TavimoInterface::TEST_ROOTURL;
}

// ---- load tasks

TEST_F(ManifestLayerTest, LoadsBeforeInitGiveNoTaskAndNameTheID) {
    // Init has not run, so the loader knows no entries and must answer with no task and a single
    // error.
    EXPECT_FALSE(loader->LoadAsset("assets/female/haircut/h9"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Asset meta data doesn't exist, asset ID : assets/female/haircut/h9"), 1);
}

TEST_F(ManifestLayerTest, LoadTasksDropListenersFailOnMissingDependenciesAndHoldNoInstance) {
    AssetManifest local;
    // x depends on an ID that is not in the manifest, z on y, which is listed but has no pack on
    // disk. That gives two different ways for a dependency to fail.
    local.assetMetas = {Meta("assets/female/x", 5, "", {"assets/female/missing"}), Meta("assets/female/y", 5),
                        Meta("assets/female/z", 5, "", {"assets/female/y"})};
    Write(root / "data" / "LocalAssetManifest.json", local.ToJsonText());
    loader->Init();

    // A running task: asking for it again gives it back without its listener.
    int heard = 0;
    auto y = loader->CreateTask("assets/female/y", [&](LoadTask*, bool) { ++heard; });
    ASSERT_TRUE(y);
    loader->StartLoadAsset(y);
    EXPECT_TRUE(y->processing);
    // Asking again returns the running task but clears its listeners, so heard stays 0 to the end
    // of the test even though y finishes with a failure.
    EXPECT_EQ(loader->LoadAsset("assets/female/y"), y);
    EXPECT_EQ(y->onLoadComplete.Count(), 0);
    Run(0.2);
    EXPECT_TRUE(log.Contains("Load main asset failed : assets/female/y")) << "no pack opens";
    EXPECT_FALSE(y->success);
    EXPECT_FALSE(LoadTaskSteps::instance(*y).has_value());

    // A dependency without metadata: completion with failure.
    std::vector<bool> missing;
    auto x = loader->CreateTask("assets/female/x", [&](LoadTask*, bool ok) { missing.push_back(ok); });
    loader->StartLoadAsset(x);
    // No frame is stepped between the start and this check: the missing metadata is found inside
    // StartLoadAsset, and the listener hears of it before the call returns. The task must also
    // leave loadingAssets.
    EXPECT_EQ(missing, std::vector<bool>{false});
    EXPECT_FALSE(x->processing);
    EXPECT_TRUE(log.Contains("Get dependent asset size failed, Asset ID : assets/female/x"));
    EXPECT_FALSE(loader->loadingAssets.contains("assets/female/x"));
    EXPECT_EQ(heard, 0);

    // A dependency that does not load ends the task with failure rather than leaving it running.
    std::vector<bool> outcomes;
    auto z = loader->CreateTask("assets/female/z", [&](LoadTask*, bool ok) { outcomes.push_back(ok); });
    // Unlike x, this needs frames to run, because the dependency is known and its load has to be
    // tried before it can fail.
    loader->StartLoadAsset(z);
    Run(0.2);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(z->processing);
    EXPECT_FALSE(LoadTaskSteps::instance(*z).has_value());
    EXPECT_EQ(LoadTaskSteps::GetAssetPath(*z), (root / "data").string() + "/assets/female/z");
}

// ---- the facade through the seams

TEST_F(ManifestLayerTest, TheSeamsAnswerFromTheFacade) {
    // Register fills the slots even though no facade exists yet, so calls made this early must
    // answer false or null and not crash.
    ManifestBoot::Register();
    // Without a facade: nothing, as before.
    EXPECT_FALSE(ManifestAssets::HasLocalAsset("thumbnails/assets/female/haircut/h1"));
    EXPECT_FALSE(Tavimo::Characters::ManifestLoads::loadAsset("assets/female/haircut/h1"));

    AssetManifest local;
    local.version = 4;
    local.assetMetas = {Meta("thumbnails/assets/female/haircut/h1", 5), Meta("assets/female/haircut/h1", 5)};
    // The entry has version 3 and the manifest version 4, so returning one in place of the other
    // would show below.
    local.assetMetas[0].version = 3;
    Write(root / "data" / "LocalAssetManifest.json", local.ToJsonText());
    loader->Init();
    auto* facade = GameObject::Create("ResourceFacade")->AddComponent<Tavimo::Resources::ResourceManager>();
    auto female = std::make_shared<TextAsset>();
    female->text = R"({"sex":0,"selectedFeatures":[]})";
    // The list is indexed by sex, female first. The empty second place makes the male profile fall
    // back to the built-in one.
    facade->defaultProfiles = {female, nullptr};

    EXPECT_TRUE(ManifestAssets::HasLocalAsset("thumbnails/assets/female/haircut/h1"));
    EXPECT_FALSE(ManifestAssets::HasLocalAsset("thumbnails/assets/female/haircut/h2"));
    ASSERT_TRUE(ManifestAssets::GetLocalAssetMetaData("thumbnails/assets/female/haircut/h1"));
    EXPECT_EQ(ManifestAssets::GetLocalAssetMetaData("thumbnails/assets/female/haircut/h1")->version, 3);
    EXPECT_EQ(ManifestAssets::AssetManifestVersion(), 4);
    EXPECT_TRUE(ManifestAssets::GetThumbnailIDs("haircut").empty());
    auto thumb = ManifestAssets::LoadThumbnail("thumbnails/assets/female/haircut/h1");
    ASSERT_TRUE(thumb);
    // The thumbnail task is handed out before its load has finished, and its ID is noted in
    // mLoadingTasks straight away.
    EXPECT_FALSE(thumb->success);
    EXPECT_EQ(facade->mLoadingTasks, std::vector<std::string>{"thumbnails/assets/female/haircut/h1"});
    auto placeholder = ManifestAssets::DownloadAsset("assets/female/haircut/h2", 0);
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->hasMeta);

    auto load = Tavimo::Characters::ManifestLoads::loadAsset("assets/female/haircut/h1");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->ID(), "assets/female/haircut/h1");
    EXPECT_FALSE(Tavimo::Characters::ManifestLoads::loadAsset("assets/female/haircut/none"));

    using Tavimo::Resources::CharacterProfile;
    using Tavimo::Resources::Sex;
    EXPECT_EQ(CharacterProfile::defaultProfileJson(Sex::female), female->text);
    EXPECT_NE(CharacterProfile::defaultProfileJson(Sex::male).find("selectedFeatures"), std::string::npos)
        << "the built-in profile where the scene set none";

    std::string why;
    // i1 is not in the manifest, so no load task can be made. h1 is listed but has no pack behind
    // it, so a task exists and yields nothing. The two reasons let a caller tell these cases
    // apart, and why is cleared in between so that the second can't be left over from the first.
    EXPECT_FALSE(Tavimo::GIF::ImageTaker::avatarSeam().loadScenario("assets/female/image/i1", why));
    EXPECT_EQ(why, "no load task");
    why.clear();
    EXPECT_FALSE(Tavimo::GIF::ImageTaker::avatarSeam().loadScenario("assets/female/haircut/h1", why));
    EXPECT_EQ(why, "the load task gave no scenario");
}

}  // namespace

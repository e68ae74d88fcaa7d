// The scene manager's load protocol, counted in frames on the fixed 1/30 s clock, against the real desktop
// host plug-in; and the single-instance rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <unistd.h>

#include "../platform/EngineFixture.h"
#include "assets/AssetUtils.h"
#include "assets/ResLoader.h"
#include "assets/ResourceManager.h"
#include "boot/SystemBoot.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/FrameServices.h"
#include "frame/Singletons.h"
#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/Settings.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/Pack.h"
#include "platform/ui/Graphics.h"
#include "support/HostPlugin.h"

using namespace platform;

namespace {

// 0.2 s at 1/30 s a frame.
constexpr int kExtraFrames = 6;

struct Handler : Component, ISceneLoadEventHandler {
    int readyAtPoll = 1;  // the poll (1-based) that first answers ready; 0 never
    int polls = 0;
    bool throwInPost = false, throwInReady = false;
    std::vector<std::string> posts;
    bool IsReady() override {
        ++polls;
        if (throwInReady) throw std::runtime_error("IsReady exploded");
        return readyAtPoll != 0 && polls >= readyAtPoll;
    }
    void OnPreLoadScene(const std::string&) override {}
    void OnPostLoadScene(const std::string& s) override {
        posts.push_back(s);
        if (throwInPost) throw std::runtime_error("OnPostLoadScene exploded");
    }
};

class HomeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        host = std::make_unique<HostPlugin>();
        ASSERT_TRUE(SystemBoot::Start());
        home = Home::instance();
        ASSERT_NE(home, nullptr);
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }
    Handler* AddHandler(int readyAtPoll) {
        auto* g = GameObject::Create("handler");
        DontDestroyOnLoad(g);
        auto* h = g->AddComponent<Handler>();
        h->readyAtPoll = readyAtPoll;
        home->RegisterLoadEvent(h);
        return h;
    }
    // Loads a scene and returns the frame in which it was asked for.
    int Load(const std::string& scene) {
        int f = Time::frameCount();
        home->LoadScene(scene);
        return f;
    }
    std::unique_ptr<HostPlugin> host;
    Home* home = nullptr;
};

}  // namespace

TEST_F(HomeTest, FirstStartSendsBothNoticesOneFramePlusExtraWaitApart) {
    Engine::StepFrames(20);
    ASSERT_EQ(host->Count("host: _loadSceneComplete(\"Home\")"), 1);
    ASSERT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Home\")"), 1);
    int loaded = host->FrameOf("host: _loadSceneComplete");
    EXPECT_EQ(host->FrameOf("host: _loadSceneAssetsComplete") - loaded, 1 + kExtraFrames);
    // Home asked for the feature bundle folder (its search path) before the first notice.
    EXPECT_EQ(host->FrameOf("host: _getCurrentFeatureSaveBundleFolder()"), loaded);
    EXPECT_LT(host->FrameOf("host: _getCurrentFeatureSaveBundleFolder()"), host->FrameOf("host: _loadSceneAssetsComplete"));
}

TEST_F(HomeTest, RequestForTheCurrentSceneOnlyRepeatsTheLoadNotice) {
    Engine::StepFrames(20);
    host->calls.clear();
    Settings::SetInt("characterIsChange", 0);
    home->LoadScene("Home");
    Engine::StepFrames(20);
    EXPECT_EQ(host->Lines(), std::vector<std::string>{"host: _loadSceneComplete(\"Home\")"});
    EXPECT_FALSE(home->isLoading);
    EXPECT_EQ(Settings::GetInt("characterIsChange"), 0);
}

TEST_F(HomeTest, ReadinessDecidesWhenTheAssetsNoticeComes) {
    // Handler ready at the first poll: as with no handler. Ready at the second poll (one frame after the
    // load): two frames plus the extra wait.
    struct Case {
        int readyAtPoll;
        int framesAfterLoad;
    };
    Engine::StepFrames(20);
    const char* scenes[] = {"Character Setup", "Home"};
    int i = 0;
    for (Case c : {Case{1, 1 + kExtraFrames}, Case{2, 2 + kExtraFrames}, Case{3, 3 + kExtraFrames}}) {
        auto* h = AddHandler(c.readyAtPoll);
        host->calls.clear();
        std::string scene = scenes[i++ % 2];
        Load(scene);
        Engine::StepFrames(20);
        int loaded = host->FrameOf("host: _loadSceneComplete(\"" + scene + "\")");
        int assets = host->FrameOf("host: _loadSceneAssetsComplete(\"" + scene + "\")");
        ASSERT_GE(loaded, 0);
        EXPECT_EQ(assets - loaded, c.framesAfterLoad) << "ready at poll " << c.readyAtPoll;
        EXPECT_EQ(h->posts, std::vector<std::string>{scene});
        home->UnregisterLoadEvent(h);
    }
}

TEST_F(HomeTest, HandlerNeverReadyTimesOutOnceAfterThreeSeconds) {
    Engine::StepFrames(20);
    AddHandler(0);
    LogCapture log;
    host->calls.clear();
    Load("Character Setup");
    Engine::StepFrames(140);
    int loaded = host->FrameOf("host: _loadSceneComplete(\"Character Setup\")");
    int assets = host->FrameOf("host: _loadSceneAssetsComplete(\"Character Setup\")");
    ASSERT_GE(assets, 0);
    double seconds = (assets - loaded) / 30.0;
    EXPECT_GE(seconds, 3.0 + 0.2 - 1e-9);
    EXPECT_LE(seconds, 3.0 + 0.2 + 3.0 / 30.0);
    EXPECT_EQ(log.Count(LogLevel::Error, "Wait scene handlers timeout, scene : Character Setup"), 1);
}

TEST_F(HomeTest, AnotherLoadDuringThePollCancelsTheEarlierAssetsNotice) {
    Engine::StepFrames(20);
    AddHandler(0);
    host->calls.clear();
    Load("Character Setup");
    Engine::StepFrames(10);  // loaded, poll running
    ASSERT_EQ(host->Count("host: _loadSceneComplete(\"Character Setup\")"), 1);
    Settings::SetInt("characterIsChange", 0);
    Load("Sex Selection");
    EXPECT_EQ(Settings::GetInt("characterIsChange"), 1);
    Engine::StepFrames(140);
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Character Setup\")"), 0);
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Sex Selection\")"), 1);
}

TEST_F(HomeTest, HandlerThatRaisesIsLoggedCountsAsReadyAndTheNoticeStillComes) {
    // A handler that raises counts as ready, even one that would never answer ready after a failed
    // post-load call: the assets notice comes one frame plus the extra wait after the load, with no timeout.
    struct Case {
        bool inPost;
        int readyAtPoll;
    };
    Engine::StepFrames(20);
    const char* scenes[] = {"Character Setup", "Home"};
    int i = 0;
    for (Case c : {Case{true, 1}, Case{true, 0}, Case{false, 1}}) {
        auto* h = AddHandler(c.readyAtPoll);
        h->throwInPost = c.inPost;
        h->throwInReady = !c.inPost;
        auto* good = AddHandler(1);
        LogCapture log;
        host->calls.clear();
        std::string scene = scenes[i++ % 2];
        Load(scene);
        Engine::StepFrames(20);
        int loaded = host->FrameOf("host: _loadSceneComplete(\"" + scene + "\")");
        int assets = host->FrameOf("host: _loadSceneAssetsComplete(\"" + scene + "\")");
        ASSERT_GE(loaded, 0) << c.inPost << c.readyAtPoll;
        EXPECT_EQ(assets - loaded, 1 + kExtraFrames) << c.inPost << c.readyAtPoll;
        EXPECT_EQ(good->posts.size(), 1u);  // the handler after the failing one still got its call
        EXPECT_GE(good->polls, 1);
        EXPECT_GE(log.Count(LogLevel::Error, "exploded"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "Wait scene handlers timeout"), 0);
        home->UnregisterLoadEvent(h);
        home->UnregisterLoadEvent(good);
    }
}

TEST_F(HomeTest, UnknownSceneIsRefusedAndChangesNothing) {
    Engine::StepFrames(20);
    LogCapture log;
    host->calls.clear();
    home->LoadScene("No Such Scene");
    EXPECT_FALSE(home->isLoading);
    EXPECT_EQ(home->currentScene, "Home");
    Engine::StepFrames(5);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "No Such Scene"), 1);
    // A later real request works as usual.
    Load("Character Setup");
    Engine::StepFrames(20);
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Character Setup\")"), 1);
}

TEST_F(HomeTest, HostMessagesReachHomeAndSceneLoader) {
    Engine::StepFrames(20);
    struct Case {
        std::string argument;
        int stored;
    };
    for (Case c : {Case{"1", 1}, Case{"true", 0}, Case{"0", 0}, Case{"", 0}}) {
        Settings::SetInt("RESET_CHAR", 7);
        Engine::SendHostMessage("Home", "shouldShowCloth", c.argument);
        Engine::Step();
        EXPECT_EQ(Settings::GetInt("RESET_CHAR"), c.stored) << c.argument;
    }
    Engine::SendHostMessage("Home", "SetLoadParam", "Select Clothes");
    Engine::SendHostMessage("SceneLoader", "LoadScene", "Character Setup");
    host->calls.clear();
    Engine::StepFrames(20);
    EXPECT_EQ(home->loadParam, "Select Clothes");
    EXPECT_EQ(Home::instance(), home);  // permanent across the change
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Character Setup\")"), 1);
    // The SceneLoader of the permanent object still answers in the new scene.
    Engine::SendHostMessage("SceneLoader", "LoadScene", "Home");
    Engine::StepFrames(20);
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Home\")"), 1);
    EXPECT_EQ(Home::instance(), home);
    EXPECT_EQ(FindObjectsOfType<Home>().size(), 1u);  // the reloaded scene's second Home removed itself
}

TEST_F(HomeTest, SexChoiceDuringALoadWaitsForTheLoadThenOpensTheEditor) {
    Engine::StepFrames(20);
    int sexSet = -1;
    FrameServices::updateSex = [&](int s) { sexSet = s; };
    Load("Sex Selection");
    ASSERT_TRUE(home->isLoading);
    host->calls.clear();
    home->OnClickMale();
    EXPECT_EQ(sexSet, 1);
    EXPECT_EQ(Settings::GetInt("RESET_CHAR"), 1);
    EXPECT_EQ(Settings::GetString("is_From_Sex"), "1");
    EXPECT_EQ(home->currentScene, "Sex Selection");
    // "Character Setup" is asked for in the very frame in which the load of "Sex Selection" ends.
    Engine::StepFrames(20);
    int sexLoaded = host->FrameOf("host: _loadSceneComplete(\"Sex Selection\")");
    int setupLoaded = host->FrameOf("host: _loadSceneComplete(\"Character Setup\")");
    ASSERT_GE(sexLoaded, 0);
    ASSERT_GE(setupLoaded, 0);
    EXPECT_EQ(setupLoaded - sexLoaded, SceneManager::kAsyncLoadFrames);
    EXPECT_EQ(host->Count("host: _loadSceneAssetsComplete(\"Sex Selection\")"), 0);  // cancelled by the new load
    FrameServices::updateSex = nullptr;
}

TEST_F(HomeTest, HideSelfHidesItsObjectAfterAFewTenthsOfASecond) {
    auto* g = GameObject::Create("tip");
    g->AddComponent<HideSelf>();
    int start = Time::frameCount();
    Engine::StepUntil([&] { return !g->activeSelf(); }, 30);
    EXPECT_EQ(Time::frameCount() - start, 9);  // 0.3 s at 1/30 s
    g->SetActive(true);
    start = Time::frameCount();
    Engine::StepUntil([&] { return !g->activeSelf(); }, 30);
    EXPECT_EQ(Time::frameCount() - start, 9);
}

namespace {
struct Solo : Utils::MonoSingleton<Solo> {
    int creationSteps = 0;
    void Awake() override {
        MonoSingleton<Solo>::Awake();
        ++creationSteps;  // runs on a duplicate too
    }
};
struct Plain : QFrame::Singleton<Plain> {
    int value = 0;
};
}  // namespace

TEST_F(HomeTest, SingleInstanceRules) {
    EXPECT_EQ(Solo::instance(), nullptr);
    auto* first = GameObject::Create("first")->AddComponent<Solo>();
    EXPECT_EQ(Solo::instance(), first);
    LogCapture log;
    auto* secondObject = GameObject::Create("second");
    auto* second = secondObject->AddComponent<Solo>();
    Ref<GameObject> secondRef = secondObject;
    EXPECT_EQ(second->creationSteps, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Destroy instance since already one instance exists, type : "), 1);
    EXPECT_TRUE(secondRef);  // gone at the end of the frame
    Engine::Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Solo::instance(), first);
    Destroy(first->gameObject());
    Engine::Step();
    EXPECT_EQ(Solo::instance(), nullptr);

    Plain* p = Plain::Instance();
    p->value = 5;
    EXPECT_EQ(Plain::Instance(), p);
    Plain::Destroy();
    EXPECT_EQ(Plain::Instance()->value, 0);
    EXPECT_EQ(::Singleton::GetInstance(), ::Singleton::GetInstance());
}

namespace {
// Home with a host whose folders lie under this test's own folder, so the search path it adds is its own.
class HomeAssetsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        host = std::make_unique<HostPlugin>();
        ASSERT_TRUE(host->Configure({{"root", (dir_ / "host").string()}}));
        AssetPack::UnloadAll(true);
        ASSERT_TRUE(SystemBoot::Start());
    }
    void TearDown() override {
        AssetPack::UnloadAll(true);
        host.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<HostPlugin> host;
};
}  // namespace

TEST_F(HomeAssetsTest, BundleFolderIsSearchedAndEverySceneLoadEmptiesTheAssetCaches) {
    Engine::StepFrames(20);
    const std::string bundles = Help::GetBodyABSaveFolder();
    ASSERT_EQ(bundles.rfind((dir_ / "host").string(), 0), 0u) << bundles;
    const auto paths = QFrame::AssetUtils::SearchPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), bundles + "?"), paths.end());

    PackWriter w;
    w.Add("Notes", AssetKind::TextAsset, "notes.txt", std::string("notes"));
    ASSERT_TRUE(w.WriteFile(bundles + "hair01"));
    EXPECT_EQ(QFrame::AssetUtils::FindFile("hair01"), bundles + "hair01");

    // The permanent object carries both caches.
    auto* rm = QFrame::ResourceManager::instance();
    auto* loader = QFrame::ResLoader::instance();
    ASSERT_TRUE(rm && loader);
    auto notes = rm->LoadAsset<TextAsset>(bundles + "hair01", "Notes");
    ASSERT_TRUE(notes);
    auto pack = rm->GetAssetBundleFromCache("hair01");
    ASSERT_TRUE(pack);
    Texture2D dot(1, 1);
    const auto png = dot.EncodeToPNG();
    const std::string image = (dir_ / "dot.png").string();
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto tex = loader->LoadTexture(image);
    ASSERT_TRUE(tex);

    ASSERT_TRUE(Home::instance());
    Home::instance()->LoadScene("Character Setup");
    Engine::StepFrames(20);
    ASSERT_EQ(host->Count("host: _loadSceneComplete(\"Character Setup\")"), 1);
    // The new scene may fill both caches again; what the old one left is gone.
    EXPECT_FALSE(notes->alive());  // the pack went with its assets
    EXPECT_FALSE(pack->loaded());
    EXPECT_FALSE(rm->HasAssetBundle("hair01"));
    EXPECT_FALSE(tex->alive());
    EXPECT_EQ(loader->caches().count(image), 0u);
    EXPECT_EQ(QFrame::ResourceManager::instance(), rm);
    EXPECT_EQ(QFrame::ResLoader::instance(), loader);
    // The next scene opens the pack afresh.
    auto again = rm->LoadAsset<TextAsset>(bundles + "hair01", "Notes");
    ASSERT_TRUE(again);
    EXPECT_NE(again, notes);
    EXPECT_EQ(again->text, "notes");
}

// After a scene load, a built-in resource that nothing holds any more is unloaded (a later load reads it
// afresh); one that a permanent object or any other holder still references stays the same object.
TEST_F(HomeAssetsTest, EverySceneLoadUnloadsTheResourcesNothingReferences) {
    Engine::StepFrames(20);
    std::weak_ptr<JsonAsset> unused = Resources::Load<JsonAsset>("DefaultProfiles/female");
    auto held = Resources::Load<JsonAsset>("DefaultProfiles/male");
    auto* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    auto* image = keeper->AddComponent<ui::RawImage>();
    image->texture = Resources::Load<Texture2D>("Sprites/Editor/DownloadBadgeBG");
    ASSERT_FALSE(unused.expired()) << "the resource cache holds it until the load";
    ASSERT_TRUE(held && image->texture);

    Home::instance()->LoadScene("Character Setup");
    Engine::StepFrames(20);
    ASSERT_EQ(host->Count("host: _loadSceneComplete(\"Character Setup\")"), 1);
    EXPECT_TRUE(unused.expired());
    EXPECT_TRUE(held->alive());
    EXPECT_EQ(Resources::Load<JsonAsset>("DefaultProfiles/male"), held);
    ASSERT_TRUE(image->texture);
    EXPECT_TRUE(image->texture->alive());
    EXPECT_EQ(Resources::Load<Texture2D>("Sprites/Editor/DownloadBadgeBG"), image->texture);
    auto again = Resources::Load<JsonAsset>("DefaultProfiles/female");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->alive());
    EXPECT_EQ(again->data.value("sex", -1), 0);
}

namespace {
struct FocusProbe : Component {
    std::vector<std::string> seen;
};
}  // namespace

// Scene data binds listeners to Home's focus event; code adds its own; both hear the flag.
TEST_F(EngineTest, HomeFocusEventIsBoundFromSceneData) {
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    SystemBoot::RegisterAll();
    TypeRegistry::Register<FocusProbe>("FocusProbe")
        .Method("Focus", std::function<void(FocusProbe&, const std::string&)>(
                             [](FocusProbe& p, const std::string& a) { p.seen.push_back(a); }));
    const char* kScene = R"({"objects":[
        {"name":"Probe","components":[{"type":"FocusProbe","id":1}]},
        {"name":"Home","components":[{"type":"Home","fields":{
            "onFocus":[{"target":{"ref":1},"method":"Focus"},{"target":{"ref":1},"method":"Focus","argument":"fixed"}]}}]}]})";
    LogCapture log;
    auto roots = SceneData::Instantiate(Json::parse(kScene));
    ASSERT_EQ(roots.size(), 2u);
    auto* probe = roots[0]->GetComponent<FocusProbe>();
    auto* home = roots[1]->GetComponent<Home>();
    ASSERT_TRUE(probe && home);
    EXPECT_EQ(home->onFocus.GetPersistentEventCount(), 2);
    std::vector<bool> code;
    const auto token = home->onFocus.Subscribe([&](bool f) { code.push_back(f); });
    EXPECT_EQ(home->onFocus.Count(), 1);
    home->onFocus.Invoke(true);
    home->onFocus.Invoke(false);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"True", "fixed", "False", "fixed"}));
    EXPECT_EQ(code, (std::vector<bool>{true, false}));
    EXPECT_TRUE(home->onFocus.Unsubscribe(token));
    home->onFocus.Invoke(true);
    EXPECT_EQ(code.size(), 2u) << "an unsubscribed listener hears nothing";
    EXPECT_EQ(home->onFocus.Count(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "onFocus"), 0);
}

// A run killed while writing Character.json leaves "Character.json.tmp-<pid>-<n>" in the user-info folder;
// the next start removes those and nothing else of that folder.
TEST_F(EngineTest, StartRemovesStaleProfileTemporariesOnly) {
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    HostPlugin host;
    ASSERT_TRUE(host.Configure({{"root", (dir_ / "host").string()}}));
    const std::filesystem::path user = dir_ / "host" / "userinfo";
    std::filesystem::create_directories(user);
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"Character.json.tmp-4242-123456789", true},
        {"Character.json.tmp-1-0", true},
        {"Character.json", false},
        {"Character.json.tmp-", false},
        {"Character.json.tmp-4242", false},
        {"Character.json.tmp-4242-12x", false},
        {"Character.json.tmp-abc-1", false},
        {"Character.json.tmp-" + std::to_string(::getpid()) + "-7", false},  // this process's own write
        {"Other.json.tmp-4242-1", false},
        {"notes.txt", false},
        {"xCharacter.json.tmp-4242-1", false},
    };
    for (const Case& c : cases) std::ofstream(user / c.name) << "x";
    std::filesystem::create_directories(user / "Character.json.tmp-5-5");  // a folder is never ours
    ASSERT_TRUE(SystemBoot::Start());
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(user / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(user / "Character.json.tmp-5-5"));
}

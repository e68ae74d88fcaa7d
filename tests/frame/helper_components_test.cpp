#include <gtest/gtest.h>

#include "frame/ActivityComponents.h"
#include "frame/FrameServices.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "platform/App.h"
#include "platform/Object.h"
#include "platform/SceneData.h"
#include "platform/Settings.h"
#include "platform/TypeRegistry.h"
#include "tests/platform/EngineFixture.h"

using platform::NetworkReachability;

namespace {

class NetWorkCheckTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NetWorkCheck::netWorkCheckDelegate.Clear();
        token = NetWorkCheck::netWorkCheckDelegate.Subscribe([this](int s) { seen.push_back(s); });
    }
    void TearDown() override {
        NetWorkCheck::netWorkCheckDelegate.Clear();
        EngineTest::TearDown();
    }
    std::vector<int> seen;
    int token = 0;
};

TEST_F(NetWorkCheckTest, ReportsEachChangeOnceStartingWithTheFirstFrame) {
    struct Step {
        NetworkReachability reach;
        int frames;
        std::vector<int> reported;  // what this step adds
    };
    const std::vector<Step> steps = {
        {NetworkReachability::ReachableViaLocalAreaNetwork, 5, {1}},    // first frame reports, then quiet
        {NetworkReachability::ReachableViaCarrierDataNetwork, 3, {2}},
        {NetworkReachability::NotReachable, 2, {0}},
        {NetworkReachability::ReachableViaLocalAreaNetwork, 1, {1}},
    };
    platform::App::SetInternetReachability(steps[0].reach);
    auto* check = platform::GameObject::Create("net")->AddComponent<NetWorkCheck>();
    std::vector<int> expected;
    for (const auto& s : steps) {
        platform::App::SetInternetReachability(s.reach);
        platform::Engine::StepFrames(s.frames);
        expected.insert(expected.end(), s.reported.begin(), s.reported.end());
        EXPECT_EQ(seen, expected);
    }
    EXPECT_EQ(check->lastNetWorkStatus, 1);

    // A failed download reports 0 but leaves the stored status, so nothing new follows.
    NetWorkCheck::HandleErrorLikeNoNet();
    platform::Engine::StepFrames(3);
    expected.push_back(0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(check->lastNetWorkStatus, 1);

    // Without subscribers changes are only stored.
    NetWorkCheck::netWorkCheckDelegate.Clear();
    platform::App::SetInternetReachability(NetworkReachability::NotReachable);
    platform::Engine::Step();
    EXPECT_EQ(check->lastNetWorkStatus, 0);
    EXPECT_EQ(seen, expected);
}

TEST_F(NetWorkCheckTest, ListenerThatUnsubscribesDuringTheCallDisturbsNoOther) {
    std::vector<std::string> order;
    int second = 0;
    int first = NetWorkCheck::netWorkCheckDelegate.Subscribe([&](int) {
        order.push_back("first");
        NetWorkCheck::netWorkCheckDelegate.Unsubscribe(first);
    });
    second = NetWorkCheck::netWorkCheckDelegate.Subscribe([&](int) { order.push_back("second"); });
    NetWorkCheck::netWorkCheckDelegate.Subscribe([&](int) { order.push_back("third"); });
    NetWorkCheck::HandleErrorLikeNoNet();
    NetWorkCheck::HandleErrorLikeNoNet();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third", "second", "third"}));
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    (void)second;
}

TEST_F(EngineTest, ActivityNotifierAnnouncesEnableAndDisable) {
    auto* go = platform::GameObject::Create("n");
    auto* n = go->AddComponent<Utils::AcitivityEventNotifier>();
    std::vector<std::string> events;
    n->onEnableEvent.AddListener([&] { events.push_back("enable"); });
    n->onDisableEvent.AddListener([&] { events.push_back("disable"); });
    n->onActivityUpdate.AddListener([&](bool on) { events.push_back(on ? "update:true" : "update:false"); });
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"disable", "update:false", "enable", "update:true"}));
    // The listeners hold this test's locals: remove them before the engine shuts down.
    n->onEnableEvent.RemoveAllListeners();
    n->onDisableEvent.RemoveAllListeners();
    n->onActivityUpdate.RemoveAllListeners();
}

// Records what persistent listeners deliver.
struct NotifierProbe : platform::Component {
    std::vector<std::string> calls;
};

TEST_F(EngineTest, ActivityNotifierListenersFromSceneData) {
    HelperLayer::Register();
    platform::TypeRegistry::Register<NotifierProbe>("NotifierProbe")
        .Method("On", std::function<void(NotifierProbe&, const std::string&)>(
                          [](NotifierProbe& p, const std::string& a) { p.calls.push_back("On:" + a); }))
        .Method("Off", std::function<void(NotifierProbe&, const std::string&)>(
                           [](NotifierProbe& p, const std::string& a) { p.calls.push_back("Off:" + a); }))
        .Method("Flag", std::function<void(NotifierProbe&, const std::string&)>(
                            [](NotifierProbe& p, const std::string& a) { p.calls.push_back("Flag:" + a); }));
    const char* kScene = R"({"objects":[
        {"name":"Probe","components":[{"type":"NotifierProbe","id":1}]},
        {"name":"Notifier","components":[{"type":"AcitivityEventNotifier","fields":{
            "onEnableEvent":[{"target":{"ref":1},"method":"On"}],
            "onDisableEvent":[{"target":{"ref":1},"method":"Off"}],
            "onActivityUpdate":[{"target":{"ref":1},"method":"Flag"},{"target":{"ref":1},"method":"Flag","argument":"fixed"}]}}]}]})";
    auto roots = platform::SceneData::Instantiate(platform::Json::parse(kScene));
    ASSERT_EQ(roots.size(), 2u);
    auto* probe = roots[0]->GetComponent<NotifierProbe>();
    ASSERT_TRUE(probe);
    roots[1]->SetActive(false);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"On:", "Flag:True", "Flag:fixed", "Off:", "Flag:False", "Flag:fixed"}));
}

struct Runner : platform::Component {};

TEST_F(EngineTest, ClearSelfCharacterDestroysThenMarksTheChange) {
    int destroyed = 0;
    platform::GameObject* avatar = platform::GameObject::Create("avatar");
    FrameServices::userAvatar = [&] { return avatar; };
    // Already hidden when the (end-of-frame) destruction is asked for.
    FrameServices::destroyUser = [&] {
        EXPECT_FALSE(avatar->activeSelf());
        ++destroyed;
    };
    platform::Settings::DeleteKey("characterIsChange");
    auto* r = platform::GameObject::Create("r")->AddComponent<Runner>();
    r->StartCoroutine(Help::ClearSelfCharater2());
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(avatar->activeSelf());
    EXPECT_FALSE(platform::Settings::HasKey("characterIsChange"));
    platform::Engine::StepFrames(2);  // 0.067 s at 1/30 s frames
    EXPECT_FALSE(platform::Settings::HasKey("characterIsChange"));
    platform::Engine::StepFrames(2);
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 1);
    // Without a user's avatar nothing is destroyed, and the flag is still set.
    avatar = nullptr;
    platform::Settings::DeleteKey("characterIsChange");
    r->StartCoroutine(Help::ClearSelfCharater2());
    EXPECT_EQ(destroyed, 1);
    platform::Engine::StepFrames(4);
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 1);
    FrameServices::destroyUser = nullptr;
    FrameServices::userAvatar = nullptr;
    // Without the avatar services too.
    platform::Settings::DeleteKey("characterIsChange");
    r->StartCoroutine(Help::ClearSelfCharater2());
    platform::Engine::StepFrames(4);
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 1);
}

TEST_F(EngineTest, RootObject) {
    auto* a = platform::GameObject::Create("a");
    auto* b = platform::GameObject::Create("b", &a->transform());
    auto* c = platform::GameObject::Create("c", &b->transform());
    EXPECT_EQ(Help::GetRootObject(c), a);
    EXPECT_EQ(Help::GetRootObject(a), a);
    EXPECT_EQ(Help::GetRootObject(nullptr), nullptr);
}

}  // namespace

#include "platform/assets/Texture.h"

namespace {

TEST(Watermark, BlendsTheLowerLeftBlockOnly) {
    platform::Texture2D mark(2, 1);
    mark.SetPixel(0, 0, {255, 0, 0, 255});   // opaque red
    mark.SetPixel(1, 0, {0, 0, 255, 128});   // half blue
    platform::Texture2D target(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) target.SetPixel(x, y, {0, 255, 0, 255});
    Utils::Watermark::Combine(mark, target);
    // Row 1 is the bottom row of the stored (top-down) image.
    EXPECT_EQ(target.GetPixel(0, 1), (platform::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(target.GetPixel(1, 1), (platform::Rgba8{0, 127, 128, 191}));
    EXPECT_EQ(target.GetPixel(2, 1), (platform::Rgba8{0, 255, 0, 255}));  // outside the block
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.GetPixel(x, 0), (platform::Rgba8{0, 255, 0, 255}));
}

TEST_F(EngineTest, LogPanelNamesItsMissingReferences) {
    platform::LogCapture capture;
    auto* panel = platform::GameObject::Create("panel")->AddComponent<Utils::LogPanel>();
    EXPECT_EQ(capture.Count(platform::LogLevel::Error, "Log Text is missing!"), 1);
    EXPECT_EQ(capture.Count(platform::LogLevel::Error, "Log No. is missing!"), 1);
    EXPECT_EQ(Utils::LogPanel::MAX_DISPLAY_BYTES, 1024);
    (void)panel;
}

TEST_F(EngineTest, LogPanelTakesItsLabelAndInputFromSceneData) {
    HelperLayer::Register();
    // References by id: 3 is the label, 4 the bug-number input.
    struct Case {
        const char* logText;
        const char* bugNo;
        int textMissing;
        int noMissing;
    };
    const Case cases[] = {
        {R"({"ref":3})", R"({"ref":4})", 0, 0},
        {"null", R"({"ref":4})", 1, 0},
        {R"({"ref":3})", R"({"ref":3})", 0, 1},  // a label is not a text input
        {R"({"ref":4})", R"({"ref":4})", 1, 0},  // an input is not a label
    };
    for (const auto& c : cases) {
        platform::LogCapture capture;
        std::string scene = std::string(R"({"objects":[{"name":"Panel","components":[{"type":"LogPanel","fields":{"logText":)") +
                            c.logText + R"(,"bugNo":)" + c.bugNo + R"(}}],"children":[)" +
                            R"({"name":"Label","components":[{"type":"Text","id":3}]},)" +
                            R"({"name":"No","components":[{"type":"InputField","id":4}]}]}]})";
        auto roots = platform::SceneData::Instantiate(platform::Json::parse(scene));
        ASSERT_EQ(roots.size(), 1u);
        auto* panel = roots[0]->GetComponent<Utils::LogPanel>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(capture.Count(platform::LogLevel::Error, "Log Text is missing!"), c.textMissing) << c.logText;
        EXPECT_EQ(capture.Count(platform::LogLevel::Error, "Log No. is missing!"), c.noMissing) << c.bugNo;
        if (!c.textMissing) {
            EXPECT_EQ(panel->logText->gameObject()->name(), "Label");
        }
        if (!c.noMissing) {
            EXPECT_EQ(panel->bugNo->gameObject()->name(), "No");
        }
        platform::DestroyImmediate(roots[0]);
    }
}

}  // namespace

#include <filesystem>
#include <fstream>

#include "platform/assets/ImageCodec.h"

namespace {

TEST(HelpTextures, FromFilesAndBytes) {
    auto dir = std::filesystem::temp_directory_path() / "tavimo_help_textures";
    std::filesystem::create_directories(dir);
    std::vector<std::uint8_t> rgba(3 * 2 * 4, 200);
    auto png = platform::EncodePng(rgba, 3, 2);
    ASSERT_FALSE(png.empty());
    std::ofstream(dir / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(dir / "bad.png") << "not an image";

    auto t = Help::LoadExistsImageWithPath((dir / "a.png").string());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    auto bad = Help::LoadExistsImageWithPath((dir / "bad.png").string());
    EXPECT_EQ(bad->width(), 128);
    EXPECT_THROW(Help::LoadExistsImageWithPath((dir / "absent.png").string()), std::runtime_error);

    EXPECT_EQ(Help::CreateTexture(4, 4, {}), nullptr);
    auto c = Help::CreateTexture(8, 8, png);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width(), 3);
    EXPECT_EQ(c->GetPixel(0, 0), (platform::Rgba8{200, 200, 200, 200}));
    std::filesystem::remove_all(dir);
}

}  // namespace

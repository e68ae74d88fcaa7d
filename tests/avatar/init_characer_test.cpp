// The host's profile file: default seeding at start, SendJson's fallback, its choice of sex, and which file
// lands in the settings and which file's bundles are fetched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "avatar/InitCharacer.h"
#include "frame/NetWorkCheck.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/support/PackMaker.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;
using platform::Settings;
using Tavimo::NetWork::NetworkService;
using Tavimo::Resources::CharacterProfile;
using Tavimo::Resources::Sex;
namespace fs = std::filesystem;

namespace {

std::string Value(const std::string& name) { return "http://ios.test/" + name + ",http://cdn.test/" + name + "," + name; }

class InitCharacerTest : public AvatarTest {
protected:
    // The transport, the wait hook and the download state are static and outlive a test, so they
    // are set here for each one. The empty wait returns at once, which keeps anything that waits
    // through it from slowing the run.
    void SetUp() override {
        AvatarTest::SetUp();
        NetworkService::Reset();
        NetworkService::blockingWait = [](int) {};
        platform::HttpClient::SetTransport(fake);
        DownLoadOtherCharaterBundles::Forget();
    }
    // Undoes SetUp and also clears the network check delegate, whose listeners would otherwise
    // carry over into the next test. The base class goes last because it was set up first.
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        platform::HttpClient::SetTransport(nullptr);
        NetworkService::Reset();
        NetworkService::blockingWait = nullptr;
        NetWorkCheck::netWorkCheckDelegate.Clear();
        AvatarTest::TearDown();
    }
    // The engine step lets the component's start run, so callers can look at the seeded settings
    // straight away. The pointer belongs to its game object and must not be used once that is
    // destroyed.
    InitCharacer* Make() {
        auto* c = GameObject::Create("InitCharacer")->AddComponent<InitCharacer>();
        Engine::Step();
        return c;
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before the path is returned.
    std::string WriteProfile(const std::string& file, const Help::Dictionary& profile) {
        const std::string path = (root / file).string();
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << Help::ProfileToJson(profile);
        return path;
    }
    // Every default of both sexes is what the settings hold.
    static bool SettingsHoldDefaults() {
        // The fallback text makes an absent key count as a mismatch. One differing key of either
        // sex is enough for false, which is why the tests need to spoil only a single haircut
        // beforehand.
        for (const auto& d : {Help::getDefaultFemaleDict(), Help::getDefaultMaleDict()})
            for (const auto& [key, value] : d)
                if (Settings::GetString(key, "<absent>") != value) return false;
        return true;
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const auto& c : host.CallsOf("_unityDownloadDataStatus")) out.push_back(c.texts.at(0));
        return out;
    }
    // Pumps until no request is active and the bundle list is empty. The limit of 500 turns a
    // stuck download into a failed expectation instead of a hang, and the three extra pumps give
    // late follow-up work its turn.
    void Settle() {
        for (int i = 0; i < 500 && (fake->ActiveCount() > 0 || NetworkService::GetAssetBundlehttpRequestsListCount() > 0); ++i)
            fake->Pump();
        for (int i = 0; i < 3; ++i) fake->Pump();
    }
    std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
};

}  // namespace

// The defaults of both sexes go into the settings at start unless a suit of either sex is stored already.
TEST_F(InitCharacerTest, StartSeedsDefaultsOnlyWithoutAStoredSuit) {
    struct Case {
        const char* name;
        const char* storedSuitKey;  // null: none
        bool seeded;
    };
    for (const Case& k : {Case{"fresh", nullptr, true}, Case{"female suit stored", "femalesuit", false},
                          Case{"male suit stored", "malesuit", false}}) {
        SCOPED_TRACE(k.name);
        // Settings outlast the component. Without the wipe, the female suit of the second case
        // would still be stored in the third, which would then pass without testing the male key.
        Settings::DeleteAll();
        // A haircut that is not the default serves as the probe: seeding replaces it, a skipped
        // seeding leaves it as it is.
        Settings::SetString("femalehaircut", "g_hair_a555");
        if (k.storedSuitKey) Settings::SetString(k.storedSuitKey, "b_a555");
        InitCharacer* c = Make();
        EXPECT_EQ(SettingsHoldDefaults(), k.seeded);
        EXPECT_EQ(Settings::GetString("femalehaircut") == "g_hair_a555", !k.seeded);
        EXPECT_EQ(c->DownLoadCout, 0);
        platform::Destroy(c->gameObject());
        Engine::Step();
    }
}

// A profile file that is missing, empty or not JSON: the host hears "false" and both sexes are back at their defaults.
TEST_F(InitCharacerTest, SendJsonWithoutAProfileFallsBackToDefaults) {
    InitCharacer* c = Make();
    // Writing an empty profile first makes sure the user directory exists, for the garbage file
    // too. The truncation then leaves zero bytes, so this case is a file without any text rather
    // than an empty profile.
    const std::string emptyFile = WriteProfile("user/empty.json", {});
    std::ofstream(emptyFile, std::ios::trunc).close();
    const std::string garbage = (root / "user" / "garbage.json").string();
    std::ofstream(garbage) << "not a profile";
    for (const std::string& path : {std::string(), (root / "user" / "nothing.json").string(), emptyFile, garbage}) {
        SCOPED_TRACE(path);
        host.calls.clear();
        // Both sexes are spoiled again on each pass; otherwise the defaults restored by the pass
        // before would satisfy the check.
        Settings::SetString("femalehaircut", "g_hair_a555");
        Settings::SetString("malehaircut", "b_hair_a555");
        // A SendJson that succeeds sets this flag to 0, as the sex test below shows, so a 1 that
        // survives proves the fallback did not take that path.
        Settings::SetInt("RESET_CHAR", 1);
        c->SendJson(path);
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
        EXPECT_TRUE(host.CallsOf("_unityDownloadProcess").empty());
        EXPECT_TRUE(SettingsHoldDefaults());
        EXPECT_EQ(Settings::GetInt("RESET_CHAR"), 1) << "the fallback touches nothing else";
    }
    EXPECT_TRUE(fake->Requests().empty());
}

// A profile nested 100,000 deep is a profile that is not JSON: "false" and the defaults, no crash.
TEST_F(InitCharacerTest, SendJsonWithADeeplyNestedProfileFallsBackToDefaults) {
    InitCharacer* c = Make();
    const std::string path = (root / "user" / "deep.json").string();
    {
        // The inner block closes the stream, so the whole text is on disk before SendJson reads
        // it.
        std::ofstream out(path);
        out << "{\"femalehaircut\":";
        for (int i = 0; i < 100000; ++i) out << "{\"a\":";
        // The braces balance: 100,000 for the nested objects and one for the outermost. Depth is
        // therefore the only thing wrong with the text.
        out << "1" << std::string(100001, '}');
    }
    // The start has already seeded the defaults, so one value is changed to make their return
    // visible.
    Settings::SetString("femalehaircut", "g_hair_a555");
    c->SendJson(path);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"false"}));
    EXPECT_TRUE(SettingsHoldDefaults());
    EXPECT_TRUE(fake->Requests().empty());
}

// The first key of the given file names the sex (the own Character.json is absent, so its defaults agree).
TEST_F(InitCharacerTest, SexFromTheFirstKey) {
    InitCharacer* c = Make();
    struct Case {
        const char* name;
        Help::Dictionary profile;
        Sex sex;
    };
    // The first two cases hold the same two keys in opposite order, so only the order can decide.
    // The third shows that a colour key counts as much as a part key.
    std::vector<Case> cases = {
        {"male first", {{"malebeard", "b_beard_a000"}, {"femalehead", "g_head_a"}}, Sex::male},
        {"female first", {{"femalehead", "g_head_a"}, {"malebeard", "b_beard_a000"}}, Sex::female},
        {"colour key first", {{"femalehaircutcolor", "RGBA(0.1, 0.1, 0.1, 1.000)"}, {"malehead", "b_head_a"}}, Sex::female},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        host.calls.clear();
        Settings::SetInt("RESET_CHAR", 1);
        // Starts from the opposite sex, so that a SendJson that left the field alone would fail.
        CharacterProfile::instance().sex = k.sex == Sex::male ? Sex::female : Sex::male;
        c->SendJson(WriteProfile("given/profile.json", k.profile));
        EXPECT_EQ(CharacterProfile::instance().sex, k.sex);
        EXPECT_EQ(Settings::GetInt("RESET_CHAR", 1), 0);
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"true"})) << "its packs ship with the app";
    }
}

// The own Character.json is what the settings take; the given file is what is fetched.
TEST_F(InitCharacerTest, OwnProfileIntoSettingsGivenFilesBundlesFetched) {
    InitCharacer* c = Make();
    Touch("bundle/b_head_a");
    // The own file is male and the given one female, which lets each check below tell whose
    // content was used. No answer is scripted for b_hair_a556, and the single request expected
    // later shows it is not asked for.
    WriteProfile("user/Character.json", {{"malehead", "b_head_a"}, {"malehaircut", Value("b_hair_a556")}});
    const std::string given = WriteProfile("given/friend.json", {{"femalehead", "g_head_a"}, {"femalehaircut", Value("g_hair_a557")}});
    fake->Answer("http://cdn.test/g_hair_a557", platform::FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 42)));
    c->SendJson(given);
    EXPECT_EQ(CharacterProfile::instance().sex, Sex::male) << "the own file's first key decides again";
    EXPECT_EQ(Settings::GetString("malehaircut"), Value("b_hair_a556"));
    // g_hair_a082 is the default seeded at start, not a value from either file.
    EXPECT_EQ(Settings::GetString("femalehaircut"), "g_hair_a082") << "the given file does not reach the settings";
    Settle();
    ASSERT_EQ(fake->Requests().size(), 1u);
    EXPECT_EQ(fake->Requests()[0].url, "http://cdn.test/g_hair_a557");
    // The bundle is stored under a name derived from the whole profile value, so the test asks the
    // same helper instead of spelling the name out.
    EXPECT_TRUE(fs::exists(root / "bundle" / Help::GetSaveBundleName(Value("g_hair_a557"))));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"true"}));
    bool logged = false;
    for (const auto& line : log.Lines()) logged = logged || line.text.find("HanderOtherAssetBundleDownLoad") != std::string::npos;
    EXPECT_TRUE(logged);

    // The component may be gone when the fetch ends.
    fake->Answer("http://cdn.test/g_hair_a558", platform::FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 43)));
    c->SendJson(WriteProfile("given/friend2.json", {{"femalehaircut", Value("g_hair_a558")}}));
    // Destroys the component while its fetch is still open. The host must hear the second "true"
    // all the same, so completion may not depend on the component being alive.
    platform::Destroy(c->gameObject());
    Engine::Step();
    Settle();
    // The calls were not cleared in between, so the list holds the outcome of both fetches.
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"true", "true"}));
}

// The small operations the scene data may bind.
TEST_F(InitCharacerTest, SmallOperations) {
    InitCharacer* c = Make();
    const std::string own = WriteProfile("user/Character.json", {{"femalehead", "g_head_a"}});
    c->DeletErrorJson();
    EXPECT_FALSE(fs::exists(own));
    c->DeletErrorJson();  // nothing there: nothing happens
    // The made-up key "x" shows that the entries are copied as they come, without a check against
    // known part names.
    c->CopyOtherDefaultAssetBundle({{"femalehaircut_other", "g_hair_a559"}, {"x", "y"}});
    EXPECT_EQ(Settings::GetString("femalehaircut_other"), "g_hair_a559");
    EXPECT_EQ(Settings::GetString("x"), "y");

    fake->Answer("http://cdn.test/q", platform::FakeHttpAnswer::Ok(testzip::PackOfSize(9000, 21)));
    fake->Answer("http://cdn.test/r", platform::FakeHttpAnswer::Ok(testzip::PackOfSize(1000, 44)));
    // Nothing is pumped after these two calls, so neither download can finish. The list counts one
    // of them, and the cancel has to leave both an empty list and no request under way.
    NetworkService::DownloadFileForAsset("http://cdn.test/q", {}, {}, {}, Tavimo::NetWork::ProgessType::fulldose, Bundle(), "q_1");
    NetworkService::DownloadFileForAsset("http://cdn.test/r", {}, {}, {}, Tavimo::NetWork::ProgessType::fulldose, Bundle(), "r_1");
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 1u);
    c->CancalRequestDownLoad();
    EXPECT_EQ(NetworkService::GetAssetBundlehttpRequestsListCount(), 0u);
    EXPECT_FALSE(NetworkService::bRequestNow());
}

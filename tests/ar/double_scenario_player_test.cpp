// The double scenario player on the sample content: which lens packs each pair of sexes loads, the built-in
// templates, what the host hears when a side cannot play, when the pair rig is reused and when it is built
// again, the right side kept inactive, the scenes it lives in, key G and plays by asset ID.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ar/ArUi.h"
#include "ar/CharacterController.h"
#include "ar/DoubleScenarioPlayer.h"
#include "assets/NetworkService.h"
#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/Character.h"
#include "avatar/CharacterAnimationPlayer.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "media/MediaBoot.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"
#include "platform/assets/Animation.h"
#include "platform/assets/Renderers.h"
#include "platform/audio/AudioSource.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/ar/ArSceneFixture.h"

namespace {

namespace fs = std::filesystem;
using Tavimo::AR::DoubleScenarioPlayer;
using Tavimo::Characters::AssembleDoubleCharacter;
using Tavimo::Characters::Character;
using Tavimo::Characters::ManifestLoads;
using Tavimo::Characters::ManifestLoadTask;
using Tavimo::Resources::Sex;
using namespace platform;

const std::string kLens = DoubleScenarioPlayer::SAMPLE_LENS;

TEST(DoubleScenarioNames, LensPackNamesAndLastSegments) {
    struct Case {
        bool left;
        Sex sex;
        const char* lens;
        const char* name;
    } cases[] = {
        {true, Sex::male, "st_double_propose_001", "l_male_st_double_propose_001"},
        {false, Sex::female, "st_double_propose_001", "r_female_st_double_propose_001"},
        {true, Sex::female, "x", "l_female_x"},
        {false, Sex::male, "x", "r_male_x"},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleScenarioPlayer::LensAssetName(c.left, c.sex, c.lens), c.name);
    struct Segment {
        const char* path;
        const char* last;
    } segments[] = {{"/a/lens/st_double_propose_001", "st_double_propose_001"}, {"/a/lens/", ""}, {"", ""}, {"plain", "plain"}};
    for (const Segment& s : segments) EXPECT_EQ(DoubleScenarioPlayer::LastSegment(s.path), s.last) << s.path;
}

class DoubleScenarioTest : public arscene::ArSceneTest {
protected:
    void SetUp() override {
        ArSceneTest::SetUp();
        MediaBoot::Register();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        const std::string empty = (root / "empty_scene.json").string();
        std::ofstream(empty) << R"({"objects": []})";
        for (const char* name : {Home::SCENE_AR_MULTI, Home::SCENE_AR_MULTI_ARKIT, Home::SCENE_TEST_AR_MULTI, Home::SCENE_AR_WIKITUBE,
                                 Home::SCENE_AR_SINGLE, Home::SCENE_AR_SINGLE_ARKIT, Home::SCENE_TEST_AR_SINGLE, Home::SCENE_HOME})
            SceneManager::RegisterScene(name, empty);
        UseLens(content / "lens" / kLens);
        host.calls.clear();
        log.Clear();
        ManifestLoads::loadAsset = nullptr;
        ManifestLoads::unloadAsset = nullptr;
    }
    void TearDown() override {
        ManifestLoads::loadAsset = nullptr;
        ManifestLoads::unloadAsset = nullptr;
        Input::Reset();
        ArSceneTest::TearDown();
    }

    void UseLens(const fs::path& folder) { host.answers["_getCurrentDoubleLensBundlePath"] = folder.string(); }
    void UseLensText(const std::string& text) { host.answers["_getCurrentDoubleLensBundlePath"] = text; }

    // The user's profile of `sex` as Character.json and in the settings, as a profile load leaves them.
    void UserIs(const std::string& sex) {
        const auto profile = Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
        std::ofstream(UserJson()) << Help::ProfileToJson(profile);
        for (const auto& [k, v] : profile) Settings::SetString(k, v);
    }
    // A friend's profile file of `sex`.
    std::string FriendFile(const std::string& sex, const std::string& name = "friend.json") {
        const auto profile = Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
        const fs::path p = root / "user" / name;
        std::ofstream(p) << Help::ProfileToJson(profile);
        return p.string();
    }

    // Loads `scene` with Home, the AR root (the avatar controller) and the player from the sample resources.
    void Build(const std::string& scene = Home::SCENE_AR_MULTI) {
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        if (!QFrame::ResourceManager::instance()) GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        GameObject* homeObject = GameObject::Create("Home");
        homeObject->SetActive(false);
        homeObject->AddComponent<Home>()->currentScene = scene;
        homeObject->SetActive(true);
        arRoot = GameObject::Create("ARCharacter");
        arRoot->AddComponent<Tavimo::AR::CharacterController>();
        GameObject* playerObject = GameObject::Create(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT);
        playerObject->SetActive(false);
        player = playerObject->AddComponent<DoubleScenarioPlayer>();
        player->doubleCharacterPre = Resources::LoadTemplate("Characters/AssembleDoubleCharacter");
        player->arRootObj = arRoot;
        player->L_femaleArRs = Resources::LoadTemplate("ARScenario/L_FemaleArRs");
        player->L_maleArRs = Resources::LoadTemplate("ARScenario/L_MaleArRs");
        player->R_femaleArRs = Resources::LoadTemplate("ARScenario/R_FemaleArRs");
        player->R_maleArRs = Resources::LoadTemplate("ARScenario/R_MaleArRs");
        playerObject->SetActive(true);
        Engine::Step();
    }

    // Plays and runs frames until the pair plays or the host is told of a failure.
    void PlayAndWait(const std::string& friendFile) {
        const size_t failures = host.CallsOf("_unityReloadData").size();
        Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", friendFile);
        ASSERT_TRUE(Engine::StepUntil([&] { return player->selfGo || host.CallsOf("_unityReloadData").size() > failures; }, 120));
        Engine::Step();
    }

    AssembleDoubleCharacter* Rig() const {
        GameObject* rig = player->doubleCharater.get();
        return rig ? rig->GetComponent<AssembleDoubleCharacter>() : nullptr;
    }
    static Character* OnMount(Transform* mount) {
        return mount && mount->childCount() ? mount->GetChild(0)->gameObject()->GetComponent<Character>() : nullptr;
    }
    // The name of the clip the avatar's body plays.
    static std::string BodyClip(Character* c) {
        auto* anim = c ? c->gameObject()->GetComponent<Animation>() : nullptr;
        return anim && anim->clip ? anim->clip->name : std::string();
    }
    // The sex the avatar was built for, as its assembly component holds it.
    static Sex SexOf(Character* c) {
        if (auto* own = c ? c->GetComponent<Tavimo::Characters::InitAssembleCharacter>() : nullptr) return own->MysSex;
        if (auto* other = c ? c->GetComponent<Tavimo::Characters::OtherInitAssembleCharacter>() : nullptr) return other->MysSex;
        ADD_FAILURE() << "no assembly component";
        return Sex::female;
    }
    int Failures() const { return int(host.CallsOf("_unityReloadData").size()); }

    fs::path content;
    GameObject* arRoot = nullptr;
    DoubleScenarioPlayer* player = nullptr;
};

// Each side loads its own sex's pack of the lens: the user's on the left, the friend's on the right.
TEST_F(DoubleScenarioTest, LensPacksFollowTheSexOfEachSide) {
    struct Case {
        const char* user;
        const char* other;
    } cases[] = {{"male", "female"}, {"female", "male"}, {"female", "female"}, {"male", "male"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " with " + c.other);
        UserIs(c.user);
        Build();
        PlayAndWait(FriendFile(c.other));
        const std::string left = std::string("l_") + c.user + "_" + kLens, right = std::string("r_") + c.other + "_" + kLens;
        EXPECT_EQ(Failures(), 0);
        EXPECT_EQ(player->currGifName, kLens);
        EXPECT_EQ(player->selfGifName, left);
        EXPECT_EQ(player->otherGifName, right);
        ASSERT_TRUE(player->selfGo && player->otherGo);
        EXPECT_EQ(player->selfGo->name(), left);
        EXPECT_EQ(player->otherGo->name(), right);
        // The pair stands in the left copy, at its origin, and the left copy on the AR root.
        EXPECT_EQ(player->selfGo->transform().parent(), &arRoot->transform());
        GameObject* rig = player->doubleCharater.get();
        ASSERT_TRUE(rig);
        EXPECT_EQ(rig->transform().parent(), &player->selfGo->transform());
        EXPECT_EQ(rig->transform().localPosition(), Vector3::zero());
        EXPECT_EQ(rig->transform().localScale(), Vector3::one());
        // Both avatars play their side's body clip; the right side's props and music stay out.
        AssembleDoubleCharacter* pair = Rig();
        ASSERT_TRUE(pair);
        Character* user = OnMount(pair->L_Character.get());
        Character* other = OnMount(pair->R_Character.get());
        ASSERT_TRUE(user && other);
        EXPECT_EQ(SexOf(user) == Sex::female, std::string(c.user) == "female");
        EXPECT_EQ(SexOf(other) == Sex::female, std::string(c.other) == "female");
        EXPECT_EQ(BodyClip(user), left + "_body");
        EXPECT_EQ(BodyClip(other), right + "_body");
        EXPECT_FALSE(player->otherGo->activeSelf());
        auto* leftMusic = player->selfGo->GetComponent<AudioSource>();
        auto* rightMusic = player->otherGo->GetComponent<AudioSource>();
        ASSERT_TRUE(leftMusic && rightMusic);
        EXPECT_TRUE(leftMusic->isPlaying());
        EXPECT_GT(leftMusic->timeSamples(), 0) << "the left music plays on";
        EXPECT_EQ(rightMusic->timeSamples(), 0) << "the right one never advanced";
        EXPECT_EQ(host.CallsOf("_unityScenarioName").size(), 0u) << "the pair's play tells the host nothing";
        Engine::Shutdown();
        SetUp();
    }
}

// No lens name (an empty path or one ending in "/"): the four built-in templates by sex.
TEST_F(DoubleScenarioTest, NoLensNameUsesTheBuiltInTemplates) {
    struct Case {
        const char* lens;
        const char* user;
        const char* other;
        const char* left;
        const char* right;
    } cases[] = {{"", "female", "male", "L_FemaleArRs", "R_MaleArRs"},
                 {"/somewhere/lens/", "male", "female", "L_MaleArRs", "R_FemaleArRs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lens);
        UserIs(c.user);
        UseLensText(c.lens);
        Build();
        PlayAndWait(FriendFile(c.other));
        EXPECT_EQ(Failures(), 0);
        ASSERT_TRUE(player->selfGo && player->otherGo);
        EXPECT_EQ(player->selfGo->name(), c.left);
        EXPECT_EQ(player->otherGo->name(), c.right);
        Character* user = OnMount(Rig()->L_Character.get());
        EXPECT_EQ(BodyClip(user), std::string(c.left) + "_body");
        Engine::Shutdown();
        SetUp();
    }
}

// A side whose pack is not in the lens folder: the host hears `_unityReloadData("")` and nothing plays.
TEST_F(DoubleScenarioTest, AMissingSideTellsTheHost) {
    const fs::path sample = content / "lens" / kLens;
    struct Case {
        const char* what;
        std::vector<std::string> packs;  // copied into the test's lens folder
    } cases[] = {
        {"right pack only for the other sex", {"l_female_" + kLens, "r_female_" + kLens}},
        {"no left pack", {"r_male_" + kLens}},
        {"an empty folder", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path lens = root / "lens" / c.what / kLens;
        fs::create_directories(lens);
        for (const auto& p : c.packs) fs::copy_file(sample / p, lens / p);
        UserIs("female");
        UseLens(lens);
        Build();
        PlayAndWait(FriendFile("male"));
        EXPECT_EQ(Failures(), 1);
        EXPECT_EQ(host.CallsOf("_unityReloadData").back().texts, std::vector<std::string>{""});
        EXPECT_FALSE(player->selfGo);
        EXPECT_FALSE(player->otherGo);
        ASSERT_TRUE(player->doubleCharater) << "the pair stays built for the next play";
        Engine::Shutdown();
        SetUp();
    }
}

// A template without `Scenario` on either side: both copies go before the rig would go in, and the host
// hears the failure.
TEST_F(DoubleScenarioTest, ACopyWithoutScenarioIsDestroyedBeforeThePairGoesIn) {
    auto noScenario = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "NoScenario", "id": 1, "components": [
        {"type": "AudioSource"}]}]})"),
                                               "template without a scenario");
    for (bool leftSide : {true, false}) {
        SCOPED_TRACE(leftSide ? "left" : "right");
        UserIs("female");
        UseLensText("");
        Build();
        (leftSide ? player->L_femaleArRs : player->R_maleArRs) = noScenario;
        PlayAndWait(FriendFile("male"));
        EXPECT_EQ(Failures(), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "----------Get scenario failed, asset ID : "), 1);
        EXPECT_FALSE(player->selfGo);
        EXPECT_FALSE(player->otherGo);
        Engine::Step();
        EXPECT_EQ(GameObject::Find("NoScenario"), nullptr) << "no copy left in the scene";
        EXPECT_EQ(FindObjectsOfType<Tavimo::Resources::Scenario>(true).size(), 0u) << "neither copy is left";
        ASSERT_TRUE(player->doubleCharater);
        EXPECT_EQ(player->doubleCharater->transform().parent(), nullptr) << "the pair never went into a copy";
        Engine::Shutdown();
        SetUp();
    }
}

// The same friend again reuses the pair as it stands; another friend builds a new pair with that friend.
TEST_F(DoubleScenarioTest, ThePairIsReusedForTheSameFriendAndBuiltAgainForAnother) {
    UserIs("female");
    Build();
    const std::string boy = FriendFile("male", "boy.json"), girl = FriendFile("female", "girl.json");
    PlayAndWait(boy);
    GameObject* first = player->doubleCharater.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(player->rigFriendPath(), boy);
    EXPECT_EQ(SexOf(OnMount(Rig()->R_Character.get())), Sex::male);

    log.Clear();
    PlayAndWait(boy);
    EXPECT_EQ(player->doubleCharater.get(), first);
    EXPECT_EQ(log.Count(LogLevel::Error, "激活我"), 1);
    EXPECT_EQ(player->otherGifName, "r_male_" + kLens);
    EXPECT_EQ(Failures(), 0);

    log.Clear();
    Ref<GameObject> old(first);
    PlayAndWait(girl);
    Engine::Step();
    EXPECT_FALSE(old) << "the first pair is gone";
    ASSERT_TRUE(player->doubleCharater);
    EXPECT_EQ(player->rigFriendPath(), girl);
    Character* other = OnMount(Rig()->R_Character.get());
    ASSERT_TRUE(other);
    EXPECT_EQ(SexOf(other), Sex::female);
    EXPECT_EQ(player->otherGifName, "r_female_" + kLens);
    EXPECT_EQ(BodyClip(other), "r_female_" + kLens + "_body");
    EXPECT_EQ(log.Count(LogLevel::Error, "激活我"), 0);
    EXPECT_EQ(FindObjectsOfType<AssembleDoubleCharacter>(true).size(), 1u);
}

// After an edit of the user's avatar the next play builds the pair again and consumes the setting.
TEST_F(DoubleScenarioTest, AnAvatarEditBuildsThePairAgain) {
    UserIs("female");
    Build();
    const std::string boy = FriendFile("male");
    PlayAndWait(boy);
    Ref<GameObject> first(player->doubleCharater.get());
    ASSERT_TRUE(first);
    Settings::SetInt(Help::CHARATER_IS_CHANGE, 1);
    Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", boy);
    Engine::Step();
    EXPECT_FALSE(first) << "dropped before the wait";
    EXPECT_EQ(Settings::GetInt(Help::CHARATER_IS_CHANGE), 1) << "consumed only after the wait";
    ASSERT_TRUE(Engine::StepUntil([&] { return bool(player->selfGo); }, 120));
    EXPECT_EQ(Settings::GetInt(Help::CHARATER_IS_CHANGE), 0);
    EXPECT_TRUE(player->doubleCharater);
    EXPECT_EQ(Failures(), 0);
}

// Of two plays in a row the last wins: one pair, with the last play's friend, whether the second play comes
// before the pair rig exists or while it is still assembling its avatars.
TEST_F(DoubleScenarioTest, TheLastPlayWins) {
    struct Case {
        const char* what;
        bool sameFriend;
        bool waitForTheRig;  // the second play comes once the rig exists (its avatars still assembling)
    } cases[] = {{"another friend before the rig exists", false, false}, {"the same friend while the rig assembles", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserIs("male");
        Build();
        const std::string first = FriendFile("male", "a.json");
        const std::string second = c.sameFriend ? first : FriendFile("female", "b.json");
        Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", first);
        if (c.waitForTheRig) {
            ASSERT_TRUE(Engine::StepUntil([&] { return bool(player->doubleCharater); }, 30));
            ASSERT_FALSE(player->selfGo) << "the pair is not ready yet";
        } else {
            Engine::Step();
        }
        PlayAndWait(second);
        for (int i = 0; i < 10; ++i) Engine::Step();
        EXPECT_EQ(Failures(), 0);
        EXPECT_EQ(FindObjectsOfType<AssembleDoubleCharacter>(true).size(), 1u);
        EXPECT_EQ(FindObjectsOfType<Tavimo::Resources::Scenario>(true).size(), 2u) << "one left and one right copy";
        EXPECT_EQ(player->otherGifName, std::string(c.sameFriend ? "r_male_" : "r_female_") + kLens);
        EXPECT_EQ(player->rigFriendPath(), second);
        Engine::Shutdown();
        SetUp();
    }
}

// A friend whose packs cannot be fetched: the download tells the host, the pair-ready step never runs, and
// a second play with that friend waits for the same rig instead of reporting a half-built pair.
TEST_F(DoubleScenarioTest, AFriendWhosePacksCannotBeFetchedIsReportedByTheDownloadOnly) {
    auto fake = std::make_shared<FakeHttpTransport>();  // no answers: every transfer fails
    Tavimo::NetWork::NetworkService::Reset();
    Tavimo::NetWork::NetworkService::blockingWait = [](int) {};
    HttpClient::SetTransport(fake);
    host.answers["_getCurrentFeatureSaveBundleFolder"] = Bundle();  // empty: every part must download
    UserIs("female");
    Build();
    const std::string boy = FriendFile("male");
    Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", boy);
    for (int i = 0; i < 60 && host.CallsOf("_unityDownloadDataStatus").empty(); ++i) {
        fake->Pump();
        Engine::Step();
    }
    ASSERT_FALSE(host.CallsOf("_unityDownloadDataStatus").empty());
    EXPECT_EQ(host.CallsOf("_unityDownloadDataStatus").back().texts, std::vector<std::string>{"failure"});
    ASSERT_TRUE(player->doubleCharater);
    Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", boy);
    for (int i = 0; i < 30; ++i) {
        fake->Pump();
        Engine::Step();
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "激活我"), 1) << "the rig was reused";
    EXPECT_EQ(Failures(), 0);
    EXPECT_FALSE(player->selfGo);
    HttpClient::SetTransport(nullptr);
    Tavimo::NetWork::NetworkService::Reset();
    Tavimo::NetWork::NetworkService::blockingWait = nullptr;
}

// The music message of the interface switches the pair's sources in the two-avatar scenes.
TEST_F(DoubleScenarioTest, TheInterfaceMusicMessageSwitchesThePair) {
    UserIs("female");
    Build(Home::SCENE_AR_MULTI_ARKIT);
    PlayAndWait(FriendFile("male"));
    ASSERT_TRUE(player->selfGo && player->otherGo);
    auto* ui = GameObject::Create("UIRoot")->AddComponent<Tavimo::UI::AR::UIRoot>();
    auto* left = player->selfGo->GetComponent<AudioSource>();
    auto* right = player->otherGo->GetComponent<AudioSource>();
    ui->OnMusicValueSet("0");
    EXPECT_FALSE(left->enabled());
    EXPECT_FALSE(right->enabled());
    ui->OnMusicValueSet("1");
    EXPECT_TRUE(left->enabled());
    EXPECT_TRUE(right->enabled());
    Engine::Step();
    EXPECT_EQ(right->timeSamples(), 0) << "the right side stays inactive and silent";
}

// The player lives in the AR scenes but the instant-tracking one.
TEST_F(DoubleScenarioTest, LivesInTheArScenesButTheInstantTrackingOne) {
    struct Case {
        const char* scene;
        bool lives;
    } cases[] = {{Home::SCENE_AR_MULTI, true},        {Home::SCENE_AR_MULTI_ARKIT, true}, {Home::SCENE_TEST_AR_MULTI, true},
                 {Home::SCENE_AR_SINGLE, true},       {Home::SCENE_AR_SINGLE_ARKIT, true}, {Home::SCENE_TEST_AR_SINGLE, true},
                 {Home::SCENE_AR_WIKITUBE, false},    {Home::SCENE_HOME, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log.Clear();
        Build(c.scene);
        Engine::Step();
        EXPECT_EQ(bool(GameObject::Find(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT)), c.lives);
        EXPECT_EQ(log.Count(LogLevel::Error, "This is not an AR scene, DoubleScenarioPlayer will be destroyed"), c.lives ? 0 : 1);
        Engine::Shutdown();
        SetUp();
    }
}

// Key G plays with an empty friend path: a pair with the defaults of the user's sex as the friend.
TEST_F(DoubleScenarioTest, KeyGPlaysWithAnEmptyFriendPath) {
    UserIs("female");
    Build();
    Input::SetKey(KeyCode::G, true);
    Engine::Step();
    Input::SetKey(KeyCode::G, false);
    ASSERT_TRUE(Engine::StepUntil([&] { return bool(player->selfGo) || Failures() > 0; }, 120));
    EXPECT_EQ(Failures(), 0);
    EXPECT_EQ(player->rigFriendPath(), "");
    EXPECT_EQ(player->currGifName, kLens);
}

// Play by asset ID: the scenario of the asset manager on the user's avatar, mounted under the controller,
// a later one where the previous stood; the host hears the name without its time stamp.
TEST_F(DoubleScenarioTest, PlayByAssetIdMountsUnderTheController) {
    UserIs("female");
    Build();
    MakeSpawner();
    Character* user = Tavimo::Characters::CharacterSpawner::instance()->CreateUser();
    ASSERT_TRUE(user);
    bool assembled = false;
    user->GetComponent<Tavimo::Characters::InitAssembleCharacter>()->StartAssembleSelfCharacter([&] { assembled = true; });
    ASSERT_TRUE(Engine::StepUntil([&] { return assembled && user->ready(); }, 60));
    arRoot->transform().SetLocalScale(Vector3::one() * 2);

    std::vector<std::string> asked;
    ManifestLoads::loadAsset = [&](const std::string& id) {
        asked.push_back(id);
        auto t = std::make_shared<ManifestLoadTask>();
        t->meta.ID = id;
        t->success = true;
        t->asset = Resources::LoadTemplate("ARScenario/L_FemaleArRs");
        return t;
    };
    int unloads = 0;
    ManifestLoads::unloadAsset = [&](const std::shared_ptr<ManifestLoadTask>&) { ++unloads; };
    player->Play("assets/female/multiscenario/wave_20190101120000");
    ASSERT_TRUE(player->mCurrentScenario);
    GameObject* first = player->mCurrentScenario->gameObject();
    EXPECT_EQ(first->transform().parent(), &arRoot->transform());
    EXPECT_EQ(user->transform()->parent(), player->mCurrentScenario->animations[0].parent.get());
    EXPECT_EQ(BodyClip(user), "L_FemaleArRs_body");
    int props = 0;
    for (auto* r : first->GetComponentsInChildren<Renderer>(true)) {
        if (r->GetComponentInParent<Character>()) continue;  // the avatar's own outline is its updaters'
        for (const auto& m : r->sharedMaterials)
            if (m) {
                EXPECT_NEAR(m->GetFloat("_Outline"), 1.32f, 1e-5) << r->gameObject()->name();
                ++props;
            }
    }
    EXPECT_GE(props, 2) << "the floor and the props";
    ASSERT_EQ(host.CallsOf("_unityScenarioName").size(), 1u);
    EXPECT_EQ(host.CallsOf("_unityScenarioName")[0].texts, std::vector<std::string>{"wave"});

    // A second play replaces the first where it stood.
    Ref<GameObject> firstRef(first);
    player->Play("assets/female/multiscenario/jump");
    Engine::Step();
    EXPECT_FALSE(firstRef);
    ASSERT_TRUE(player->mCurrentScenario);
    EXPECT_EQ(player->mCurrentScenario->transform()->parent(), &arRoot->transform());
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"assets/female/multiscenario/wave_20190101120000", "assets/female/multiscenario/jump"}));
    EXPECT_EQ(player->playingScenarioAssetID(), "assets/female/multiscenario/jump");
}

}  // namespace

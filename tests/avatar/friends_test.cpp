// Friends' avatars, the pair rig and the manager's direct loader: which "_other" keys a friend leaves, how
// many parts start and when the caller hears, which colour each part gets, and the pair's one-time build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetUtils.h"
#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/AssembleDoubleCharacter.h"
#include "avatar/CharacterManager.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/OtherInitAssembleCharacter.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;
using platform::Settings;
using Tavimo::Resources::Sex;
namespace fs = std::filesystem;

namespace {

// Records what the direct loader hands to the updater at its position.
class SpyUpdater : public FeatureUpdater {
public:
    // Accepts a colour without recording it, so calls counts nothing but UpdateSkin.
    bool UpdateColor(const Color&) override { return true; }
    void UpdateSkin(const SkinObject& skin, const Color& color) override {
        ++calls;
        lastName = skin.name();
        lastColor = color;
    }
    int calls = 0;
    std::string lastName;
    // Starts outside the range of real colours. One test expects (0, 0, 0, 0), which a zero start
    // would match without any call.
    Color lastColor{-1, -1, -1, -1};
};

std::string Rgba(float r, float g, float b, float a) {
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) + ")";
}

// Compares with a tolerance, since the colours went through text and back.
void ExpectColor(const Color& got, const Color& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-3) << what;
    EXPECT_NEAR(got.g, want.g, 1e-3) << what;
    EXPECT_NEAR(got.b, want.b, 1e-3) << what;
    EXPECT_NEAR(got.a, want.a, 1e-3) << what;
}

class FriendsTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        // The downloader keeps static state that would reach from one test into the next, so it is
        // forgotten both before and after.
        DownLoadOtherCharaterBundles::Forget();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
    }
    void TearDown() override {
        DownLoadOtherCharaterBundles::Forget();
        // SpiedAvatar and some tests add the bundle folder as a search path; it must not stay for
        // the next test.
        QFrame::AssetUtils::ClearSearchPath();
        AvatarTest::TearDown();
    }
    // Answers the host's folder question with the content folder's bundles, for tests that load
    // sample packs. Call it before the first load.
    void UseContentBundles() { host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string(); }
    // Returns null when no template of that name exists, so callers assert the copy before using
    // it.
    GameObject* Copy(const std::string& templateName, platform::Transform* parent = nullptr) {
        auto tpl = platform::Resources::LoadTemplate("Characters/" + templateName);
        return tpl ? platform::Instantiate(tpl.get(), parent) : nullptr;
    }
    Help::Dictionary SampleProfile(const std::string& sex) {
        return Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
    }
    std::string WriteProfile(const std::string& path, const Help::Dictionary& profile) {
        // The stream does not create folders, so the parent folder has to exist first. The path is
        // returned for direct use in a call.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << Help::ProfileToJson(profile);
        return path;
    }
    // An avatar whose featureUpdaters are spies at every part position; its loader reads `sex`.
    struct Spied {
        Character* character = nullptr;
        AssembleCharacter* loader = nullptr;
        std::vector<SpyUpdater*> spies;
        // The enum value is the index, which holds because SpiedAvatar makes the spies in enum
        // order.
        SpyUpdater* At(AssetType t) const { return spies[static_cast<size_t>(t)]; }
    };
    // Builds an avatar that records instead of dressing: the template's updaters give way to
    // spies, and a direct loader is attached with its character and sex filled in by hand.
    Spied SpiedAvatar(Sex sex) {
        Spied s;
        Avatar a = MakeAvatar(sex == Sex::female);
        s.character = a.character;
        s.character->featureUpdaters.clear();
        for (int i = 0; i < Tavimo::Resources::kAssetTypeCount; ++i) {
            // One child object per spy, so each part has a separate receiver and a call at the
            // wrong position shows up on the wrong spy.
            auto* spy = GameObject::Create("Spy" + std::to_string(i), &s.character->gameObject()->transform())->AddComponent<SpyUpdater>();
            s.spies.push_back(spy);
            // The loader finds an updater by its place in this list, so the order must follow
            // AssetType without gaps.
            s.character->featureUpdaters.push_back(spy);
        }
        s.loader = s.character->gameObject()->AddComponent<AssembleCharacter>();
        s.loader->character = s.character;
        s.loader->_sex = sex;
        // Lets the loader find packs that a test writes to the bundle folder.
        QFrame::AssetUtils::AddSearchPath(Bundle() + "?", false);
        return s;
    }
    fs::path content;
};

// ---- friends

TEST_F(FriendsTest, AFriendProfileLeavesOtherKeysStartsItsPartsAndCallsBackOnce) {
    UseContentBundles();
    const auto male = SampleProfile("male");
    GameObject* g = Copy("OtherMaleCharacter");
    ASSERT_TRUE(g);
    auto* other = g->GetComponent<OtherInitAssembleCharacter>();
    ASSERT_TRUE(other);
    // Two parts and one colour. The colour key must be stored like the others but must not count
    // as a part to load.
    const Help::Dictionary profile{{"malehead", male.at("malehead")},
                                   {"malehaircut", male.at("malehaircut")},
                                   {"malehaircutcolor", Rgba(0.2f, 0.3f, 0.4f, 1)}};
    int calls = 0;
    other->StartAssembleOtherCharater(profile, [&] { ++calls; });
    for (const auto& [key, value] : profile) {
        // The friend's values go under the key plus "_other", for example malehead_other, which
        // keeps them apart from the user's own.
        EXPECT_EQ(Settings::GetString(key + "_other"), value) << key;
        EXPECT_FALSE(Settings::HasKey(key)) << "the user's own key stays untouched: " << key;
    }
    // The count stands right after the call, before a frame has run: head and haircut, not the
    // colour.
    EXPECT_EQ(other->mAssembleCount, 2);
    EXPECT_EQ(calls, 0);
    // More frames than one, so that a second callback would have time to show.
    for (int i = 0; i < 6; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
    // Back at zero, so all started parts have reported. A part that fails to report would hold the
    // callback back for good.
    EXPECT_EQ(other->mAssembleCount, 0);
}

TEST_F(FriendsTest, AFriendProfileNamingNoPartOfTheTemplatesSexCallsBackOnTheNextFrame) {
    GameObject* g = Copy("OtherMaleCharacter");
    ASSERT_TRUE(g);
    auto* other = g->GetComponent<OtherInitAssembleCharacter>();
    // Two ways to have nothing to do: no keys at all, and a part of the other sex on a male
    // template.
    for (const Help::Dictionary& profile : {Help::Dictionary{}, Help::Dictionary{{"femalehead", "g_head_a"}}}) {
        int calls = 0;
        other->StartAssembleOtherCharater(profile, [&] { ++calls; });
        // Even with nothing to load, the callback must not run inside the call; the caller gets it
        // one frame later, as with a real load.
        EXPECT_EQ(calls, 0);
        Engine::Step();
        EXPECT_EQ(calls, 1) << profile.size();
        for (int i = 0; i < 3; ++i) Engine::Step();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(FriendsTest, ANewFriendDoesNotInheritThePreviousFriendsColours) {
    GameObject* g = Copy("OtherFemaleCharacter");
    ASSERT_TRUE(g);
    auto* other = g->GetComponent<OtherInitAssembleCharacter>();
    // Leaves two colours and a key that is no part at all, to see whether the next friend's start
    // removes them all.
    other->StartAssembleOtherCharater({{"femalehaircutcolor", Rgba(1, 0, 0, 1)}, {"femaleskincolor", Rgba(0.5f, 0.4f, 0.3f, 1)},
                                       {"custom", "x"}},
                                      [] {});
    // Makes sure the first friend did leave a key; otherwise its later absence would mean nothing.
    ASSERT_TRUE(Settings::HasKey("femaleskincolor_other"));
    other->StartAssembleOtherCharater({{"femalehead", "g_head_a"}}, [] {});
    EXPECT_FALSE(Settings::HasKey("femalehaircutcolor_other"));
    EXPECT_FALSE(Settings::HasKey("femaleskincolor_other"));
    // Removal follows what the previous profile wrote, not a list of known parts, or this key
    // would stay.
    EXPECT_FALSE(Settings::HasKey("custom_other"));
    EXPECT_EQ(Settings::GetString("femalehead_other"), "g_head_a");
    // The colour lookup of the friend falls back to the defaults, not to the first friend's red.
    ExpectColor(Help::GetOtherTypeColor(AssetType::haircut, Sex::female), Help::GetDefaultColorWithType("femalehaircutcolor", Sex::female),
                "haircut");
}

// ---- the pair rig

class PairTest : public FriendsTest {
protected:
    // Null when the template or its component is not there; the tests assert it.
    AssembleDoubleCharacter* Rig() {
        GameObject* g = Copy("AssembleDoubleCharacter");
        return g ? g->GetComponent<AssembleDoubleCharacter>() : nullptr;
    }
};

TEST_F(PairTest, TheUserStandsLeftTheFriendRightOneCallbackAndASecondCallIsRefused) {
    UseContentBundles();
    // The rig takes the user's description from the user folder under this name, so it must be
    // there before the build starts. The friend's file is passed by path.
    WriteProfile(Help::GetCurrentUserInfoFolder() + Help::CharacterJsonName, SampleProfile("female"));
    // The user is female and the friend male, so a mix-up of the two sides would show in the sex.
    const std::string friendFile = WriteProfile((root / "user" / "friend.json").string(), SampleProfile("male"));
    auto* rig = Rig();
    ASSERT_TRUE(rig);
    // One frame of start-up for the rig before it is asked to build.
    Engine::Step();
    int calls = 0;
    rig->initOtherCharacter(friendFile, [&] { ++calls; });
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 20));
    // Goes on past the first callback: two avatars are built, and the caller must still hear once
    // for the pair.
    for (int i = 0; i < 5; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(rig->selfObj && rig->otherObj);
    EXPECT_EQ(rig->selfObj->transform().parent(), rig->L_Character.get());
    EXPECT_EQ(rig->otherObj->transform().parent(), rig->R_Character.get());
    EXPECT_TRUE(rig->selfObj->GetComponent<InitAssembleCharacter>()) << "the user's template on the left";
    auto* friendInit = rig->otherObj->GetComponent<OtherInitAssembleCharacter>();
    ASSERT_TRUE(friendInit);
    EXPECT_EQ(friendInit->MysSex, Sex::male);
    EXPECT_EQ(friendInit->assembleDoubleCharacter.get(), rig) << "the friend finds the rig on its grandparent";
    EXPECT_EQ(Settings::GetString("malehead_other"), SampleProfile("male").at("malehead"));

    // Kept to show that the refused call leaves the friend in place and does not build a new one.
    GameObject* friendBefore = rig->otherObj.get();
    int second = 0;
    rig->initOtherCharacter(friendFile, [&] { ++second; });
    for (int i = 0; i < 10; ++i) Engine::Step();
    // A refused request never calls back, so a caller that waits for its callback would wait
    // forever.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(rig->otherObj.get(), friendBefore);
    bool logged = false;
    // Looks for a part of the line, so text around it may vary.
    for (const auto& line : log.Lines()) logged = logged || line.text.find("滚回去！") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PairTest, KeyKMarksTheAvatarAsChanged) {
    auto* rig = Rig();
    ASSERT_TRUE(rig);
    Engine::Step();
    // The key must be absent first, or the 1 read below could come from an earlier run.
    EXPECT_FALSE(Settings::HasKey(Help::CHARATER_IS_CHANGE));
    platform::Input::SetKey(platform::KeyCode::K, true);
    // The key state is looked at during a frame, so setting it has no effect until the next step.
    Engine::Step();
    EXPECT_EQ(Settings::GetInt(Help::CHARATER_IS_CHANGE), 1);
}

// ---- the manager and its direct loader

TEST_F(FriendsTest, TheManagerMakesCopiesOfItsSixTemplatesWithTheAskedSex) {
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    auto load = [](const char* n) { return platform::Resources::LoadTemplate(std::string("Characters/") + n); };
    m->maleTemplatePrefab = load("MaleNormalCharacter");
    m->femaleTemplatePrefab = load("FemaleNormalCharacter");
    m->photoMaleTemplatePrefab = load("MalePhotoCharacter");
    m->photoFemaleTemplatePrefab = load("FemalePhotoCharacter");
    m->memojiMaleTemplatePrefab = load("MaleMemojiCharacter");
    m->memojiFemaleTemplatePrefab = load("FemaleMemojiCharacter");
    struct Case {
        // A pointer to the manager's method lets one loop drive all four ways of making an avatar.
        Character* (CharacterManager::*make)(Sex);
        Sex sex;
        const char* name;
    };
    // The plain templates are reached through two methods, one per sex here. Photo and memoji have
    // one method each, tried with both sexes, so a swapped pair of templates would be caught.
    for (const Case& c : {Case{&CharacterManager::CreateCharacter, Sex::male, "MaleNormalCharacter"},
                          Case{&CharacterManager::CreateNewCharacter, Sex::female, "FemaleNormalCharacter"},
                          Case{&CharacterManager::CreatePhotoBoothCharacter, Sex::male, "MalePhotoCharacter"},
                          Case{&CharacterManager::CreatePhotoBoothCharacter, Sex::female, "FemalePhotoCharacter"},
                          Case{&CharacterManager::CreateMemojiCharacter, Sex::male, "MaleMemojiCharacter"},
                          Case{&CharacterManager::CreateMemojiCharacter, Sex::female, "FemaleMemojiCharacter"}}) {
        Character* made = (m->*c.make)(c.sex);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->CharacterSex, c.sex) << c.name;
        // rfind with position 0 tests the prefix only, so a copy's name may carry a suffix.
        EXPECT_EQ(made->gameObject()->name().rfind(c.name, 0), 0u) << made->gameObject()->name();
        auto* loader = made->GetComponent<AssembleCharacter>();
        ASSERT_TRUE(loader) << c.name;
        // Nothing here sets the loader's sex, so it has to come with the template and agree with
        // the sex asked for.
        EXPECT_EQ(loader->_sex, c.sex) << "the template's own sex";
    }
    m->memojiMaleTemplatePrefab.reset();
    // An unset template gives null and an error. The line logged names CreateCharacter although
    // the memoji method was called.
    EXPECT_EQ(m->CreateMemojiCharacter(Sex::male), nullptr);
    bool logged = false;
    for (const auto& line : log.Lines()) logged = logged || line.text == "CharacterManager::CreateCharacter characterGo is error";
    EXPECT_TRUE(logged);
}

TEST_F(FriendsTest, ClearCharactersDestroysTheListedOnesOnce) {
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    m->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleNormalCharacter");
    Character* a = m->CreateCharacter(Sex::female);
    Character* b = m->CreateCharacter(Sex::female);
    ASSERT_TRUE(a && b);
    // Creating does not enter an avatar in the list. Unless the caller adds it, ClearCharacters
    // passes it by.
    m->AddCharacter(a);
    m->AddCharacter(b);
    platform::Ref<Character> ra = a, rb = b;
    m->ClearCharacters();
    // Reading through the raw pointer works because the destruction waits for the end of the
    // frame. After the step below only the Refs may be asked.
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "hidden at once";
    Engine::Step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    ASSERT_TRUE(m->characters());
    // The list is not emptied, so the second ClearCharacters runs over entries that are already
    // destroyed and has to skip them.
    EXPECT_EQ(m->characters()->size(), 2u) << "the list keeps its destroyed entries";
    Character* c = m->CreateCharacter(Sex::female);
    platform::Ref<Character> rc = c;
    m->ClearCharacters();
    Engine::Step();
    EXPECT_TRUE(rc) << "an avatar not in the list survives";
    EXPECT_TRUE(c->gameObject()->activeSelf());
}

TEST_F(FriendsTest, AnEmptyProfileCallsBackAtOnceWithTheAvatarUnchanged) {
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    Spied s = SpiedAvatar(Sex::female);
    for (bool download : {false, true}) {
        std::vector<Character*> got;
        // Empty and null are tried separately; both mean that there is nothing to apply.
        const Help::Dictionary empty;
        m->AssembleCharacter(s.character, &empty, download, [&](Character* c) { got.push_back(c); });
        m->AssembleCharacter(s.character, nullptr, download, [&](Character* c) { got.push_back(c); });
        // No frame has been stepped, so both callbacks came inside their calls. This differs from
        // a profile with entries that match no part, which is answered one frame later.
        EXPECT_EQ(got, (std::vector<Character*>{s.character, s.character}));
    }
    for (int i = 0; i < 3; ++i) Engine::Step();
    // The frames give late work a chance to appear; none of it may touch the avatar.
    for (auto* spy : s.spies) EXPECT_EQ(spy->calls, 0);
}

TEST_F(FriendsTest, TheDirectLoaderColoursEachPartByItsRule) {
    // Packs for four parts. The top named in the profile gets none, so it stands for an item that
    // is not on disk.
    for (const char* p : {"g_head_t1", "g_hair_t1", "g_glasses_t1", "g_brow_t1"}) MeshPack(p, p, {Mat("M", "Tavemo/Cloth")});
    Spied s = SpiedAvatar(Sex::female);
    // Each entry tries one rule: the head has its own colour and a skin colour, the haircut's
    // colour text is empty, the glasses have no colour key, the eyebrow has a usable one.
    const Help::Dictionary profile{{"femalehead", "g_head_t1"},
                                   {"femaleheadcolor", Rgba(1, 0, 0, 1)},
                                   {"femaleskincolor", Rgba(0.5f, 0.4f, 0.3f, 1)},
                                   {"femalehaircut", "g_hair_t1"},
                                   {"femalehaircutcolor", ""},
                                   {"femaleglass", "g_glasses_t1"},
                                   {"femaleeyebrow", "g_brow_t1"},
                                   {"femaleeyebrowcolor", Rgba(0.1f, 0.2f, 0.3f, 0.5f)},
                                   {"femaletop", "g_missing_top"},
                                   {"malehaircut", "g_hair_t1"}};
    int calls = 0;
    Character* got = nullptr;
    s.loader->StartAssetmbleCharacter(&profile, [&](Character* c) { ++calls; got = c; });
    // Head, haircut, glasses and eyebrow make 4. An item without a pack must not be counted, or
    // the count would never reach zero.
    EXPECT_EQ(s.loader->_assetUpdateCount, 4) << "the missing top is skipped, the male key not read";
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 5));
    for (int i = 0; i < 3; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, s.character);
    struct Case {
        AssetType part;
        Color want;
        const char* why;
    };
    // Empty and absent colours differ: the haircut's empty text gives (0, 0, 0, 0), while the
    // glasses without a key get the default. The head ignores its own red and takes the skin's
    // 0.5, 0.4, 0.3.
    for (const Case& c : {Case{AssetType::head, {0.5f, 0.4f, 0.3f, 1}, "head takes the skin colour"},
                          Case{AssetType::haircut, {0, 0, 0, 0}, "an empty colour text is transparent black"},
                          Case{AssetType::glass, Help::GetDefaultColorWithType("femaleglasscolor", Sex::female), "absent: the default"},
                          Case{AssetType::eyebrow, {0.1f, 0.2f, 0.3f, 0.5f}, "its own colour"}}) {
        // Exactly one call, so a part is neither applied twice nor left with the spy's starting
        // colour.
        ASSERT_EQ(s.At(c.part)->calls, 1) << c.why;
        ExpectColor(s.At(c.part)->lastColor, c.want, c.why);
    }
    EXPECT_EQ(s.At(AssetType::top)->calls, 0);
}

TEST_F(FriendsTest, TheDirectLoaderCallsBackWhenNothingOfItsSexIsThere) {
    Spied s = SpiedAvatar(Sex::male);
    // One key of the other sex and one of the right sex without a pack, so the number of started
    // parts is zero.
    const Help::Dictionary profile{{"femalehead", "g_head_t1"}, {"malehead", "g_absent_head"}};
    int calls = 0;
    s.loader->StartAssetmbleCharacter(&profile, [&](Character*) { ++calls; });
    // As with friends, the answer waits for the next frame and does not come inside the call.
    EXPECT_EQ(calls, 0);
    Engine::Step();
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 3; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
}

// A suit folder's body texture sets the colour of the garments listed after it (the listing is by name).
TEST_F(FriendsTest, TheSuitWalksOrderDecidesAGarmentsColour) {
    struct Case {
        const char* bodyFile;
        bool garmentsTakeSkin;
    };
    // The garments' names begin with m. The body file beginning with a is listed before them and
    // the one beginning with z after them, so only its place in the walk changes.
    for (const Case& c : {Case{"a_body_all.png", true}, Case{"z_body_all.png", false}}) {
        SCOPED_TRACE(c.bodyFile);
        // The first letter of the body file gives each pass its own folder, g_suit_a and then
        // g_suit_z, so the first body texture is not found again in the second pass.
        const std::string suit = std::string("g_suit_") + c.bodyFile[0];
        // The folder must exist before the packs and the texture are written into it.
        fs::create_directories(Bundle() + suit);
        MeshPack(suit + "/m_tops", "m_tops", {Mat("T", "Tavemo/Cloth")});
        MeshPack(suit + "/m_bottoms", "m_bottoms", {Mat("B", "Tavemo/Cloth")});
        const auto png = Png(9, 9, 9);
        std::ofstream(Bundle() + suit + "/" + c.bodyFile, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                                   static_cast<std::streamsize>(png.size()));
        Spied s = SpiedAvatar(Sex::female);
        const Color own{0.9f, 0.1f, 0.2f, 1};
        // The suit's value names the folder. There is no skin colour in the profile, so the skin
        // falls back to its default.
        const Help::Dictionary profile{{"femalesuit", suit}, {"femalesuitcolor", Rgba(own.r, own.g, own.b, own.a)}};
        int calls = 0;
        s.loader->StartAssetmbleCharacter(&profile, [&](Character*) { ++calls; });
        ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 5));
        // With the a file the body is met first and the garments after it take the skin colour.
        // With the z file they are handled before it and keep the suit's own 0.9, 0.1, 0.2.
        const Color want = c.garmentsTakeSkin ? Help::GetDefaultColorWithType("femaleskincolor", Sex::female) : own;
        // One suit key feeds two updaters, top and bottom, each once.
        for (AssetType g : {AssetType::top, AssetType::bottom}) {
            ASSERT_EQ(s.At(g)->calls, 1);
            ExpectColor(s.At(g)->lastColor, want, "garment");
        }
        auto body = Help::GetMaterialWithShaderName(s.character->gameObject(), "Tavemo/Body");
        ASSERT_TRUE(body);
        // The body has no updater of its own among the spies; the loader paints its material
        // directly, with the skin colour in both orders.
        const glm::vec4 bodyColor = body->GetColor("_Color");
        ExpectColor({bodyColor.r, bodyColor.g, bodyColor.b, bodyColor.a}, Help::GetDefaultColorWithType("femaleskincolor", Sex::female), "body");
        // Hides this avatar before the next pass builds another.
        s.character->gameObject()->SetActive(false);
    }
}

TEST_F(FriendsTest, ALoaderAddedAtRunTimeReadsTheAvatarsSex) {
    MeshPack("b_hair_t2", "b_hair_t2", {Mat("M", "Tavemo/Cloth")});
    QFrame::AssetUtils::AddSearchPath(Bundle() + "?", false);
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    Avatar a = MakeAvatar(false);
    auto* spy = a.character->gameObject()->AddComponent<SpyUpdater>();
    // Empties every position and keeps the full length, so the haircut's index is still valid.
    a.character->featureUpdaters.assign(Tavimo::Resources::kAssetTypeCount, nullptr);
    a.character->featureUpdaters[static_cast<size_t>(AssetType::haircut)] = spy;
    // The manager has to add the loader itself; one already there would void the test.
    ASSERT_FALSE(a.character->GetComponent<AssembleCharacter>());
    // The same pack under both sexes, so the call alone cannot tell which key was read. The single
    // call and the male default colour do.
    const Help::Dictionary profile{{"malehaircut", "b_hair_t2"}, {"femalehaircut", "b_hair_t2"}};
    int calls = 0;
    m->AssembleCharacter(a.character, &profile, false, [&](Character*) { ++calls; });
    auto* loader = a.character->GetComponent<AssembleCharacter>();
    ASSERT_TRUE(loader);
    // A new loader has to take its sex from the avatar before it reads the profile, because the
    // sex is the first part of every key it looks up.
    EXPECT_EQ(loader->_sex, Sex::male);
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 5));
    EXPECT_EQ(spy->calls, 1);
    ExpectColor(spy->lastColor, Help::GetDefaultColorWithType("malehaircutcolor", Sex::male), "male default colour");
}

// Two assemblies that both fetch packs: each hears once, when its own packs are in.
TEST_F(FriendsTest, TwoAssembliesDownloadingAtOnceEachHearOnce) {
    using namespace platform;
    auto fake = std::make_shared<FakeHttpTransport>();
    Tavimo::NetWork::NetworkService::Reset();
    // Replaces the service's real waiting with nothing, so the test runs at the speed of its
    // frames.
    Tavimo::NetWork::NetworkService::blockingWait = [](int) {};
    HttpClient::SetTransport(fake);
    QFrame::AssetUtils::AddSearchPath(Bundle() + "?", false);
    // Makes a valid pack with the fixture, reads it back as bytes and removes the file. The item
    // is then absent from disk and has to be fetched.
    auto packBytes = [&](const std::string& name) {
        MeshPack("src_" + name, name, {Mat("M", "Tavemo/Cloth")});
        std::ifstream in(Bundle() + "src_" + name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        fs::remove(Bundle() + "src_" + name);
        return bytes;
    };
    // Three fields split by commas: two addresses and the name. The fake transport has answers for
    // the second address alone.
    auto value = [](const std::string& n) { return "http://ios.test/" + n + ",http://cdn.test/" + n + "," + n; };
    fake->Answer("http://cdn.test/g_hair_t3", FakeHttpAnswer::Ok(packBytes("g_hair_t3")));
    fake->Answer("http://cdn.test/g_glasses_t3", FakeHttpAnswer::Ok(packBytes("g_glasses_t3") + std::string(0, 'x')));
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    Spied one = SpiedAvatar(Sex::female);
    Spied two = SpiedAvatar(Sex::female);
    int first = 0, second = 0;
    const Help::Dictionary p1{{"femalehaircut", value("g_hair_t3")}};
    // Shares the haircut with the first profile, so the two assemblies want the same pack at the
    // same time.
    const Help::Dictionary p2{{"femaleglass", value("g_glasses_t3")}, {"femalehaircut", value("g_hair_t3")}};
    // Each callback checks that it gets its own avatar, which catches two overlapping assemblies
    // that mix up their callers.
    m->AssembleCharacter(one.character, &p1, true, [&](Character* c) { EXPECT_EQ(c, one.character); ++first; });
    m->AssembleCharacter(two.character, &p2, true, [&](Character* c) { EXPECT_EQ(c, two.character); ++second; });
    for (int i = 0; i < 400 && (first == 0 || second == 0); ++i) {
        // The transport moves only when pumped, so transfers and frames advance in turn. The limit
        // of 400 rounds ends the loop if a callback never comes.
        fake->Pump();
        Engine::Step();
    }
    for (int i = 0; i < 5; ++i) Engine::Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(one.At(AssetType::haircut)->calls, 1);
    EXPECT_EQ(two.At(AssetType::haircut)->calls, 1);
    EXPECT_EQ(two.At(AssetType::glass)->calls, 1);
    // Three items are asked for but two packs are fetched: the second assembly joins the haircut's
    // transfer and still hears when it is in.
    EXPECT_EQ(fake->Requests().size(), 2u) << "one transfer of the shared hair";
    // The transport and the service are global, so they are put back before other tests use them.
    HttpClient::SetTransport(nullptr);
    Tavimo::NetWork::NetworkService::Reset();
    Tavimo::NetWork::NetworkService::blockingWait = nullptr;
}

}  // namespace

namespace {

// Character descriptions are read and checked; the avatar is made by type, but no feature reaches it.
TEST_F(FriendsTest, CharacterDescriptionsMakeTheAvatarOfTheirTypeAndApplyNothing) {
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    auto load = [](const char* n) { return platform::Resources::LoadTemplate(std::string("Characters/") + n); };
    // Three templates are enough: the rows that succeed need just these, and the others must fail
    // before or at creation.
    m->maleTemplatePrefab = load("MaleNormalCharacter");
    m->photoFemaleTemplatePrefab = load("FemalePhotoCharacter");
    m->memojiMaleTemplatePrefab = load("MaleMemojiCharacter");
    const std::string male = (root / "data" / "male.json").string();
    const std::string female = (root / "data" / "female.json").string();
    // Gender 1 leads to the male templates and 0 to the female ones, as the names in the table
    // show.
    std::ofstream(male) << R"({"gender":1,"custom":0,"feature":[{"type":102,"name":"h","path":"p","color":""}]})";
    std::ofstream(female) << R"({"gender":0,"feature":[{"type":102,"name":"h","path":"p","color":""}]})";
    std::ofstream((root / "data" / "broken.json").string()) << "{not json";
    struct Case {
        std::string path;
        Tavimo::Characters::CharacterType type;
        const char* made;   // name prefix of the avatar, or nullptr
        const char* error;  // the error logged, or nullptr
    };
    using Tavimo::Characters::CharacterType;
    // The first three rows make an avatar; the rest stop at one step each: no template for the
    // type, an empty path, no file, text that does not parse.
    const Case cases[] = {
        {male, CharacterType::NoSplit, "MaleNormalCharacter", nullptr},
        {female, CharacterType::Split, "FemalePhotoCharacter", nullptr},
        {male, CharacterType::Memoji, "MaleMemojiCharacter", nullptr},
        {male, CharacterType::Salsa, nullptr, "CharacterManager::AssembleCharacter Create Character is null"},
        {"", CharacterType::NoSplit, nullptr, "CharacterManager::AssembleCharacter param characterjsonPath error"},
        {(root / "data" / "absent.json").string(), CharacterType::NoSplit, nullptr, "CharacterManager::AssembleCharacter characterJsonStr is empty"},
        {(root / "data" / "broken.json").string(), CharacterType::NoSplit, nullptr, "CharacterManager::AssembleCharacter parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(static_cast<int>(c.type)));
        // Cleared for each row, so an error found below belongs to this row.
        log.Clear();
        std::vector<Character*> got;
        m->AssembleCharacter(c.path, c.type, [&](Character* a) { got.push_back(a); });
        for (int i = 0; i < 4; ++i) Engine::Step();
        if (c.made) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0]->gameObject()->name().rfind(c.made, 0), 0u) << got[0]->gameObject()->name();
            // The avatar is placed far away on all three axes, not where the template stands.
            EXPECT_EQ(got[0]->transform()->localPosition(), (platform::Vector3{10000, 10000, 10000}));
            platform::Destroy(got[0]->gameObject());
        } else {
            // On an error the callback is never called, not even with null. A caller that needs to
            // know has to watch the log.
            EXPECT_TRUE(got.empty());
            bool logged = false;
            for (const auto& line : log.Lines()) logged = logged || line.text == c.error;
            EXPECT_TRUE(logged) << c.error;
        }
    }
    // The feature task on its own: a missing avatar or description ends with its error and no callback.
    int calls = 0;
    log.Clear();
    // Three incomplete requests, each stopped by another check: no avatar, no description, and a
    // description whose feature list is not set.
    m->AssembleMojiCharacter(nullptr, std::make_shared<Tavimo::Characters::CharacterData>(), [&](Character*) { ++calls; });
    Spied s = SpiedAvatar(Sex::female);
    m->AssembleCharacter(s.character, std::shared_ptr<Tavimo::Characters::CharacterData>{}, [&](Character*) { ++calls; });
    m->AssembleCharacter(s.character, std::make_shared<Tavimo::Characters::CharacterData>(), [&](Character*) { ++calls; });
    for (int i = 0; i < 4; ++i) Engine::Step();
    EXPECT_EQ(calls, 0);
    int errors = 0;
    // A bool adds as 0 or 1, so each line that equals one of the three messages raises the count
    // by one.
    for (const auto& line : log.Lines())
        errors += line.text == "updateCharacterFeature param character is null" ||
                  line.text == "updateCharacterFeature param characterData is null" ||
                  line.text == "updateCharacterFeature featureDataLst is null";
    EXPECT_EQ(errors, 3);
}

TEST_F(FriendsTest, ReplayAndStopReachTheAvatarsPlayer) {
    auto* m = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    m->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleNormalCharacter");
    Character* c = m->CreateCharacter(Sex::female);
    ASSERT_TRUE(c && c->animationPlayer);
    // Gives the new avatar a frame of start-up before its player is used.
    Engine::Step();
    m->StopCharacterAnim(c);
    EXPECT_FALSE(c->animationPlayer->mBodyAnimation->isPlaying());
    m->RePlayCharacterAnim(c);
    EXPECT_TRUE(c->animationPlayer->mBodyAnimation->isPlaying());
    // Null must be accepted by both calls. There is nothing to compare; the test passes if they
    // return.
    m->StopCharacterAnim(nullptr);
    m->RePlayCharacterAnim(nullptr);
}

}  // namespace

// The user's avatar from the settings: which parts start, when the caller hears of the end, and how the
// saved profile reaches the settings first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/TavimoInterface.h"
#include "avatar/InitAssembleCharacter.h"
#include "avatar/CharacterProfile.h"
#include "platform/Resources.h"
#include "tests/avatar/AvatarFixture.h"

using namespace avatartest;
using platform::Engine;
using platform::Settings;
using Tavimo::Resources::Sex;
namespace fs = std::filesystem;

namespace {

// Drives InitAssembleCharacter on spawned templates. The inputs are the settings and the saved
// Character.json; the results are read from the settings, from mAssembleCount and from the
// callback.
class OwnAvatarTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        content = fs::path(TAVIMO_DATA_DIR) / "content";
        // The host's answer points the bundle folder at the content that comes with the tests, so
        // parts load from disk without a download.
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
    }
    // Gives null when the template is missing or carries no InitAssembleCharacter, so callers
    // assert the result before using it.
    InitAssembleCharacter* Spawn(const std::string& templateName) {
        auto tpl = platform::Resources::LoadTemplate("Characters/" + templateName);
        if (!tpl) return nullptr;
        GameObject* g = platform::Instantiate(tpl.get());
        return g ? g->GetComponent<InitAssembleCharacter>() : nullptr;
    }
    // The own Character.json in the user-info folder.
    void WriteOwnProfile(const Help::Dictionary& profile) {
        // Folder and file name are joined with no separator between them, so the folder string has
        // to bring its own.
        const std::string path = Help::GetCurrentUserInfoFolder() + Help::CharacterJsonName;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << Help::ProfileToJson(profile);
    }
    Help::Dictionary SampleProfile(const std::string& sex) {
        return Help::JsonToDictionaryWithPath((content / "profiles" / (sex + ".json")).string());
    }
    // The names of the settings keys of one sex's parts that are set.
    static int StoredParts(const std::string& sex) {
        int n = 0;
        // Keys are sex plus part name, such as "femalehaircut"; colours sit under longer keys such
        // as "femalehaircutcolor" and are not counted. Skin colour is left out because it is
        // stored as a colour and starts no part, which keeps this number comparable with
        // mAssembleCount.
        for (auto t : Tavimo::Resources::kAllAssetTypes)
            if (t != AssetType::skincolor && Settings::HasKey(sex + Tavimo::Resources::ToString(t))) ++n;
        return n;
    }
    fs::path content;
};

TEST_F(OwnAvatarTest, OnlyTheStoredPartsOfTheTemplatesSexStartAndTheCallerHearsOnceAfterAll) {
    // The saved profile is a man's: the female template writes nothing of it and uses what is stored.
    WriteOwnProfile(SampleProfile("male"));
    Settings::SetString("femalehead", Help::getDefaultFemaleDict()["femalehead"]);
    Settings::SetString("femalehaircut", Help::getDefaultFemaleDict()["femalehaircut"]);
    auto* init = Spawn("FemaleCharacter");
    ASSERT_TRUE(init);
    int calls = 0;
    init->StartAssembleSelfCharacter([&] { ++calls; });
    // The count is already raised when the call returns: one for the head, one for the haircut.
    EXPECT_EQ(init->mAssembleCount, 2);
    EXPECT_EQ(calls, 0);  // the parts land a frame later
    EXPECT_EQ(StoredParts("female"), 2);
    ASSERT_TRUE(Engine::StepUntil([&] { return calls > 0; }, 5));
    // Extra frames after the first callback would expose a second one.
    for (int i = 0; i < 5; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(init->mAssembleCount, 0);
    EXPECT_FALSE(Settings::HasKey("femaletop"));
}

TEST_F(OwnAvatarTest, TheSavedProfileOfTheTemplatesSexFillsTheSettingsAndEveryPartApplies) {
    const auto profile = SampleProfile("female");
    WriteOwnProfile(profile);
    auto* init = Spawn("FemaleCharacter");
    ASSERT_TRUE(init);
    int calls = 0;
    init->StartAssembleSelfCharacter([&] { ++calls; });
    EXPECT_EQ(Settings::GetString(TavimoInterface::CURRENTUSERSEX), "female");
    // Checked before any frame is stepped: the profile is copied into the settings inside the call
    // itself, since the parts are then chosen from there.
    for (const auto& [key, value] : profile) EXPECT_EQ(Settings::GetString(key), value) << key;
    EXPECT_EQ(init->mAssembleCount, StoredParts("female"));
    // Guards the equality above, which a nearly empty profile would also satisfy.
    EXPECT_GT(init->mAssembleCount, 5);
    ASSERT_TRUE(Engine::StepUntil([&] { return calls == 1; }, 5));
    EXPECT_EQ(init->mAssembleCount, 0);
    EXPECT_TRUE(init->characterDictionary.contains("femalehead"));
    // The profile's eye model is on (the eye shape is one of the parts).
    Character* c = init->_Character.get();
    ASSERT_TRUE(c);
    // Slot 8 has to hold the eye shape updater. The cast gives null for another type, so a changed
    // slot order fails at the assertion below instead of reading the wrong object.
    auto* shape = dynamic_cast<EyeShapeUpdater*>(c->featureUpdaters[8].get());
    ASSERT_TRUE(shape && shape->lastGameObject);
    // rfind with position 0 returns 0 only when the name starts with the profile's value, so a
    // suffix on the object's name is accepted.
    EXPECT_EQ(shape->lastGameObject->name().rfind(profile.find("femaleeyeshape")->second, 0), 0u);
}

TEST_F(OwnAvatarTest, RightAfterTheSexSelectionTheDefaultsOfTheTemplatesSexApply) {
    WriteOwnProfile(SampleProfile("female"));  // whatever the file holds
    // "1" marks that the sex was just chosen. The call uses the flag up by writing "0", and the
    // defaults win over the saved file, here deliberately of the other sex.
    Settings::SetString(Help::IS_FORM_SEX, "1");
    auto* init = Spawn("MaleCharacter");
    ASSERT_TRUE(init);
    init->StartAssembleSelfCharacter([] {});
    EXPECT_EQ(Settings::GetString(Help::IS_FORM_SEX), "0");
    EXPECT_EQ(Settings::GetString(TavimoInterface::CURRENTUSERSEX), "male");
    for (const auto& [key, value] : Help::getDefaultMaleDict()) EXPECT_EQ(Settings::GetString(key), value) << key;
    // The female file left no trace in the settings.
    EXPECT_FALSE(Settings::HasKey("femalehead"));
}

TEST_F(OwnAvatarTest, OverlappingCallsShareOneCountAndTheLatestCallbackRunsOnce) {
    WriteOwnProfile(SampleProfile("female"));
    auto* init = Spawn("FemaleCharacter");
    ASSERT_TRUE(init);
    int first = 0, second = 0;
    init->StartAssembleSelfCharacter([&] { ++first; });
    const int one = init->mAssembleCount;
    init->StartAssembleSelfCharacter([&] { ++second; });
    // The second call adds its parts to those still pending instead of restarting the count: with
    // 7 stored parts it would go from 7 to 14. The end is reached when the shared count is back at
    // zero, and by then the second callback has replaced the first.
    EXPECT_EQ(init->mAssembleCount, 2 * one);
    ASSERT_TRUE(Engine::StepUntil([&] { return second > 0; }, 5));
    for (int i = 0; i < 5; ++i) Engine::Step();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(OwnAvatarTest, ACallThatStartsNothingStillCallsBackOnTheNextFrame) {
    WriteOwnProfile(SampleProfile("female"));  // not the male template's: it writes nothing
    auto* init = Spawn("MaleCharacter");
    ASSERT_TRUE(init);
    // A precondition of the test: a stored male part would raise the count and hide the empty
    // case.
    ASSERT_EQ(StoredParts("male"), 0);
    int calls = 0;
    init->StartAssembleSelfCharacter([&] { ++calls; });
    EXPECT_EQ(init->mAssembleCount, 0);
    // Even with nothing to assemble the callback does not run inside the call, so a caller may
    // finish its own setup after starting.
    EXPECT_EQ(calls, 0);
    Engine::Step();
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 3; ++i) Engine::Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(OwnAvatarTest, SaveCharacterJsonListsTheStoredPartsAndColoursInPartOrder) {
    // The keys are set out of part order on purpose, and one belongs to the other sex. The result
    // must put top before haircut and suit, which neither the order of these calls nor the
    // alphabet would give. A part's colour follows the part itself, and skin colour appears with
    // its colour key alone.
    Settings::SetString("femalesuit", "suit_a");
    Settings::SetString("femaleskincolorcolor", "RGBA(1.000, 0.900, 0.800, 1.000)");
    Settings::SetString("femalehaircutcolor", "RGBA(0.100, 0.200, 0.300, 1.000)");
    Settings::SetString("femalehaircut", "hair_a");
    Settings::SetString("femaletop", "top_a");
    Settings::SetString("maletop", "other_sex");
    auto* init = Spawn("FemaleCharacter");
    ASSERT_TRUE(init);
    std::vector<std::string> keys;
    for (const auto& [key, value] : init->SaveCharacterJson()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"femaletop", "femalehaircut", "femalehaircutcolor", "femalesuit",
                                              "femaleskincolorcolor"}));
}

}  // namespace

// The end of an assembly shows the hair again unless the profile's suit hides it; an assembly without a
// caller's callback leaves the hair as it was.
TEST_F(OwnAvatarTest, TheEndShowsTheHairOnlyForACaller) {
    WriteOwnProfile(SampleProfile("female"));
    auto* init = Spawn("FemaleCharacter");
    ASSERT_TRUE(init);
    Character* c = init->_Character.get();
    ASSERT_TRUE(c && c->characterHair);
    // Hidden by hand, so that hair seen later can only have been shown by the end of an assembly.
    c->characterHair->SetActive(false);
    init->StartAssembleSelfCharacter();
    // With no callback to wait for, the count falling to zero is the sign that the assembly has
    // ended.
    ASSERT_TRUE(Engine::StepUntil([&] { return init->mAssembleCount == 0; }, 5));
    EXPECT_FALSE(c->characterHair->activeSelf()) << "no callback: the hair keeps its state";
    int calls = 0;
    init->StartAssembleSelfCharacter([&] { ++calls; });
    ASSERT_TRUE(Engine::StepUntil([&] { return calls == 1; }, 5));
    EXPECT_TRUE(c->characterHair->activeSelf());
}

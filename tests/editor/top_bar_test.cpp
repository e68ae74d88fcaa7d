// The editor's top bar: the start of an edit, OK and Back by page and by "RESET_CHAR", what the host sees
// and in which order, and the retry of the registered grids.
#include <gtest/gtest.h>

#include <functional>

#include "avatar/Character.h"
#include "avatar/InitAssembleCharacter.h"
#include "frame/Help.h"
#include "tests/editor/EditorFixture.h"

using namespace editortest;
using Tavimo::Characters::Character;
using Tavimo::Characters::CharacterSpawner;
using Tavimo::Characters::InitAssembleCharacter;
using Tavimo::UI::Setup::TopBar;

namespace {

class TopBarTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        female = Template("Female", Sex::female);
        male = Template("Male", Sex::male);
        auto* spawnerObject = platform::GameObject::Create("CharacterSpawner");
        auto* spawner = spawnerObject->AddComponent<CharacterSpawner>();
        spawner->femaleTemplatePrefab = female;
        spawner->maleTemplatePrefab = male;
    }
    // An avatar template with only what the edit needs: the avatar and its own-profile assembler.
    static std::shared_ptr<platform::GameObject> Template(const std::string& name, Sex sex) {
        auto tpl = platform::GameObject::CreateTemplate(name);
        auto* c = tpl->AddComponent<Character>();
        auto* a = tpl->AddComponent<InitAssembleCharacter>();
        a->_Character = c;
        a->MysSex = sex;
        return tpl;
    }
    // The editor: "Top bar" with both pages, their anchors and the save button; started over two frames.
    void StartEditor(int resetChar) {
        platform::Settings::SetInt("RESET_CHAR", resetChar);
        auto* barObject = platform::GameObject::Create("Top bar");
        barObject->SetActive(false);
        featurePage = platform::GameObject::Create("Feature Selection");
        clothesPage = platform::GameObject::Create("Clothes Selection");
        clothesPage->SetActive(false);
        featureAnchor = platform::GameObject::Create("Feature Selection Anchor");
        clothesAnchor = platform::GameObject::Create("Clothes Selection Anchor");
        saveButton = platform::GameObject::Create("Save", &barObject->transform());
        bar = barObject->AddComponent<TopBar>();
        bar->featureSelection = featurePage;
        bar->clothesSelection = clothesPage;
        bar->featureSelectionAnchor = featureAnchor;
        bar->clothesSelectionAnchor = clothesAnchor;
        bar->saveButton = saveButton;
        barObject->SetActive(true);
        Frames(3);
    }
    Character* Avatar() const { return Character::user.get(); }
    InitAssembleCharacter* Assembler() const { return Avatar()->GetComponent<InitAssembleCharacter>(); }
    // The saved profile equal to what the avatar's settings hold now.
    void SaveCurrentProfile() { ASSERT_TRUE(Help::DictionaryToJson(Assembler()->SaveCharacterJson())); }
    std::vector<std::string> EditCalls() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls)
            if (c.name == "_unityFeatureChangeEvent" || c.name == "_unityCallNativeAddPage" ||
                c.name == "_unityCallbacFeatureIsChanged" || c.name == "_setUpComplete" || c.name == "_wantToBack" ||
                c.name == "_toast")
                out.push_back(c.name);
        return out;
    }
    std::string ReadUserJson() const {
        std::ifstream in(UserJson(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::shared_ptr<platform::GameObject> female, male;
    TopBar* bar = nullptr;
    platform::GameObject *featurePage = nullptr, *clothesPage = nullptr, *featureAnchor = nullptr, *clothesAnchor = nullptr,
                         *saveButton = nullptr;
};

TEST_F(TopBarTest, StartCreatesTheUsersAvatarUnderTheFeatureAnchor) {
    StartEditor(0);
    ASSERT_TRUE(Avatar());
    EXPECT_EQ(Avatar()->transform()->parent(), &featureAnchor->transform());
    EXPECT_EQ(bar->currentSelection.get(), featurePage);
    EXPECT_TRUE(Tavimo::Resources::CharacterProfile::isModifying());
    // The saved profile (the defaults here) is in the settings the avatar is built from.
    EXPECT_FALSE(platform::Settings::GetString("femalehaircut").empty());
}

// A changed avatar: Character.json is rewritten before the host hears of it, and the host gets the change
// event, the add-page call, "1" with the profile, the sex code and the back call, in that order.
TEST_F(TopBarTest, OkWithAChangeWritesTheProfileAndTellsTheHostInOrder) {
    StartEditor(0);
    SaveCurrentProfile();
    platform::Settings::SetString("femalehaircut", "http://i/g_hair_a099,http://a/g_hair_a099,g_hair_a099");
    bar->OnOK();
    EXPECT_EQ(EditCalls(), (std::vector<std::string>{"_unityFeatureChangeEvent", "_unityCallNativeAddPage",
                                                     "_unityCallbacFeatureIsChanged", "_setUpComplete", "_wantToBack"}));
    const auto changed = host.CallsOf("_unityCallbacFeatureIsChanged").front().texts;
    EXPECT_EQ(changed[0], "1");
    const auto sent = QFrame::Json::ToStringMap(changed[1]);
    EXPECT_EQ(sent.find("femalehaircut")->second, "g_hair_a099") << "the host gets bundle names only";
    EXPECT_EQ(QFrame::Json::ToStringMap(ReadUserJson()).find("femalehaircut")->second,
              "http://i/g_hair_a099,http://a/g_hair_a099,g_hair_a099");
    EXPECT_EQ(host.CallsOf("_setUpComplete").front().texts[0], "2");
    EXPECT_EQ(platform::Settings::GetInt("RESET_CHAR", -1), 0);
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange", -1), 1);
    Frames(1);
    EXPECT_FALSE(Avatar()) << "the edit ends with the avatar destroyed";
}

// An unchanged avatar writes nothing and tells the host "0" and "".
TEST_F(TopBarTest, OkWithoutAChangeWritesNothing) {
    StartEditor(0);
    SaveCurrentProfile();
    const std::string before = ReadUserJson();
    std::filesystem::last_write_time(UserJson(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = std::filesystem::last_write_time(UserJson());
    bar->OnOK();
    EXPECT_EQ(EditCalls(), (std::vector<std::string>{"_unityCallbacFeatureIsChanged", "_setUpComplete", "_wantToBack"}));
    EXPECT_EQ(host.CallsOf("_unityCallbacFeatureIsChanged").front().texts, (std::vector<std::string>{"0", ""}));
    EXPECT_EQ(ReadUserJson(), before);
    EXPECT_EQ(std::filesystem::last_write_time(UserJson()), stamp);
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange", -1), 0);
}

// A profile that cannot be written is not a saved change: the host hears "0" and "", without the change event
// or the add-page call, the settings keep the edit for the next OK, and nothing lands outside the folder.
TEST_F(TopBarTest, OkWhoseWriteFailsIsNotReportedAsSaved) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"Character.json is a folder", [this] { std::filesystem::create_directories(UserJson()); },
         "Character.json could not be written"},
        {"the host answers no user-info folder", [this] { host.answers["_getCurrentUserInfoFolder"] = ""; },
         "_getCurrentUserInfoFolder"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(UserJson());
        host.answers["_getCurrentUserInfoFolder"] = (root / "user").string();
        StartEditor(0);
        SaveCurrentProfile();
        std::filesystem::remove_all(UserJson());
        const std::string edit = "http://i/g_hair_a099,http://a/g_hair_a099,g_hair_a099";
        platform::Settings::SetString("femalehaircut", edit);
        k.breakIt();
        host.calls.clear();
        log.Clear();
        bar->OnOK();
        EXPECT_EQ(EditCalls(), (std::vector<std::string>{"_unityCallbacFeatureIsChanged", "_setUpComplete", "_wantToBack"}));
        EXPECT_EQ(host.CallsOf("_unityCallbacFeatureIsChanged").front().texts, (std::vector<std::string>{"0", ""}));
        EXPECT_EQ(platform::Settings::GetString("femalehaircut"), edit);
        EXPECT_TRUE(log.Count(platform::LogLevel::Error, k.logged) > 0);
        EXPECT_FALSE(std::filesystem::exists("Character.json")) << "nothing written beside the process";
        Frames(2);
        bar->gameObject()->SetActive(false);
    }
}

// The same entries in another key order count as a change.
TEST_F(TopBarTest, SameProfileInAnotherKeyOrderCountsAsChanged) {
    StartEditor(0);
    Help::Dictionary reversed;
    const auto current = Assembler()->SaveCharacterJson();
    for (auto it = current.end(); it != current.begin();) {
        --it;
        reversed[it->first] = it->second;
    }
    ASSERT_TRUE(Help::DictionaryToJson(reversed));
    bar->OnOK();
    ASSERT_EQ(host.CallsOf("_unityCallbacFeatureIsChanged").size(), 1u);
    EXPECT_EQ(host.CallsOf("_unityCallbacFeatureIsChanged").front().texts[0], "1");
    EXPECT_EQ(ReadUserJson(), Help::ProfileToJson(current));
}

TEST_F(TopBarTest, SetUpCompleteNamesTheSex) {
    Tavimo::Resources::CharacterProfile::instance().sex = Sex::male;
    StartEditor(0);
    bar->OnOK();
    ASSERT_EQ(host.CallsOf("_setUpComplete").size(), 1u);
    EXPECT_EQ(host.CallsOf("_setUpComplete").front().texts[0], "1");
}

// A new avatar: OK on the feature page only moves on to the clothes page; OK there saves.
TEST_F(TopBarTest, NewAvatarOkOnTheFeaturePageGoesToClothes) {
    StartEditor(1);
    bar->OnOK();
    EXPECT_TRUE(EditCalls().empty());
    EXPECT_FALSE(std::filesystem::exists(UserJson()));
    EXPECT_FALSE(featurePage->activeSelf());
    EXPECT_TRUE(clothesPage->activeSelf());
    EXPECT_FALSE(saveButton->activeSelf());
    EXPECT_EQ(bar->currentSelection.get(), clothesPage);
    EXPECT_EQ(Avatar()->transform()->parent(), &clothesAnchor->transform());
    bar->OnOK();
    EXPECT_EQ(host.CallsOf("_unityCallbacFeatureIsChanged").size(), 1u);
    EXPECT_EQ(EditCalls().back(), "_wantToBack");
}

// Back on the clothes page of a new avatar returns to the feature page, the avatar at (0,0,0) scale 1, and
// the scene stays open.
TEST_F(TopBarTest, NewAvatarBackOnTheClothesPageReturnsToTheFeaturePage) {
    StartEditor(1);
    bar->SelectCloth();
    Avatar()->transform()->SetLocalScale({2, 2, 2});
    bar->OnBack();
    EXPECT_TRUE(EditCalls().empty());
    EXPECT_TRUE(featurePage->activeSelf());
    EXPECT_FALSE(clothesPage->activeSelf());
    EXPECT_TRUE(saveButton->activeSelf());
    EXPECT_EQ(bar->currentSelection.get(), featurePage);
    ASSERT_TRUE(Avatar());
    EXPECT_EQ(Avatar()->transform()->parent(), &featureAnchor->transform());
    EXPECT_EQ(Avatar()->transform()->localPosition(), (platform::Vector3{0, 0, 0}));
    EXPECT_EQ(Avatar()->transform()->localScale(), (platform::Vector3{1, 1, 1}));
}

// Back while editing an existing avatar throws the edit away and leaves.
TEST_F(TopBarTest, BackOnAnExistingAvatarCancelsAndLeaves) {
    StartEditor(0);
    bar->OnBack();
    EXPECT_EQ(EditCalls(), (std::vector<std::string>{"_wantToBack"}));
    EXPECT_FALSE(Tavimo::Resources::CharacterProfile::isModifying());
    EXPECT_FALSE(std::filesystem::exists(UserJson()));
}

// An edit ended with OK is kept: a later edit ended with Back goes back to the profile after the first
// edit, not to the one before it; Back without an OK before restores the profile from before the edit.
TEST_F(TopBarTest, BackAfterAnOkEditRestoresTheProfileOfThatEdit) {
    using Tavimo::Resources::CharacterProfile;
    auto haircut = [] {
        const auto* f = CharacterProfile::instance().GetSelectedFeature(AssetType::haircut);
        return f ? f->assetID : std::string("<none>");
    };
    const std::string before = haircut();
    StartEditor(0);
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::haircut, "assets/female/haircut/first");
    bar->OnOK();
    EXPECT_FALSE(CharacterProfile::isModifying());
    EXPECT_FALSE(CharacterProfile::hasSavedCopy()) << "OK ends the modification";
    platform::DestroyImmediate(bar->gameObject());
    Frames(2);

    StartEditor(0);
    ASSERT_TRUE(CharacterProfile::isModifying());
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::haircut, "assets/female/haircut/second");
    bar->OnBack();
    EXPECT_EQ(haircut(), "assets/female/haircut/first");
    platform::DestroyImmediate(bar->gameObject());
    Frames(2);

    StartEditor(0);
    CharacterProfile::instance().UpdateSelectedFeature(AssetType::haircut, "assets/female/haircut/third");
    bar->OnBack();
    EXPECT_EQ(haircut(), "assets/female/haircut/first");
    EXPECT_NE(before, "assets/female/haircut/first");
}

// OK without an avatar under either anchor does nothing.
TEST_F(TopBarTest, OkWithoutAnAvatarDoesNothing) {
    StartEditor(0);
    platform::DestroyImmediate(Avatar()->gameObject());
    bar->OnOK();
    EXPECT_TRUE(EditCalls().empty());
}

// Retry: offline only a toast; online the registered feature grid asks again.
TEST_F(TopBarTest, RetryToastsOfflineAndRequestsOnline) {
    StartEditor(0);
    Page p = MakePage(AssetType::haircut, false);
    bar->RegisterGrid(p.grid, ServerListGrid::Kind::featureItems);
    platform::App::SetInternetReachability(platform::NetworkReachability::NotReachable);
    bar->ClickRetry();
    EXPECT_EQ(host.CallsOf("_toast").size(), 1u);
    EXPECT_EQ(host.CallsOf("_toast").front().texts[0], "Network disconnected.Check your network.");
    EXPECT_EQ(ListRequests(), 0);
    platform::App::SetInternetReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    bar->ClickRetry();
    EXPECT_EQ(ListRequests(), 1);
}

}  // namespace

#include "frame/Home.h"

namespace {

// Back on the feature page of a new avatar throws the edit away, opens "Sex Selection" and still tells the
// host to go back.
TEST_F(TopBarTest, NewAvatarBackOnTheFeaturePageOpensSexSelection) {
    auto* homeObject = platform::GameObject::Create("Home");
    auto* home = homeObject->AddComponent<Home>();
    home->currentScene = "Character Setup";
    StartEditor(1);
    bar->OnBack();
    EXPECT_EQ(home->currentScene, "Sex Selection");
    EXPECT_TRUE(home->IsLoading());
    EXPECT_EQ(EditCalls(), (std::vector<std::string>{"_wantToBack"}));
    EXPECT_FALSE(Tavimo::Resources::CharacterProfile::isModifying());
    EXPECT_FALSE(std::filesystem::exists(UserJson()));
}

// "Select Clothes" from the host opens the editor on the clothes page.
TEST_F(TopBarTest, SelectClothesParameterOpensTheClothesPage) {
    auto* home = platform::GameObject::Create("Home")->AddComponent<Home>();
    home->loadParam = "Select Clothes";
    StartEditor(0);
    EXPECT_EQ(bar->currentSelection.get(), clothesPage);
    EXPECT_TRUE(clothesPage->activeSelf());
    EXPECT_FALSE(featurePage->activeSelf());
    EXPECT_EQ(Avatar()->transform()->parent(), &clothesAnchor->transform());
    bar->OnOK();  // an existing avatar saves from either page
    EXPECT_EQ(EditCalls().back(), "_wantToBack");
}

}  // namespace

#include "editor/ThumbnailToggle.h"

namespace {

// The statistics text: the suit first, then the profile's parts in order without clothes and empty choices,
// each as the file-name part without its time stamp.
TEST_F(TopBarTest, StatisticsNameTheSuitThenTheParts) {
    auto& profile = Tavimo::Resources::CharacterProfile::instance();
    profile.sex = Sex::female;
    profile.selectedFeatures = {{AssetType::top, "packs/g_top_a001"},
                                {AssetType::haircut, "packs/g_hair_a082_20240101123045"},
                                {AssetType::eyebrow, ""},
                                {AssetType::shoe, "packs/g_shoe_a001"},
                                {AssetType::mouth, "g_mouth_a003"}};
    ClothesSuitToggle::selectedSuit = "suits/g_suit_a003";
    auto* b = platform::GameObject::Create("Top bar")->AddComponent<TopBar>();
    EXPECT_EQ(b->GetCharacterStatisticsJSON(),
              R"({"sex":"female","features":[{"key":"suit","value":"g_suit_a003"},{"key":"haircut","value":"g_hair_a082"},)"
              R"({"key":"mouth","value":"g_mouth_a003"}]})");
    ClothesSuitToggle::selectedSuit.clear();
    Tavimo::Resources::CharacterProfile::Reset();
}

}  // namespace

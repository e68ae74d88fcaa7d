// The sex selection scene against the real desktop host: the back button on a first run, a choice made
// while a scene load runs, and Back; and the colour grids of the editor scene as its data wires them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/EngineFixture.h"
#include "avatar/CharacterProfile.h"
#include "editor/ColorGrids.h"
#include "editor/FeatureItemInit.h"
#include "frame/MixedLayoutGroup.h"
#include "editor/SexSelection.h"
#include "frame/Home.h"
#include "boot/SystemBoot.h"
#include "platform/Object.h"
#include "platform/Settings.h"
#include "platform/ui/Selectable.h"
#include "support/HostPlugin.h"

using namespace platform;
using Tavimo::UI::Setup::SexSelection;

namespace {

class SexSelectionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        host = std::make_unique<HostPlugin>();
        ASSERT_TRUE(host->Configure({{"root", (dir_ / "host").string()}}));
        Settings::DeleteAll();
        Tavimo::Resources::CharacterProfile::Reset();
        ASSERT_TRUE(SystemBoot::Start());
        home = Home::instance();
        ASSERT_NE(home, nullptr);
        Engine::StepFrames(20);
    }
    void TearDown() override {
        Tavimo::Resources::CharacterProfile::Reset();
        host.reset();
        EngineTest::TearDown();
    }
    std::filesystem::path ProfileFile() const { return dir_ / "host" / "userinfo" / "Character.json"; }
    SexSelection* LoadSexSelection() {
        home->LoadScene(Home::SCENE_SEX_SEL);
        Engine::StepFrames(5);
        GameObject* g = GameObject::Find("SexSelection");
        return g ? g->GetComponent<SexSelection>() : nullptr;
    }
    std::unique_ptr<HostPlugin> host;
    Home* home = nullptr;
};

// Without Character.json the back button is hidden until the host sends showBackBtn; with one it shows.
TEST_F(SexSelectionTest, BackButtonHiddenOnAFirstRunUntilTheHostShowsIt) {
    for (bool hasProfile : {false, true}) {
        SCOPED_TRACE(hasProfile ? "profile exists" : "first run");
        std::filesystem::create_directories(ProfileFile().parent_path());
        if (hasProfile) std::ofstream(ProfileFile()) << "{}";
        else std::filesystem::remove(ProfileFile());
        SexSelection* s = LoadSexSelection();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->backButton);
        EXPECT_EQ(s->backButton->activeSelf(), hasProfile);
        Engine::SendHostMessage("SexSelection", "showBackBtn", "");
        Engine::StepFrames(1);
        EXPECT_TRUE(s->backButton->activeSelf());
        home->LoadScene(Home::SCENE_HOME);
        Engine::StepFrames(5);
    }
}

// A choice while a scene load is still running waits for it: "Sex Selection" finishes loading, and only then
// is "Character Setup" asked for. The choice marks a new avatar of that sex.
TEST_F(SexSelectionTest, ChoiceDuringASceneLoadOpensTheEditorAfterIt) {
    struct Case {
        const char* method;
        Tavimo::Resources::Sex sex;
    };
    for (Case k : {Case{"OnClickMale", Tavimo::Resources::Sex::male}, Case{"OnClickFemale", Tavimo::Resources::Sex::female}}) {
        SCOPED_TRACE(k.method);
        Settings::DeleteAll();
        auto* holder = GameObject::Create("Chooser");
        DontDestroyOnLoad(holder);
        auto* chooser = holder->AddComponent<SexSelection>();
        host->calls.clear();
        home->LoadScene(Home::SCENE_SEX_SEL);
        ASSERT_TRUE(home->isLoading);
        Engine::SendHostMessage("Chooser", k.method, "");
        Engine::StepFrames(1);
        EXPECT_EQ(Settings::GetInt("RESET_CHAR"), 1);
        EXPECT_EQ(Settings::GetString("is_From_Sex"), "1");
        EXPECT_EQ(Tavimo::Resources::CharacterProfile::instance().sex, k.sex);
        Engine::StepFrames(30);
        EXPECT_EQ(home->currentScene, Home::SCENE_CHAR_SETUP);
        const int sexLoaded = host->FrameOf("host: _loadSceneComplete(\"Sex Selection\")");
        const int editorLoaded = host->FrameOf("host: _loadSceneComplete(\"Character Setup\")");
        ASSERT_GE(sexLoaded, 0) << "the running load was not cut short";
        EXPECT_GT(editorLoaded, sexLoaded);
        (void)chooser;
        DestroyImmediate(holder);
        home->LoadScene(Home::SCENE_HOME);
        Engine::StepFrames(5);
    }
}

// Back clears the new-avatar flag and tells the host.
TEST_F(SexSelectionTest, BackClearsTheNewAvatarFlagThenTellsTheHost) {
    Settings::SetInt("RESET_CHAR", 1);
    SexSelection* s = LoadSexSelection();
    ASSERT_NE(s, nullptr);
    host->calls.clear();
    s->BackToNative();
    EXPECT_EQ(Settings::GetInt("RESET_CHAR", -1), 0);
    EXPECT_EQ(host->Count("host: _wantToBack()"), 1);
}

// Every feature page's colour panel carries a palette as its second child, where the grid looks for it; the
// head page's skin tab drives a skin grid with its flow layout, retry and blocker.
TEST_F(SexSelectionTest, EditorSceneWiresThePalettesAndTheSkinGrid) {
    home->LoadScene(Home::SCENE_CHAR_SETUP);
    Engine::StepFrames(5);
    ASSERT_EQ(host->Count("host: _loadSceneComplete(\"Character Setup\")"), 1);
    auto grids = FindObjectsOfType<FeatureItemInit>(true);
    ASSERT_EQ(grids.size(), 13u);
    for (FeatureItemInit* g : grids) {
        SCOPED_TRACE(g->typeName());
        ASSERT_TRUE(g->colorSelectionPanelObj);
        ASSERT_GE(g->colorSelectionPanelObj->transform().childCount(), 2);
        auto* palette = g->colorSelectionPanelObj->transform().GetChild(1)->gameObject()->GetComponent<FeatureItemColorGrid>();
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->colorTogglePrefab);
        EXPECT_NE(palette->colorTogglePrefab->GetComponent<FeatureItemColorToggle>(), nullptr);
        EXPECT_TRUE(palette->background);
    }
    auto* tab = FindObjectOfType<SkinColorToggle>(true);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->grid);
    SkinColorItemGrid* skin = tab->grid.get();
    auto* layout = skin->GetComponent<Tavimo::UI::MixedLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(skin->colorTogglePrefab);
    EXPECT_NE(skin->colorTogglePrefab->GetComponent<SkinColorItemToggle>(), nullptr);
    EXPECT_TRUE(skin->TapTORetryBtObj && skin->ReqestLoadingGameObject && skin->downloadingWindowBlocker && skin->colorSelectionPanelObj);
    EXPECT_FALSE(skin->gameObject()->activeSelf()) << "hidden until its tab is on";
    GameObject* tabObject = tab->gameObject();
    tabObject->transform().parent()->gameObject()->SetActive(true);  // the head page
    Engine::StepFrames(1);
    tabObject->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_TRUE(skin->gameObject()->activeInHierarchy());
    EXPECT_FLOAT_EQ(layout->gridWidth, 750) << "the canvas's reference width, once the grid is made";
}

}  // namespace

// The one-avatar AR scenes as shipped: their interface root is wired to its tip, controls, grid, clips and
// cell template, fills its grid from the manifest, and answers the host and its own buttons by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ar/ArUi.h"
#include "ar/CharacterController.h"
#include "ar/DoubleScenarioPlayer.h"
#include "ar/ScenarioPlayer.h"
#include "assets/ResourceManager.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/ManifestAssets.h"
#include "media/MediaBoot.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Ui.h"
#include "tests/ar/ArSceneFixture.h"

namespace {

using namespace platform;
using Tavimo::UI::AR::ScenarioGrid;
using Tavimo::UI::AR::ScenarioToggle;
using Tavimo::UI::AR::UIRoot;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

// Runs shipped scene files against a fixed manifest. The two static hooks of ManifestAssets are
// replaced, so the number of grid cells depends on the ids given here and not on real content.
class ArUiSceneTest : public arscene::ArSceneTest {
protected:
    // The base class goes first because it prepares the host and the AR types that the rest builds
    // on. The hooks are assigned after Reset, so they are the ones in force when a test loads its
    // scene.
    void SetUp() override {
        ArSceneTest::SetUp();
        MediaBoot::Register();
        ManifestAssets::Reset();
        // Two ids for "scenario" and none for any other type. The single-avatar test counts on
        // exactly these two when it checks createdGameObjects.
        ManifestAssets::getThumbnailIDs = [](const std::string& type) {
            if (type != "scenario") return std::vector<std::string>{};
            return std::vector<std::string>{"thumbnails/assets/female/scenario/wave", "thumbnails/assets/female/scenario/jump"};
        };
        // The task is handed back already finished, with success and asset set, so a cell has its
        // thumbnail without waiting for a load. The id is copied into the meta data to tie the
        // task to its request.
        ManifestAssets::loadThumbnail = [](const std::string& id) {
            auto t = std::make_shared<LoadTask>();
            t->meta.ID = id;
            t->success = true;
            t->asset = std::make_shared<Texture2D>(2, 2);
            return t;
        };
    }
    // The hooks and selectedToggle are static and would outlast the test. Both are cleared before
    // the base class takes the scene down, so the next test does not start with this one's
    // selection.
    void TearDown() override {
        ManifestAssets::Reset();
        Tavimo::UI::ThumbnailToggle::selectedToggle = nullptr;
        ArSceneTest::TearDown();
    }
};

TEST_F(ArUiSceneTest, SingleScenesCarryAWiredInterface) {
    // The three scenes share one test body, so each pass has to clean up after itself. A failed
    // ASSERT leaves the whole function and skips the remaining scenes, while a failed EXPECT lets
    // the pass go on.
    for (const char* scene : {Home::SCENE_AR_SINGLE_ARKIT, Home::SCENE_AR_SINGLE, Home::SCENE_TEST_AR_SINGLE}) {
        SCOPED_TRACE(scene);
        // Makes the error counts below speak for this scene alone.
        log.Clear();
        SceneManager::RegisterScene(scene, (std::filesystem::path(TAVIMO_DATA_DIR) / "scenes" / (std::string(scene) + ".json")).string());
        GameObject* homeObject = GameObject::Create("Home");
        // The object stays inactive until permanent and currentScene are set, so Home first
        // becomes active with both in place.
        homeObject->SetActive(false);
        Home* home = homeObject->AddComponent<Home>();
        home->permanent = true;  // kept over the load, as the app's is
        home->currentScene = scene;
        homeObject->SetActive(true);
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        Engine::StepFrames(3);
        GameObject* rootObject = GameObject::Find("UIRoot");
        ASSERT_TRUE(rootObject);
        UIRoot* ui = rootObject->GetComponent<UIRoot>();
        ASSERT_TRUE(ui);
        for (const char* text : {"Flash light is missing!", "ScenarioGrid is missing!", "Tip is missing!", "Record hide ui root is missing!",
                                 "Sound toggle background is missing!", "Animation is missing!", "Show clip is missing!",
                                 "Hide clip is missing!", "Hide immediate clip is missing!", "Toggle prefab"})
            EXPECT_EQ(log.Count(LogLevel::Error, text), 0) << text;
        // The scene's own objects are still there.
        for (const char* name : {"ARCameraRig", "ARCharacter", "ScenarioPlayer", "Canvas"}) EXPECT_TRUE(GameObject::Find(name)) << name;
        // The starting state that later steps build on: SetVisible is seen to work because
        // recordHideUIRoot is active here and inactive afterwards.
        EXPECT_FALSE(ui->tip->activeSelf());
        EXPECT_TRUE(ui->recordHideUIRoot->activeSelf());
        ScenarioGrid* grid = ui->grid.get();
        ASSERT_TRUE(grid && grid->mAnimation && grid->showPanel);
        // One cell for each id of the stubbed manifest. It is an ASSERT because the next line
        // indexes the first cell.
        ASSERT_EQ(grid->createdGameObjects.size(), 2u);
        EXPECT_TRUE(grid->createdGameObjects[0]->GetComponent<ScenarioToggle>());

        // The show button opens the grid (its clip playing), the grid's own button closes it.
        auto* controller = Tavimo::AR::CharacterController::instance();
        ASSERT_TRUE(controller);
        // Opening the grid changes three things together: the controller's input is blocked, the
        // show clip plays and the show button disappears. Closing it must release the input again.
        grid->showPanel->Press();
        EXPECT_TRUE(controller->blockInput);
        EXPECT_TRUE(grid->mAnimation->IsPlaying(grid->mShowClip->name));
        EXPECT_FALSE(grid->showPanel->gameObject()->activeSelf());
        Engine::StepFrames(12);
        GameObject* hide = GameObject::Find("HideButton");
        ASSERT_TRUE(hide);
        hide->GetComponent<ui::Button>()->Press();
        EXPECT_FALSE(controller->blockInput);
        EXPECT_TRUE(grid->mAnimation->IsPlaying(grid->mHideClip->name));

        // The music toggle mutes; the host's messages and the back key reach the root by name.
        auto* music = GameObject::Find("MusicToggle")->GetComponent<ui::Toggle>();
        // The toggle works in the inverse sense: switched on it means muted, and its background is
        // disabled.
        music->SetIsOn(true);
        EXPECT_TRUE(ui->mMute);
        EXPECT_FALSE(ui->musicToggleBackground->enabled());
        EXPECT_TRUE(Engine::DeliverHostMessage("UIRoot", "SetVisible", "false"));
        EXPECT_FALSE(ui->recordHideUIRoot->activeSelf());
        // Drops the host calls made so far, so the single _wantToBack counted below can only come
        // from OnBack.
        host.calls.clear();
        EXPECT_TRUE(Engine::DeliverHostMessage("UIRoot", "OnBack", ""));
        EXPECT_EQ(host.CallsOf("_wantToBack").size(), 1u);
        Engine::Step();
        // Home was kept over the scene load, so it has to be removed by hand. The step after
        // Destroy lets the removal take effect before the next pass creates its own Home.
        home->permanent = false;
        Destroy(home->gameObject());
        Engine::Step();
    }
}

}  // namespace

namespace {

// The two-avatar scenes as shipped: the interface with the two-avatar grid, the double scenario player wired to
// the AR root and the built-in templates, the ground plane; a friend's play puts the pair on the AR root and
// the interface's music message reaches the pair's music.
TEST_F(ArUiSceneTest, TwoAvatarScenesCarryThePairPlayerAndTheirGrid) {
    namespace fs = std::filesystem;
    const fs::path data = TAVIMO_DATA_DIR;
    // The user is female and the friend male, so the pair is mixed. The user's side shows up again
    // in the expected object name, which starts with "l_female_".
    const auto profile = Help::JsonToDictionaryWithPath((data / "content" / "profiles" / "female.json").string());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // player reads it.
    std::ofstream(UserJson()) << Help::ProfileToJson(profile);
    const std::string friendFile = (root / "user" / "friend.json").string();
    std::ofstream(friendFile) << Help::ProfileToJson(Help::JsonToDictionaryWithPath((data / "content" / "profiles" / "male.json").string()));
    host.answers["_getCurrentDoubleLensBundlePath"] = (data / "content" / "lens" / Tavimo::AR::DoubleScenarioPlayer::SAMPLE_LENS).string();
    // Replaces the fixture's hook with one that answers only "multiscenario", with a single id. A
    // grid that asked for "scenario" would stay empty, so the one cell expected below also shows
    // which type was requested.
    ManifestAssets::getThumbnailIDs = [](const std::string& type) {
        return type == "multiscenario" ? std::vector<std::string>{"thumbnails/assets/female/multiscenario/hug"} : std::vector<std::string>{};
    };
    // The music message switches the pair's music in the two scenes it names; the test scene's goes to the
    // single player.
    struct Case {
        const char* scene;
        // Whether the interface's music message goes to the pair's AudioSource (true) or to the
        // single ScenarioPlayer (false).
        bool pairMusic;
    } cases[] = {{Home::SCENE_AR_MULTI_ARKIT, true}, {Home::SCENE_AR_MULTI, true}, {Home::SCENE_TEST_AR_MULTI, false}};
    for (const Case& c : cases) {
        const char* scene = c.scene;
        SCOPED_TRACE(scene);
        log.Clear();
        // Needed in each pass, since a _unityReloadData call left over from an earlier scene would
        // end the wait below at once and fail the check after it.
        host.calls.clear();
        SceneManager::RegisterScene(scene, (data / "scenes" / (std::string(scene) + ".json")).string());
        GameObject* homeObject = GameObject::Create("Home");
        homeObject->SetActive(false);
        Home* home = homeObject->AddComponent<Home>();
        home->permanent = true;
        home->currentScene = scene;
        homeObject->SetActive(true);
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        // Created only when there is none yet, so a manager that is still alive from an earlier
        // pass is used again.
        if (!QFrame::ResourceManager::instance()) GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
        Engine::StepFrames(3);
        for (const char* text : {"is missing!", "Toggle prefab", "will be destroyed"}) EXPECT_EQ(log.Count(LogLevel::Error, text), 0) << text;
        UIRoot* ui = GameObject::Find("UIRoot") ? GameObject::Find("UIRoot")->GetComponent<UIRoot>() : nullptr;
        ASSERT_TRUE(ui && ui->grid);
        // The root holds its grid through a base type; the cast proves that this scene carries the
        // two-avatar kind.
        EXPECT_TRUE(dynamic_cast<Tavimo::UI::AR::MultiScenarioGrid*>(ui->grid.get()));
        EXPECT_EQ(ui->grid->createdGameObjects.size(), 1u) << "cells of the two-avatar scenarios";
        GameObject* ground = GameObject::Find("Hit Plane");
        ASSERT_TRUE(ground);
        EXPECT_TRUE(ground->GetComponent<BoxCollider>());

        // The same constant serves to find the object and to address the host message, so a
        // renamed object in the scene file fails here first.
        GameObject* playerObject = GameObject::Find(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT);
        ASSERT_TRUE(playerObject);
        auto* player = playerObject->GetComponent<Tavimo::AR::DoubleScenarioPlayer>();
        ASSERT_TRUE(player);
        GameObject* arRoot = GameObject::Find("ARCharacter");
        ASSERT_TRUE(arRoot);
        EXPECT_EQ(player->arRootObj.get(), arRoot);
        EXPECT_TRUE(player->doubleCharacterPre && player->L_femaleArRs && player->L_maleArRs && player->R_femaleArRs && player->R_maleArRs);
        EXPECT_EQ(Tavimo::AR::CharacterController::instance(), arRoot->GetComponent<Tavimo::AR::CharacterController>());

        // The message carries the path of the friend's file, not its contents.
        EXPECT_TRUE(Engine::DeliverHostMessage(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT, "DoubleARPlay", friendFile));
        // Ends on either outcome, the pair being there or the host being asked to reload, so a
        // failed play does not use up all 120 frames. The next two checks tell the outcomes apart.
        ASSERT_TRUE(Engine::StepUntil([&] { return bool(player->selfGo) || !host.CallsOf("_unityReloadData").empty(); }, 120));
        EXPECT_TRUE(host.CallsOf("_unityReloadData").empty());
        ASSERT_TRUE(player->selfGo);
        EXPECT_EQ(player->selfGo->transform().parent(), &arRoot->transform());
        EXPECT_EQ(player->selfGo->name(), "l_female_" + Tavimo::AR::DoubleScenarioPlayer::SAMPLE_LENS);
        auto* music = player->selfGo->GetComponent<AudioSource>();
        ASSERT_TRUE(music);
        EXPECT_TRUE(Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "0"));
        // For a scene with pairMusic the message "0" disables the pair's source and leaves the
        // single player's volume at 1. For the test scene it is the reverse: the source stays
        // enabled and the volume drops to 0.
        EXPECT_EQ(music->enabled(), !c.pairMusic);
        auto* single = Tavimo::AR::ScenarioPlayer::instance();
        ASSERT_TRUE(single);
        EXPECT_EQ(single->volume(), c.pairMusic ? 1.0f : 0.0f);
        EXPECT_TRUE(Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "1"));
        // Holds in both cases: the source is switched on again where "0" had disabled it, and was
        // never off in the test scene.
        EXPECT_TRUE(music->enabled());

        home->permanent = false;
        Destroy(home->gameObject());
        Engine::Step();
    }
}

}  // namespace

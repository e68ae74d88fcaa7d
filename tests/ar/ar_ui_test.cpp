// The AR scenes' user interface: the tracking-lost tip, the host's visibility, recording and music messages,
// the flashlight and back controls, the scenario grid's open and closed states, and the cells' throttled
// plays through the single scenario player. The grid's cells come from a scripted manifest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ar/ArBoot.h"
#include "ar/ArUi.h"
#include "ar/CharacterController.h"
#include "ar/ScenarioPlayer.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "avatar/FeatureUpdater.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "frame/ManifestAssets.h"
#include "media/MediaBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Ui.h"
#include "tests/ar/ArFixture.h"
#include "tests/support/HelpFixture.h"

namespace {

using namespace platform;
using Tavimo::AR::ScenarioPlayer;
using Tavimo::Characters::Character;
using Tavimo::Characters::ManifestLoads;
using Tavimo::Characters::ManifestLoadTask;
using Tavimo::UI::ThumbnailToggle;
using Tavimo::UI::AR::DoubleScenarioAudio;
using Tavimo::UI::AR::ScenarioGrid;
using Tavimo::UI::AR::ScenarioToggle;
using Tavimo::UI::AR::UIRoot;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

constexpr double kFrame = 0.01;

std::shared_ptr<AnimationClip> Clip(const std::string& name) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 0.3f;
    c->wrapMode = WrapMode::ClampForever;
    return c;
}

class ArUiTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        EngineConfig config;
        config.fixedDeltaTime = kFrame;
        config.settingsFile = (root / "data" / "settings.db").string();
        Engine::Boot(config);
        Settings::DeleteAll();
        App::SetPlatform(RuntimePlatform::LinuxPlayer);
        AvatarBoot::Register();
        MediaBoot::Register();
        ArBoot::Register();
        const std::string empty = (root / "empty_scene.json").string();
        std::ofstream(empty) << R"({"objects": []})";
        for (const char* name : {Home::SCENE_TEST_AR_SINGLE, Home::SCENE_AR_SINGLE, Home::SCENE_AR_SINGLE_ARKIT, Home::SCENE_AR_MULTI,
                                 Home::SCENE_AR_MULTI_ARKIT})
            SceneManager::RegisterScene(name, empty);
        ManifestAssets::Reset();
        ManifestAssets::getThumbnailIDs = [this](const std::string& type) {
            thumbnailTypes.push_back(type);
            return thumbnails;
        };
        ManifestAssets::loadThumbnail = [](const std::string& id) {
            auto t = std::make_shared<LoadTask>();
            t->meta.ID = id;
            t->success = true;
            t->asset = std::make_shared<Texture2D>(2, 2);
            return t;
        };
        ManifestLoads::loadAsset = [this](const std::string& id) -> std::shared_ptr<ManifestLoadTask> {
            plays.emplace_back(id, Time::time());
            return nullptr;
        };
        ThumbnailToggle::selectedToggle = nullptr;
        ScenarioToggle::lastPlayTime = 0;
    }
    void TearDown() override {
        Engine::Shutdown();
        ManifestAssets::Reset();
        ManifestLoads::loadAsset = nullptr;
        DoubleScenarioAudio::scenarioObjects = nullptr;
        ThumbnailToggle::selectedToggle = nullptr;
        ScenarioToggle::lastPlayTime = 0;
        Tavimo::UI::IconContainer<ScenarioToggle>::quitting = false;
        HelpFixture::TearDown();
    }

    // The scene `scene` with Home, an adapter, the avatar controller, a ready user avatar (unless `withUser`
    // is false), the single scenario player and the interface with its grid.
    void Build(const std::string& scene, bool withUser = true, bool withAdapter = true) {
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        adapter = nullptr;
        home = GameObject::Create("Home")->AddComponent<Home>();
        home->currentScene = scene;
        if (withAdapter) adapter = GameObject::Create("Adapter")->AddComponent<artest::RecordingAdapter>();
        controller = GameObject::Create("ARCharacter")->AddComponent<Tavimo::AR::CharacterController>();
        if (withUser) {
            GameObject* u = GameObject::Create("User");
            Character::user = u->AddComponent<Character>();
        }
        GameObject* p = GameObject::Create("ScenarioPlayer");
        p->SetActive(false);
        player = p->AddComponent<ScenarioPlayer>();
        p->SetActive(true);

        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        GameObject* g = GameObject::Create("UIRoot", &canvas->transform());
        g->SetActive(false);
        tip = GameObject::Create("Tip", &g->transform());
        tip->SetActive(false);
        recordHide = GameObject::Create("RecordHide", &g->transform());
        musicBackground = GameObject::Create("MusicBackground", &recordHide->transform())->AddComponent<ui::Image>();
        flash = GameObject::Create("FlashLight", &recordHide->transform())->AddComponent<ui::Toggle>();
        showPanel = GameObject::Create("ShowPanel", &recordHide->transform())->AddComponent<ui::Button>();
        GameObject* panel = GameObject::Create("GridPanel", &recordHide->transform());
        animation = panel->AddComponent<Animation>();
        GameObject* gridObject = GameObject::Create("Grid", &panel->transform());
        gridObject->AddComponent<ui::RectTransform>();
        group = gridObject->AddComponent<ui::ToggleGroup>();
        group->allowSwitchOff = true;
        cellTemplate = SceneData::BuildTemplate(Json::parse(R"({"objects": [{"name": "ScenarioCell", "id": 1, "components": [
                {"type": "RectTransform"}, {"type": "Toggle", "fields": {"isOn": false}},
                {"type": "Tavimo.UI.AR.ScenarioToggle"}]}]})"),
                                                "scenario cell");
        gridObject->SetActive(false);
        grid = gridObject->AddComponent<ScenarioGrid>();
        grid->togglePrefab = cellTemplate;
        grid->showPanel = showPanel;
        grid->mShowClip = Clip("GridShow");
        grid->mHideClip = Clip("GridHide");
        grid->mHideImmediateClip = Clip("GridHideImmediate");
        gridObject->SetActive(true);
        ui = g->AddComponent<UIRoot>();
        ui->tip = tip;
        ui->recordHideUIRoot = recordHide;
        ui->musicToggleBackground = musicBackground;
        ui->flashLight = flash;
        ui->grid = grid;
        g->SetActive(true);
        Engine::StepFrames(3);  // starts, the grid's cells, the avatar's assembly
    }
    ScenarioToggle* Cell(size_t i) const {
        return i < grid->createdGameObjects.size() && grid->createdGameObjects[i] ? grid->createdGameObjects[i]->GetComponent<ScenarioToggle>() : nullptr;
    }
    void StepUntil(double t) {
        while (Time::time() < t - kFrame / 2) Engine::Step();
    }

    std::vector<std::string> thumbnails{"thumbnails/assets/female/scenario/wave", "thumbnails/assets/female/scenario/jump",
                                        "thumbnails/assets/female/scenario/spin"};
    std::vector<std::string> thumbnailTypes;
    std::vector<std::pair<std::string, double>> plays;  // asset ID, engine time
    Home* home = nullptr;
    artest::RecordingAdapter* adapter = nullptr;
    Tavimo::AR::CharacterController* controller = nullptr;
    ScenarioPlayer* player = nullptr;
    UIRoot* ui = nullptr;
    GameObject* tip = nullptr;
    GameObject* recordHide = nullptr;
    ui::Image* musicBackground = nullptr;
    ui::Toggle* flash = nullptr;
    ui::Button* showPanel = nullptr;
    Animation* animation = nullptr;
    ui::ToggleGroup* group = nullptr;
    ScenarioGrid* grid = nullptr;
    std::shared_ptr<GameObject> cellTemplate;
};

// Tracking lost for a while and found again: when (measured from the loss) the tip first shows, and whether
// it is shown at the end. The tip never shows in "AR ARKit Single", nor in a scene without a tracking back end
// (where the avatar stays shown).
TEST_F(ArUiTest, TrackingLostTip) {
    struct Case {
        const char* scene;
        double lostFor;
        bool adapterPresent;
        double shownAt;  // < 0: never
        bool shownAtEnd;
    };
    const Case cases[] = {
        {Home::SCENE_TEST_AR_SINGLE, 0.9, true, -1, false},
        {Home::SCENE_TEST_AR_SINGLE, 2.5, true, 1.0, false},  // hidden again once tracking is back
        {Home::SCENE_AR_SINGLE, 1.5, true, 1.0, false},
        {Home::SCENE_AR_SINGLE_ARKIT, 2.5, true, -1, false},
        {Home::SCENE_TEST_AR_SINGLE, 1.5, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " lost " + std::to_string(c.lostFor) + (c.adapterPresent ? "" : " no adapter"));
        double lostAt = Time::time();
        Build(c.scene, true, c.adapterPresent);
        if (adapter) {
            StepUntil(Time::time() + 0.2);
            EXPECT_FALSE(tip->activeSelf());
            adapter->tracking = false;
            lostAt = Time::time();
        }
        double firstShown = -1;
        bool shownAfterFirst = true;
        while (Time::time() < lostAt + c.lostFor - kFrame / 2) {
            Engine::Step();
            if (tip->activeSelf() && firstShown < 0) firstShown = Time::time() - lostAt;
            if (firstShown >= 0 && !tip->activeSelf()) shownAfterFirst = false;
        }
        if (c.shownAt < 0) {
            EXPECT_LT(firstShown, 0);
        } else {
            EXPECT_NEAR(firstShown, c.shownAt, 1.5 * kFrame);
            EXPECT_TRUE(shownAfterFirst) << "the tip stays while tracking is lost";
        }
        if (adapter) adapter->tracking = true;
        Engine::StepFrames(2);
        EXPECT_EQ(tip->activeSelf(), c.shownAtEnd);
        Engine::Shutdown();
        SetUp();
    }
}

// SetVisible takes the engine's flags only; showing also snaps the grid shut.
TEST_F(ArUiTest, SetVisibleTexts) {
    struct Case {
        const char* text;
        bool parsed;
        bool visible;
    };
    const Case cases[] = {{"True", true, true}, {"true", true, true}, {"TRUE", true, true}, {" false ", true, false},
                          {"False", true, false}, {"yes", false, false}, {"1", false, false}, {"", false, false}};
    Build(Home::SCENE_TEST_AR_SINGLE);
    for (const Case& c : cases) {
        for (bool before : {true, false}) {
            SCOPED_TRACE(std::string("'") + c.text + "' from " + (before ? "shown" : "hidden"));
            recordHide->SetActive(before);
            grid->Show();
            log.Clear();
            Engine::DeliverHostMessage("UIRoot", "SetVisible", c.text);
            EXPECT_EQ(log.Count(std::string("SetVisible() invoked, visible : ") + c.text), 1);
            EXPECT_EQ(log.Count(LogLevel::Error, "visible is not bool"), c.parsed ? 0 : 1);
            EXPECT_EQ(recordHide->activeSelf(), c.parsed ? c.visible : before);
            const bool snapped = c.parsed && c.visible;
            EXPECT_EQ(showPanel->gameObject()->activeSelf(), snapped);
            EXPECT_EQ(animation->IsPlaying("GridHideImmediate"), snapped);
            EXPECT_EQ(controller->blockInput, !snapped);
        }
    }
}

// Recording hides the controls and switches the light off; its end shows them with the grid shut, without
// telling the host about its record button.
TEST_F(ArUiTest, RecordingHidesControlsAndTurnsTheLightOff) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    flash->SetIsOn(false);  // light on
    grid->Show();
    Engine::DeliverHostMessage("UIRoot", "OnStartPlaying", "");
    EXPECT_TRUE(log.Contains("OnStartPlaying invoked"));
    EXPECT_FALSE(recordHide->activeSelf());
    EXPECT_TRUE(flash->isOn) << "the light goes off";
    host.calls.clear();
    Engine::DeliverHostMessage("UIRoot", "OnStopPlaying", "");
    EXPECT_TRUE(log.Contains("OnStopPlaying invoked"));
    EXPECT_TRUE(recordHide->activeSelf());
    EXPECT_TRUE(showPanel->gameObject()->activeSelf());
    EXPECT_FALSE(controller->blockInput);
    EXPECT_TRUE(host.CallsOf("_showRecordBtn").empty());
    // Regaining focus also puts the light out.
    flash->SetIsOn(false);
    ui->OnApplicationFocus(false);
    EXPECT_FALSE(flash->isOn);
    ui->OnApplicationFocus(true);
    EXPECT_TRUE(flash->isOn);
}

// The music message in the one-avatar scenes: only "0" silences the player.
TEST_F(ArUiTest, MusicValueSetInOneAvatarScenes) {
    struct Case {
        const char* text;
        float volume;
    };
    const Case cases[] = {{"0", 0}, {"1", 1}, {"", 1}, {"off", 1}, {"00", 1}};
    for (const char* scene : {Home::SCENE_TEST_AR_SINGLE, Home::SCENE_AR_SINGLE}) {
        Build(scene);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene) + " '" + c.text + "'");
            player->SetVolume(0.5f);
            Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", c.text);
            EXPECT_FLOAT_EQ(player->volume(), c.volume);
            EXPECT_EQ(ui->mMute, c.volume == 1);
            EXPECT_TRUE(log.Contains(std::string("OnMusicValueSet ") + c.text));
        }
        Engine::Shutdown();
        SetUp();
    }
}

// In the two-avatar scenes the music message switches both scenario objects' audio sources and leaves the
// single player alone; without the pair's objects it changes nothing.
TEST_F(ArUiTest, MusicValueSetInTwoAvatarScenes) {
    for (const char* scene : {Home::SCENE_AR_MULTI, Home::SCENE_AR_MULTI_ARKIT}) {
        SCOPED_TRACE(scene);
        Build(scene);
        GameObject* doublePlayer = GameObject::Create(Tavimo::UI::AR::DOUBLE_SCENARIO_PLAYER_OBJECT);
        AudioSource* self = GameObject::Create("l_scenario")->AddComponent<AudioSource>();
        AudioSource* other = GameObject::Create("r_scenario")->AddComponent<AudioSource>();
        GameObject* asked = nullptr;
        DoubleScenarioAudio::scenarioObjects = [&](GameObject& p) {
            asked = &p;
            return std::pair<GameObject*, GameObject*>{self->gameObject(), other->gameObject()};
        };
        player->SetVolume(0.5f);
        Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "0");
        EXPECT_EQ(asked, doublePlayer);
        EXPECT_FALSE(self->enabled());
        EXPECT_FALSE(other->enabled());
        EXPECT_FLOAT_EQ(player->volume(), 0.5f);
        Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "1");
        EXPECT_TRUE(self->enabled());
        EXPECT_TRUE(other->enabled());
        // A pair with only its left side, then no pair at all.
        self->SetEnabled(true);
        DoubleScenarioAudio::scenarioObjects = [&](GameObject&) { return std::pair<GameObject*, GameObject*>{self->gameObject(), nullptr}; };
        Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "0");
        EXPECT_FALSE(self->enabled());
        DoubleScenarioAudio::scenarioObjects = nullptr;
        Engine::DeliverHostMessage("UIRoot", "OnMusicValueSet", "1");
        EXPECT_FALSE(self->enabled());
        EXPECT_FLOAT_EQ(player->volume(), 0.5f);
        Engine::Shutdown();
        SetUp();
    }
}

// The music toggle: on means muted; its background shows while the music plays.
TEST_F(ArUiTest, MusicToggle) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    for (bool muted : {true, false, true}) {
        SCOPED_TRACE(muted);
        Engine::DeliverHostMessage("UIRoot", "OnMusicValueChange", muted ? "True" : "False");
        EXPECT_EQ(ui->mMute, muted);
        EXPECT_EQ(musicBackground->enabled(), !muted);
        EXPECT_FLOAT_EQ(player->volume(), muted ? 0.0f : 1.0f);
    }
}

// The flashlight toggle is hidden on Android only.
TEST_F(ArUiTest, FlashlightHiddenOnAndroid) {
    for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer}) {
        SCOPED_TRACE(static_cast<int>(p));
        Engine::Shutdown();
        SetUp();
        App::SetPlatform(p);
        Build(Home::SCENE_TEST_AR_SINGLE);
        EXPECT_EQ(flash->gameObject()->activeSelf(), p != RuntimePlatform::Android);
    }
}

// Back, sent by name as the host (or another scene's back key) does: the avatar goes, the host hears of it.
TEST_F(ArUiTest, BackClearsTheAvatarAndTellsTheHost) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    Settings::SetInt(Help::CHARATER_IS_CHANGE, 0);
    host.calls.clear();
    ASSERT_TRUE(Engine::DeliverHostMessage("UIRoot", "OnBack", ""));
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].name, "_hideRecordBtn");
    EXPECT_EQ(host.calls[1].name, "_wantToBack");
    StepUntil(Time::time() + 0.2);
    EXPECT_EQ(Settings::GetInt(Help::CHARATER_IS_CHANGE, 0), 1);
}

// Open and closed grid: gestures blocked while open, the record button hidden and shown by the host calls.
TEST_F(ArUiTest, GridOpenBlocksInput) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    EXPECT_FALSE(controller->blockInput);
    host.calls.clear();
    Engine::DeliverHostMessage("Grid", "Show", "");
    EXPECT_TRUE(controller->blockInput);
    EXPECT_FALSE(showPanel->gameObject()->activeSelf());
    EXPECT_TRUE(animation->IsPlaying("GridShow"));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].name, "_hideRecordBtn");
    // A pinch while open changes nothing.
    Gesture pinch;
    pinch.deltaPinch = 350;
    const float before = controller->transform()->localScale().x;
    controller->OnPinch(pinch);
    EXPECT_FLOAT_EQ(controller->transform()->localScale().x, before);
    Engine::DeliverHostMessage("Grid", "Hide", "");
    EXPECT_FALSE(controller->blockInput);
    EXPECT_TRUE(showPanel->gameObject()->activeSelf());
    EXPECT_TRUE(animation->IsPlaying("GridHide"));
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[1].name, "_showRecordBtn");
    controller->OnPinch(pinch);
    EXPECT_GT(controller->transform()->localScale().x, before);
}

// The grid lists the scenario thumbnails (the two-avatar grid its own kind); missing scene pieces are named.
TEST_F(ArUiTest, GridCellsAndMissingPieces) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    ASSERT_EQ(grid->createdGameObjects.size(), 3u);
    EXPECT_EQ(thumbnailTypes.back(), "scenario");
    EXPECT_EQ(Cell(1)->assetID, "assets/female/scenario/jump");
    EXPECT_EQ(grid->mAnimation.get(), animation);
    const std::vector<std::string> missing = {"Animation is missing!", "Show clip is missing!", "Hide clip is missing!",
                                              "Hide immediate clip is missing!", "Flash light is missing!", "ScenarioGrid is missing!",
                                              "Tip is missing!", "Record hide ui root is missing!", "Sound toggle background is missing!"};
    for (const auto& text : missing) EXPECT_EQ(log.Count(LogLevel::Error, text), 0) << text;

    GameObject* bare = GameObject::Create("BareGrid");
    bare->SetActive(false);
    auto* multi = bare->AddComponent<Tavimo::UI::AR::MultiScenarioGrid>();
    bare->SetActive(true);
    GameObject* bareRoot = GameObject::Create("BareRoot");
    bareRoot->SetActive(false);
    bareRoot->AddComponent<UIRoot>();
    bareRoot->SetActive(true);
    Engine::StepFrames(2);
    EXPECT_EQ(thumbnailTypes.back(), "multiscenario");
    EXPECT_EQ(multi->thumbnailType(), "multiscenario");
    for (const auto& text : missing) EXPECT_EQ(log.Count(LogLevel::Error, text), 1) << text;
    // The bare pieces answer their messages without their scene pieces.
    multi->Show();
    multi->Hide();
    Engine::DeliverHostMessage("BareRoot", "SetVisible", "true");
    Engine::DeliverHostMessage("BareRoot", "OnStopPlaying", "");
    Engine::StepFrames(2);
}

// Choices and the plays they start, by time after the last play: a burst plays only the cell selected when
// the wait ends, no sooner than 0.5 s after the last play; a choice long after plays a frame later.
TEST_F(ArUiTest, ToggleThrottle) {
    struct Choice {
        double at;
        size_t cell;
    };
    struct Case {
        const char* name;
        std::vector<Choice> choices;     // times after the last play
        std::vector<std::pair<size_t, double>> expected;  // cell, time after the last play
    };
    const Case cases[] = {
        {"burst of two", {{0.1, 0}, {0.3, 1}}, {{1, 0.5}}},
        {"long after", {{2.0, 2}}, {{2, 2.0 + kFrame}}},
        {"the same cell again", {{2.0, 0}, {2.2, 0}}, {{0, 2.0 + kFrame}}},
        {"second choice after the first played", {{0.1, 0}, {0.7, 1}}, {{0, 0.5}, {1, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Home::SCENE_TEST_AR_SINGLE);
        ASSERT_EQ(grid->createdGameObjects.size(), 3u);
        // A play at 9.9 s starts the clock.
        StepUntil(9.9);
        ScenarioToggle::lastPlayTime = Time::time();
        const double t0 = ScenarioToggle::lastPlayTime;
        plays.clear();
        for (const Choice& ch : c.choices) {
            StepUntil(t0 + ch.at);
            Cell(ch.cell)->toggle->SetIsOn(true);
        }
        StepUntil(t0 + 3.5);
        ASSERT_EQ(plays.size(), c.expected.size());
        for (size_t i = 0; i < plays.size(); ++i) {
            EXPECT_EQ(plays[i].first, Cell(c.expected[i].first)->assetID);
            EXPECT_NEAR(plays[i].second - t0, c.expected[i].second, kFrame / 2 + 1e-6);
        }
        Engine::Shutdown();
        SetUp();
    }
}

// A choice before the avatar is ready neither plays nor selects; once ready the same cell can be chosen.
TEST_F(ArUiTest, ChoiceBeforeReadyIgnored) {
    Build(Home::SCENE_TEST_AR_SINGLE, false);
    GameObject* u = GameObject::Create("User");
    u->SetActive(false);
    Character::user = u->AddComponent<Character>();  // not assembled yet
    ScenarioToggle* a = Cell(0);
    ASSERT_TRUE(a);
    a->toggle->SetIsOn(true);
    EXPECT_EQ(ThumbnailToggle::selectedToggle.get(), nullptr);
    Engine::StepFrames(60);
    EXPECT_TRUE(plays.empty());
    a->toggle->SetIsOn(false);
    plays.clear();  // switching the last cell off plays the default
    u->SetActive(true);
    Engine::StepFrames(3);
    ASSERT_TRUE(Character::user->ready());
    a->toggle->SetIsOn(true);
    EXPECT_EQ(ThumbnailToggle::selectedToggle.get(), a);
    Engine::StepFrames(60);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].first, a->assetID);
}

// Switching every cell off clears the selection and plays the default scenario at once; switching from one
// cell to another does not.
TEST_F(ArUiTest, NoSelectedCellPlaysDefault) {
    Build(Home::SCENE_TEST_AR_SINGLE);
    ScenarioToggle* a = Cell(0);
    ScenarioToggle* b = Cell(1);
    ASSERT_TRUE(a && b);
    a->toggle->SetIsOn(true);
    Engine::StepFrames(60);
    b->toggle->SetIsOn(true);  // a goes off through the group
    Engine::StepFrames(60);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].first, b->assetID);
    plays.clear();
    b->toggle->SetIsOn(false);
    EXPECT_EQ(ThumbnailToggle::selectedToggle.get(), nullptr);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].first, player->mDefaultScenarioAssetID);
    Engine::StepFrames(60);
    EXPECT_EQ(plays.size(), 1u);
}

}  // namespace

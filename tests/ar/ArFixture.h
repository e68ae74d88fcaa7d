#pragma once
// AR scenes built in code: host folders and a log capture (HelpFixture), an engine with the avatar and AR
// types, an empty scene under each name a test loads, Home, a spawner whose template has a collider on its
// characterCenter, a recording adapter and the avatar controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ar/ARAdapter.h"
#include "ar/ArBoot.h"
#include "ar/CharacterController.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "frame/Home.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneData.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "tests/support/HelpFixture.h"

namespace artest {

// Records what the controller hands the adapter.
struct RecordingAdapter : ARAdapter {
    bool tracking = true;
    std::vector<std::string> calls;
    bool IsTracking() override { return tracking; }
    void OnClick(platform::Vector2 p) override {
        calls.push_back("click " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    void OnDragStart() override { calls.push_back("dragStart"); }
    void OnDrag(platform::Vector2 d) override {
        calls.push_back("drag " + std::to_string(static_cast<int>(d.x)) + "," + std::to_string(static_cast<int>(d.y)));
    }
    void OnDragEnd() override { calls.push_back("dragEnd"); }
};

class ArTest : public testhost::HelpFixture {
protected:
    void SetUp() override {
        HelpFixture::SetUp();
        platform::EngineConfig config;
        config.fixedDeltaTime = 1.0 / 30.0;
        config.settingsFile = (root / "data" / "settings.db").string();
        platform::Engine::Boot(config);
        platform::Settings::DeleteAll();
        platform::Input::Reset();
        AvatarBoot::Register();
        ArBoot::Register();
        const std::string empty = (root / "empty_scene.json").string();
        std::ofstream(empty) << R"({"objects": []})";
        for (const char* name : {Home::SCENE_TEST_AR_SINGLE, Home::SCENE_AR_MULTI_ARKIT})
            platform::SceneManager::RegisterScene(name, empty);
    }
    void TearDown() override {
        platform::Input::Reset();
        platform::Engine::Shutdown();
        HelpFixture::TearDown();
    }

    // Loads `scene` and builds Home, the spawner and the controller (scale `scale`) with one extra child
    // "prop"; the adapter comes from `addAdapter` (none when empty). Runs the first frame.
    void Build(const std::string& scene, float scale = 1) {
        ASSERT_TRUE(platform::SceneManager::LoadScene(scene));
        home = platform::GameObject::Create("Home")->AddComponent<Home>();
        home->currentScene = scene;
        auto* spawner = platform::GameObject::Create("CharacterSpawner")->AddComponent<Tavimo::Characters::CharacterSpawner>();
        avatarTemplate = platform::SceneData::BuildTemplate(platform::Json::parse(R"({"objects": [
            {"name": "Female", "id": 1, "position": [0, 0.5, 0], "components": [
                {"type": "Character", "fields": {"characterCenter": {"ref": 2}}},
                {"type": "InitAssembleCharacter"}],
             "children": [{"name": "characterCenter", "id": 2, "components": [
                {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]}]})"),
                                                            "avatar template");
        spawner->femaleTemplatePrefab = avatarTemplate;
        spawner->maleTemplatePrefab = avatarTemplate;
        auto* root = platform::GameObject::Create("ARCharacter");
        root->transform().SetLocalScale({scale, scale, scale});
        platform::GameObject::Create("prop", &root->transform());
        if (withAdapter) adapter = platform::GameObject::Create("Adapter")->AddComponent<RecordingAdapter>();
        controller = root->AddComponent<Tavimo::AR::CharacterController>();
        platform::Engine::Step();
    }
    platform::GameObject* Center() const {
        auto* u = Tavimo::Characters::Character::user.get();
        return u && u->characterCenter ? u->characterCenter->gameObject() : nullptr;
    }

    bool withAdapter = true;
    std::shared_ptr<platform::GameObject> avatarTemplate;
    Home* home = nullptr;
    RecordingAdapter* adapter = nullptr;
    Tavimo::AR::CharacterController* controller = nullptr;
};

}  // namespace artest

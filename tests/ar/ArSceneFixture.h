#pragma once
// Shared by the AR scene tests: the avatar test host with the AR types registered, a clean AR session, the
// sample content's avatar templates on a spawner, and the sample part packs as the bundle folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ar/ArBoot.h"
#include "platform/Resources.h"
#include "platform/ar/ArSession.h"
#include "tests/avatar/AvatarFixture.h"

namespace arscene {

class ArSceneTest : public avatartest::AvatarTest {
protected:
    void SetUp() override {
        platform::ar::ArSession::Reset();
        AvatarTest::SetUp();
        ArBoot::Register();
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (std::filesystem::path(TAVIMO_DATA_DIR) / "content" / "bundles").string();
    }
    void TearDown() override {
        AvatarTest::TearDown();
        platform::ar::ArSession::Reset();
    }
    // A spawner whose templates are the sample content's avatars.
    Tavimo::Characters::CharacterSpawner* MakeSpawner() {
        auto* spawner = platform::GameObject::Create("Spawner")->AddComponent<Tavimo::Characters::CharacterSpawner>();
        spawner->femaleTemplatePrefab = platform::Resources::LoadTemplate("Characters/FemaleCharacter");
        spawner->maleTemplatePrefab = platform::Resources::LoadTemplate("Characters/MaleCharacter");
        return spawner;
    }
    std::string UseTimeline(const std::string& json) {
        const auto p = root / "timeline.json";
        std::ofstream(p) << json;
        platform::ar::ArSession::SetTimelinePath(p.string());
        return p.string();
    }
};

}  // namespace arscene

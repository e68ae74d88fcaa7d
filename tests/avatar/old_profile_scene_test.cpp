// The migration as the "Home" scene data starts it, against the real desktop host: once at boot, not again
// when "Home" is loaded a second time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/EngineFixture.h"
#include "avatar/CharacterProfile.h"
#include "avatar/OldJsonToNewJson.h"
#include "boot/SystemBoot.h"
#include "frame/Help.h"
#include "frame/Home.h"
#include "platform/Object.h"
#include "platform/Settings.h"
#include "support/HostPlugin.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Boots the whole system over a real HostPlugin whose root lies under the test's own directory, so
// files and host calls do not leak between tests.
class OldProfileSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        host = std::make_unique<HostPlugin>();
        // A fatal failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(host->Configure({{"root", (dir_ / "host").string()}}));
        Settings::DeleteAll();
        Tavimo::Resources::CharacterProfile::Reset();
    }
    void TearDown() override {
        Tavimo::Resources::CharacterProfile::Reset();
        host.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<HostPlugin> host;
};

TEST_F(OldProfileSceneTest, MigratesOnceAtBoot) {
    const std::string old = Tavimo::Resources::CharacterProfile::FilePath();
    fs::create_directories(fs::path(old).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // boot looks for it. Sex 1 with part 4 becomes the key "malehaircut", and its value is the
    // last piece of the asset path, "b_hair_a022". Colour bytes are divided by 255: 243 gives
    // 0.953, 203 gives 0.796, 202 gives 0.792.
    std::ofstream(old) << R"({"sex":1,"lastUpdateTime":5,"selectedFeatures":[)"
                          R"({"part":4,"assetID":"assets/male/haircut/b_hair_a022","color":{"r":243,"g":203,"b":202,"a":255}}]})";
    ASSERT_TRUE(SystemBoot::Start());
    Engine::StepFrames(20);

    GameObject* g = GameObject::Find("OldJsonToNewJson");
    ASSERT_NE(g, nullptr);
    auto* migration = g->GetComponent<OldJsonToNewJson>();
    ASSERT_NE(migration, nullptr);
    ASSERT_NE(migration->initInitCharacer.get(), nullptr);
    EXPECT_EQ(migration->initInitCharacer->gameObject()->name(), "InitCharacer");
    EXPECT_EQ(Help::GetRootObject(g)->name(), "Home");

    EXPECT_FALSE(fs::exists(old));
    const auto profile = Help::JsonToDictionaryWithPath(Help::GetCurrentUserInfoFolder() + Help::CharacterJsonName);
    EXPECT_EQ(profile.get("malehaircut"), "b_hair_a022");
    EXPECT_EQ(profile.get("malehaircutcolor"), "RGBA(0.953, 0.796, 0.792, 1.000)");
    // Kept as the baseline: the host's record is not cleared, so the later check compares totals.
    const int told = host->Count("host: _unityDownloadDataStatus");
    EXPECT_EQ(told, 1) << ::testing::PrintToString(host->Lines());

    // "Home" again: its second copy goes, and the migration does not run in it.
    Home::instance()->LoadScene("Sex Selection");
    // These frames let the other scene take over first, which makes the next load of "Home" a real
    // second one.
    Engine::StepFrames(10);
    Home::instance()->LoadScene(Home::SCENE_HOME);
    Engine::StepFrames(10);
    EXPECT_EQ(host->Count("host: _unityDownloadDataStatus"), told) << ::testing::PrintToString(host->Lines());
}

}  // namespace

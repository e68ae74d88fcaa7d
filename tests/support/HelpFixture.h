#pragma once
// A host with its folders in a fresh temporary tree, empty settings, a fresh character profile and a log
// capture: bundle/ (the feature bundle folder), user/ (user-info folder), data/ (app data folder). The tree's
// name holds the process id, so suites of several checkouts running at once never share it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "avatar/CharacterProfile.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "tests/support/FakeHost.h"

namespace testhost {

class HelpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() /
               ("tavimo_help_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bundle");
        fs::create_directories(root / "user");
        fs::create_directories(root / "data");
        host.answers["_getCurrentFeatureSaveBundleFolder"] = (root / "bundle").string();
        host.answers["_getCurrentUserInfoFolder"] = (root / "user").string();
        platform::App::SetPersistentDataPath((root / "data").string());
        platform::App::SetInstallDataPath(TAVIMO_DATA_DIR);
        platform::Settings::DeleteAll();
        Tavimo::Resources::CharacterProfile::assetPath = [this] { return (root / "data").string() + "/"; };
        Tavimo::Resources::CharacterProfile::Reset();
    }
    void TearDown() override {
        Tavimo::Resources::CharacterProfile::Reset();
        Tavimo::Resources::CharacterProfile::assetPath = nullptr;
        Tavimo::Resources::CharacterProfile::utcNow = nullptr;
        Tavimo::Resources::CharacterProfile::onSexUpdate.Clear();
        Tavimo::Resources::CharacterProfile::onAssetUpdate.Clear();
        Tavimo::Resources::CharacterProfile::onProfileSave.Clear();
        platform::Settings::DeleteAll();
        platform::App::ResetFacts();
        std::filesystem::remove_all(root);
    }
    void Touch(const std::string& rel, const std::string& content = "x") {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string Bundle() const { return (root / "bundle").string() + "/"; }
    std::string UserJson() const { return (root / "user" / "Character.json").string(); }

    std::filesystem::path root;
    FakeHost host;
    platform::LogCapture log;
};

}  // namespace testhost

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Settings.h"

TEST(Settings, KindsAndDefaults) {
    auto dir = std::filesystem::temp_directory_path() / "tavimo_settings_kinds";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(platform::Settings::Open(dir / "prefs.db"));
    platform::Settings::SetInt("RESET_CHAR", 1);
    platform::Settings::SetString("femalehaircut", "hair_a");
    platform::Settings::SetFloat("f", 0.5f);
    EXPECT_EQ(platform::Settings::GetInt("RESET_CHAR"), 1);
    EXPECT_EQ(platform::Settings::GetString("RESET_CHAR", "d"), "d");  // another kind answers the default
    EXPECT_EQ(platform::Settings::GetString("femalehaircut"), "hair_a");
    EXPECT_FLOAT_EQ(platform::Settings::GetFloat("f"), 0.5f);
    platform::Settings::DeleteKey("f");
    EXPECT_FALSE(platform::Settings::HasKey("f"));
    platform::Settings::Close();
    ASSERT_TRUE(platform::Settings::Open(dir / "prefs.db"));
    EXPECT_EQ(platform::Settings::GetString("femalehaircut"), "hair_a");
    platform::Settings::DeleteAll();
    EXPECT_FALSE(platform::Settings::HasKey("RESET_CHAR"));
    platform::Settings::Close();
}

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Settings.h"

namespace {
// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) about "literal" + std::to_string(i).
std::string Key(const char* prefix, int i) { return std::string(prefix).append(std::to_string(i)); }

std::filesystem::path FreshDir(const char* name) {
    // The process id keeps runs of the suite side by side (other trees on this machine) apart.
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}
}  // namespace

TEST(Settings, KindsAndDefaults) {
    auto dir = FreshDir("tavimo_settings_kinds");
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
    EXPECT_FALSE(platform::Settings::HasKey("f"));
    platform::Settings::DeleteAll();
    EXPECT_FALSE(platform::Settings::HasKey("RESET_CHAR"));
    platform::Settings::Close();
    std::filesystem::remove_all(dir);
}

// A process killed (SIGKILL, no clean-up at all) right after its writes keeps every written value, and a
// value overwritten many times reads as one of the written values, never a torn one.
TEST(Settings, ValuesSurviveAProcessKilledRightAfterTheWrite) {
    auto dir = FreshDir("tavimo_settings_kill");
    auto file = dir / "prefs.db";
    const std::string big(4096, 'x');
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::Settings::Open(file);
        platform::Settings::SetString("femaletop", "top_a");
        platform::Settings::SetInt("characterIsChange", 1);
        for (int i = 0; i < 50; ++i) platform::Settings::SetString("big", big + std::to_string(i));
        platform::Settings::SetString("last", "written");
        kill(getpid(), SIGKILL);
        _exit(3);  // never reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(platform::Settings::Open(file));
    EXPECT_EQ(platform::Settings::GetString("femaletop"), "top_a");
    EXPECT_EQ(platform::Settings::GetInt("characterIsChange"), 1);
    EXPECT_EQ(platform::Settings::GetString("big"), big + "49");
    EXPECT_EQ(platform::Settings::GetString("last"), "written");
    platform::Settings::Close();
    std::filesystem::remove_all(dir);
}

// Writes that change nothing (the same value again, deleting a key that is not there) add nothing to the
// journal; a real change does.
TEST(Settings, WritesThatChangeNothingTouchNoDisk) {
    auto dir = FreshDir("tavimo_settings_noop");
    const auto wal = dir / "prefs.db-wal";
    ASSERT_TRUE(platform::Settings::Open(dir / "prefs.db"));
    platform::Settings::SetInt("n", 7);
    platform::Settings::SetString("s", "text");
    const auto before = std::filesystem::file_size(wal);
    for (int i = 0; i < 300; ++i) {
        platform::Settings::SetInt("n", 7);
        platform::Settings::SetString("s", "text");
        platform::Settings::DeleteKey(Key("absent", i));
    }
    EXPECT_EQ(std::filesystem::file_size(wal), before);
    EXPECT_EQ(platform::Settings::GetInt("n"), 7);
    platform::Settings::SetInt("n", 8);
    EXPECT_GT(std::filesystem::file_size(wal), before) << "a change is written at once";
    platform::Settings::SetFloat("n", 8.0f);  // the same number as another kind is a change
    EXPECT_FLOAT_EQ(platform::Settings::GetFloat("n"), 8.0f);
    platform::Settings::Close();
    ASSERT_TRUE(platform::Settings::Open(dir / "prefs.db"));
    EXPECT_FLOAT_EQ(platform::Settings::GetFloat("n"), 8.0f);
    EXPECT_EQ(platform::Settings::GetString("s"), "text");
    platform::Settings::Close();
    std::filesystem::remove_all(dir);
}

// Save hands the sync to a thread of the store's own; every value saved so is there after a reopen. A forked
// child opens and uses a store of its own, and what it saved is there.
TEST(Settings, SaveSyncsOffTheCallerAndAForkedChildStartsAfresh) {
    auto dir = FreshDir("tavimo_settings_sync");
    ASSERT_TRUE(platform::Settings::Open(dir / "parent.db"));
    for (int i = 0; i < 20; ++i) {
        platform::Settings::SetInt(Key("k", i), i);
        platform::Settings::Save();
    }
    // Closing joins the sync thread: a fork while that thread is inside SQLite would leave the child's copy
    // of SQLite's locks held for ever (only the forking thread survives a fork).
    platform::Settings::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a child stuck on the parent's thread dies instead of hanging the test
        if (!platform::Settings::Open(dir / "child.db")) _exit(2);
        platform::Settings::SetString("from", "child");
        platform::Settings::Save();
        platform::Settings::Close();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(platform::Settings::Open(dir / "child.db"));
    EXPECT_EQ(platform::Settings::GetString("from"), "child");
    platform::Settings::Close();
    ASSERT_TRUE(platform::Settings::Open(dir / "parent.db"));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(platform::Settings::GetInt(Key("k", i), -1), i);
    platform::Settings::Close();
    std::filesystem::remove_all(dir);
}

// A batch's writes are one transaction: a process killed inside the batch keeps none of them (and every
// value written before it), killed right after the batch it keeps all of them. Reads inside see them at
// once, a nested batch commits with the outermost, and a key rewritten in a batch reaches the journal once.
TEST(Settings, ABatchIsCommittedWholeAtItsEnd) {
    auto dir = FreshDir("tavimo_settings_batch");
    auto file = dir / "prefs.db";
    for (const bool killInside : {true, false}) {
        std::filesystem::remove_all(dir);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::Settings::Open(file);
            platform::Settings::SetInt("before", 1);
            platform::Settings::SetInt("gone", 1);
            {
                platform::Settings::Batch batch;
                platform::Settings::SetInt("length", 65536);
                platform::Settings::SetString("progress", "4096");
                {
                    platform::Settings::Batch inner;
                    platform::Settings::DeleteKey("gone");
                }
                if (platform::Settings::GetInt("length") != 65536 || platform::Settings::HasKey("gone")) _exit(4);
                platform::Settings::Save();
                if (killInside) kill(getpid(), SIGKILL);
            }
            kill(getpid(), SIGKILL);
            _exit(3);  // never reached
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : 0);
        ASSERT_TRUE(platform::Settings::Open(file));
        EXPECT_EQ(platform::Settings::GetInt("before"), 1) << killInside;
        EXPECT_EQ(platform::Settings::HasKey("length"), !killInside);
        EXPECT_EQ(platform::Settings::HasKey("progress"), !killInside);
        EXPECT_EQ(platform::Settings::HasKey("gone"), killInside);
        if (!killInside) {
            EXPECT_EQ(platform::Settings::GetString("progress"), "4096");
        }
        platform::Settings::Close();
    }

    std::filesystem::remove_all(dir);
    ASSERT_TRUE(platform::Settings::Open(file));
    const auto wal = dir / "prefs.db-wal";
    platform::Settings::SetInt("n", -1);
    const auto start = std::filesystem::file_size(wal);
    for (int i = 0; i < 20; ++i) platform::Settings::SetInt("n", i);
    const auto oneByOne = std::filesystem::file_size(wal) - start;
    {
        platform::Settings::Batch batch;
        for (int i = 20; i < 40; ++i) platform::Settings::SetInt("n", i);
    }
    const auto batched = std::filesystem::file_size(wal) - start - oneByOne;
    EXPECT_GT(batched, 0u);
    EXPECT_LT(batched * 10, oneByOne) << "20 writes of a batch reach the journal as one commit";
    platform::Settings::Close();
    ASSERT_TRUE(platform::Settings::Open(file));
    EXPECT_EQ(platform::Settings::GetInt("n"), 39);
    platform::Settings::Close();
    std::filesystem::remove_all(dir);
}

// Crash consistency: the desktop host runs the editor's save loop (Character.json written as OK writes it,
// then a setting, round after round) and is killed with SIGKILL at a random moment. After every kill:
// Character.json is one whole profile of the round before or after the kill, the settings database passes
// SQLite's integrity check and holds the value of one of those rounds, and after the next start no temporary
// file of Character.json is left in the user-info folder.
//
// TAVIMO_KILL_ROUNDS sets the number of kills (default 200, 50 in the sanitizer tree); the long run is
//   TAVIMO_KILL_ROUNDS=1000 build/tests/tavimo_tests --gtest_filter='CrashConsistency.*'
// and prints its figures at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include "tests/support/TextFiles.h"

namespace fs = std::filesystem;
using testtext::ReadAll;

namespace {

constexpr int kProfileKeys = 26;  // the save loop's profile: 13 parts and their colours

// The host running the save loop, its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;

    // Reads what is there within `ms`; false at end of output.
    bool ReadSome(int ms) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0) return false;
        text.append(buf, static_cast<size_t>(n));
        return true;
    }
};

Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    Child c;
    c.pid = pid;
    c.out = fds[0];
    return c;
}

// The round a Character.json holds: every value ends in "_<n>" with the same n and all keys are there. Nothing
// for a missing file; -1 for a file that is not one whole profile.
std::optional<long long> ProfileRound(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    const auto j = nlohmann::json::parse(ReadAll(file), nullptr, false);
    if (!j.is_object() || j.size() != kProfileKeys) return -1;
    std::optional<long long> round;
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) return -1;
        const std::string v = value.get<std::string>();
        const auto at = v.rfind('_');
        if (at == std::string::npos) return -1;
        const long long n = std::atoll(v.c_str() + at + 1);
        if (std::to_string(n) != v.substr(at + 1) || (round && *round != n)) return -1;
        round = n;
    }
    return round;
}

struct SettingsCheck {
    std::string integrity;
    std::optional<std::string> value;
};

SettingsCheck CheckSettings(const fs::path& db) {
    SettingsCheck r;
    sqlite3* s = nullptr;
    if (sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        r.integrity = "cannot open: " + std::string(s ? sqlite3_errmsg(s) : "?");
        sqlite3_close(s);
        return r;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        r.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(s, "SELECT value FROM prefs WHERE key = 'crashTestRound'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        r.value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(s);
    return r;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("Character.json.tmp-", 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

std::string Describe(const std::optional<long long>& round) { return round ? std::to_string(*round) : std::string("none"); }

}  // namespace

TEST(CrashConsistency, KilledSavesLeaveTheOldOrTheNewProfileAndSettings) {
#if defined(__SANITIZE_ADDRESS__)
    int rounds = 50;  // the sanitizer tree's host starts several times slower; the file logic is the same
#else
    int rounds = 200;
#endif
    if (const char* env = std::getenv("TAVIMO_KILL_ROUNDS")) rounds = std::max(1, std::atoi(env));
    char pattern[] = "/tmp/tavimo-kill-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path root = dir / "data";
    const fs::path userInfo = root / "host" / "userinfo";
    const fs::path json = userInfo / "Character.json";
    const fs::path db = root / "app" / "settings.db";
    std::ofstream(dir / "loop.json") << R"({"steps":[{"saveLoop":0}]})";
    const std::vector<std::string> loop = {TAVIMO_HOST_EXE, "--no-server", "--data-root", root.string(), "--script",
                                           (dir / "loop.json").string()};
    const std::string restart = std::string("'") + TAVIMO_HOST_EXE + "' --no-server --frames 1 --data-root '" + root.string() +
                                "' >/dev/null 2>&1";

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> wait(0, 15000);  // microseconds after the loop starts
    std::optional<long long> fileBefore;                // what the last round left
    std::optional<std::string> valueBefore;
    int killedMidWrite = 0, killedBeforeFirstSave = 0;  // figures for the long run
    long long savesSeen = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        Child c = Spawn(loop);
        ASSERT_GT(c.pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (c.text.find("script: save loop") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the save loop never started: " << c.text;
            if (!c.ReadSome(100)) break;
        }
        ASSERT_NE(c.text.find("script: save loop"), std::string::npos) << c.text;
        std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        while (c.ReadSome(1000)) {
        }
        ::close(c.out);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the host ended before it was killed: " << c.text;

        // The last round the host finished, or -1 when it was killed before its first save.
        long long last = -1;
        for (size_t at = c.text.find("script: saved "); at != std::string::npos; at = c.text.find("script: saved ", at + 1))
            last = std::atoll(c.text.c_str() + at + 14);
        savesSeen += last + 1;
        if (last < 0) ++killedBeforeFirstSave;

        const std::optional<long long> file = ProfileRound(json);
        ASSERT_NE(file, std::optional<long long>(-1)) << "Character.json is torn:\n" << ReadAll(json);
        const SettingsCheck settings = CheckSettings(db);
        ASSERT_EQ(settings.integrity, "ok");
        if (last < 0) {
            EXPECT_TRUE(file == fileBefore || file == std::optional<long long>(0)) << Describe(file) << " after " << Describe(fileBefore);
            EXPECT_TRUE(settings.value == valueBefore || settings.value == std::optional<std::string>("0"))
                << settings.value.value_or("none");
        } else {
            EXPECT_TRUE(file == last || file == last + 1) << "file round " << Describe(file) << ", last saved " << last;
            EXPECT_TRUE(settings.value == std::to_string(last) || settings.value == std::to_string(last + 1))
                << "setting " << settings.value.value_or("none") << ", last saved " << last;
        }
        if (!Temporaries(userInfo).empty()) ++killedMidWrite;

        // The next start removes what the kill left.
        ASSERT_EQ(std::system(restart.c_str()), 0);
        EXPECT_EQ(Temporaries(userInfo), std::vector<std::string>{});
        EXPECT_EQ(ProfileRound(json), file) << "the start changed Character.json";
        fileBefore = file;
        valueBefore = CheckSettings(db).value;
        if (HasFailure()) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "crash consistency: " << rounds << " kills in " << seconds << " s; " << killedMidWrite
              << " left a temporary Character.json (killed mid-write), " << killedBeforeFirstSave
              << " came before the first round finished; " << savesSeen << " saves finished in all" << std::endl;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The desktop host driver as a program: command line, exit codes, script steps, folders and the tree.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/ImageCodec.h"
#include "tests/support/TextFiles.h"

namespace fs = std::filesystem;
using testtext::Quote;
using testtext::ReadAll;
using testtext::Lines;
using nlohmann::json;

namespace {

// What one run of the driver left behind. The code stays -1 when the process did not exit by
// itself, for example when a signal ended it, so a crash cannot pass for one of the expected exit
// codes 0, 1 and 2.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A scratch folder with an install data folder whose "Home" scene holds only platform objects.
class DriverTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique name over the X characters in place, so the pattern has to be a
    // writable array and not a string constant. Every test gets its own folder and may overwrite
    // or delete Home.json without touching its neighbours.
    void SetUp() override {
        char pattern[] = "/tmp/tavimo-driver-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "install" / "scenes");
        Write(dir / "install" / "scenes" / "Home.json",
              R"({"objects":[{"name":"Board","id":1},{"name":"Shelf","id":2,"children":[{"name":"Box","id":3}]}]})");
    }
    // The overload with an error code does not report a failed removal by throwing, so cleaning up
    // cannot turn a finished test into a failure.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Missing parent folders are made first, so tests can name deep paths directly. An existing
    // file is replaced, which is how several tests swap in their own Home.json. Binary mode keeps
    // the bytes exactly as given.
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Runs the program through the shell and waits for it. Each argument is quoted, and both
    // output streams go to files in the scratch folder, which are read back before returning
    // because the next run overwrites them. With testData false the install folder of the fixture
    // is left out and the driver uses the scenes it ships with.
    Outcome Driver(const std::vector<std::string>& args, bool testData = true) {
        std::string cmd = Quote(TAVIMO_HOST_EXE);
        // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about " x" + std::string.
        if (testData) cmd.append(" --install-data ").append(Quote((dir / "install").string()));
        for (const std::string& a : args) cmd.append(" ").append(Quote(a));
        cmd.append(" >").append(Quote((dir / "out.txt").string())).append(" 2>").append(Quote((dir / "err.txt").string()));
        const int status = std::system(cmd.c_str());
        Outcome r;
        // The value from std::system is a wait status and not the exit code. It has to be taken
        // apart with the wait macros, and WEXITSTATUS has a meaning only after WIFEXITED has said
        // yes.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadAll(dir / "out.txt");
        r.err = ReadAll(dir / "err.txt");
        return r;
    }
    // Wraps the steps in the object form of a script file and runs it on the fixture's scenes. The
    // extra options are taken by value because the script option is inserted in front of them. As
    // script.json lies in the scratch folder, relative names in its steps can be tested against
    // that folder.
    Outcome Script(const json& steps, std::vector<std::string> extra = {}) {
        Write(dir / "script.json", json{{"steps", steps}}.dump());
        extra.insert(extra.begin(), {"--script", (dir / "script.json").string()});
        return Driver(extra);
    }
    // The reason is the last line on stderr and the only one of the driver's own (the engine log may precede it).
    static void ExpectOneLineReason(const Outcome& r, const std::string& fragment) {
        // A failed ASSERT here leaves only this helper, not the test that called it. It is needed
        // all the same, since lines.back() on an empty list would be undefined.
        const auto lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        int own = 0;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test, and the comparison adds 1 or 0. The same idiom picks out output lines
        // all through these tests.
        for (const std::string& line : lines) own += line.rfind("tavimo_host: ", 0) == 0;
        EXPECT_EQ(own, 1) << r.err;
        EXPECT_EQ(lines.back().rfind("tavimo_host: ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(fragment), std::string::npos) << lines.back();
    }
    fs::path dir;
};

// Asking for help is a success: the usage text goes to standard output and standard error stays
// empty. The mistakes in the table end with code 2 and exactly one line of reason from the driver.
TEST_F(DriverTest, HelpAndCommandLineErrors) {
    Outcome help = Driver({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: tavimo_host"), std::string::npos);
    EXPECT_NE(help.out.find("--frames-per-second"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // The number options are tried with no value, with a word, with a fraction and with zero. Zero
    // frames per second is refused like a word would be, since a step of 1 / 0 seconds has no
    // meaning. The two file options must name the path they could not read.
    const std::vector<Case> cases = {
        {{"--nope"}, "unknown option --nope"},
        {{"--frames"}, "--frames wants a value"},
        {{"--frames", "ten"}, "--frames wants a number"},
        {{"--frames", "2.5"}, "whole number"},
        {{"--frames-per-second", "0"}, "--frames-per-second wants a number"},
        {{"--script", "/nonexistent/script.json"}, "cannot read script /nonexistent/script.json"},
        {{"--config", "/nonexistent/host.json"}, "cannot read host configuration /nonexistent/host.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome r = Driver(c.args);
        EXPECT_EQ(r.code, 2);
        ExpectOneLineReason(r, c.reason);
    }
}

// Exit code 2 means the input was refused before anything ran, while code 1, used in later tests,
// means a step or the start-up failed. Keeping the two apart lets a caller tell a badly written
// script from a run that went wrong.
TEST_F(DriverTest, BadScriptsAreRefusedBeforeBootNamingTheStep) {
    // Steps are counted from 1, so the bad frames value in the second place is reported as step 2
    // even though the first step is valid. Most other rows hold a single broken step and check
    // only the part of the message that names the mistake.
    const std::vector<std::pair<json, std::string>> cases = {
        {json::array({{{"frames", 1}}, {{"frames", -1}}}), "script step 2: frames must be a whole number"},
        {json::array({{{"send", {"Home"}}}}), "script step 1: send takes [object, method]"},
        {json::array({{{"waitCall", "_x"}, {"timeout", "soon"}}}), "timeout must be a number"},
        {json::array({{{"waitCall", "_x"}, {"arg", json::array()}}}), "unknown key \"arg\" for waitCall"},
        {json::array({{{"frames", 1}, {"seconds", 1}}}), "two commands in one step"},
        {json::array({{{"jump", 1}}}), "no known command"},
        {json::array({{{"putFile", {{"to", "${nowhere}/a"}, {"text", "x"}}}}}), "unknown folder ${nowhere}"},
        {json::array({{{"putFile", {{"to", "/tmp/a"}}}}}), "one of \"from\" and \"text\""},
        {json::array({{{"print", "${frame"}}}), "unclosed ${"},
        {json::array({{{"putFile", {{"to", "/tmp/a"}, {"text", "x"}, {"replace", {"a", "b"}}}}}}), "replace must be an object"},
        {json::array({{{"defaultBundles", ""}}}), "defaultBundles needs the folder"},
        {json::array({{{"renderUser", "a.png"}, {"timeout", -1}}}), "timeout must be a number"},
    };
    for (const auto& [steps, reason] : cases) {
        SCOPED_TRACE(steps.dump());
        Outcome r = Script(steps);
        EXPECT_EQ(r.code, 2);
        ExpectOneLineReason(r, reason);
        // Booting into Home makes the driver print host calls. The absence of any such line shows
        // that the whole script was checked before the first step could run.
        EXPECT_EQ(r.out.find("host: "), std::string::npos);
    }
    // The text stops inside the steps array, so it cannot be parsed at all and is refused as a
    // file, without a step to name.
    Write(dir / "broken.json", "{\"steps\": [");
    Outcome r = Driver({"--script", (dir / "broken.json").string()});
    EXPECT_EQ(r.code, 2);
    ExpectOneLineReason(r, "is not JSON");
}

TEST_F(DriverTest, IncludedScriptsRunInPlaceAndBadOnesNameTheirStep) {
    // The two nested files use both accepted forms: this one is an object with a description and
    // steps, the deeper one a bare array. Its include says only "deeper.json", although the outer
    // script lies one folder higher, so an included name is resolved against the folder of the
    // file that includes it.
    Write(dir / "roads" / "inner.json", json{{"description", "inner"},
                                             {"steps", {{{"print", "inner at ${frame}"}}, {{"include", "deeper.json"}}}}}
                                            .dump());
    Write(dir / "roads" / "deeper.json", json::array({{{"frames", 2}}, {{"print", "deeper at ${frame}"}}}).dump());
    Outcome r = Script(json::array({{{"print", "outer"}}, {{"include", "roads/inner.json"}}, {{"print", "after at ${frame}"}}}));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto outer = r.out.find("outer"), inner = r.out.find("inner at "), deeper = r.out.find("deeper at "),
               after = r.out.find("after at ");
    ASSERT_NE(after, std::string::npos) << r.out;
    // Outer, inner, deeper, after: the steps of an include run at the place of the include step,
    // and the outer script carries on once they are through.
    EXPECT_TRUE(outer < inner && inner < deeper && deeper < after) << r.out;

    // A bad step inside an include, a missing file, and an include of itself are refused before boot.
    Write(dir / "roads" / "bad.json", json::array({{{"frames", -1}}}).dump());
    // A file that includes itself would expand without end. The nesting limit stops it, which is
    // why the expected reason speaks of depth and not of a loop.
    Write(dir / "roads" / "loop.json", json::array({{{"include", "loop.json"}}}).dump());
    // In the first row the broken step is the first of bad.json, but the message begins with step
    // 2 of the outer script, the place where the include stands. That lets a reader follow the
    // error down from the file that was started.
    const std::vector<std::pair<json, std::string>> cases = {
        {json::array({{{"print", "x"}}, {{"include", "roads/bad.json"}}}), "step 2 (include"},
        {json::array({{{"include", "roads/missing.json"}}}), "cannot read script"},
        {json::array({{{"include", "roads/loop.json"}}}), "includes nest deeper than 8"},
        {json::array({{{"include", ""}}}), "include needs a script file name"},
    };
    for (const auto& [steps, reason] : cases) {
        SCOPED_TRACE(steps.dump());
        Outcome bad = Script(steps);
        EXPECT_EQ(bad.code, 2);
        ExpectOneLineReason(bad, reason);
    }
}

TEST_F(DriverTest, WaitCallTimesOutOnEngineTimeAndStopsTheRun) {
    // The step after the wait must not run: a wait that fails ends the script with code 1, so
    // later steps cannot act on a state that was not reached. The reason repeats the arguments as
    // well as the name, because a call is matched on both.
    Outcome r = Script({{{"waitCall", "_neverCalled"}, {"args", {"Home"}}, {"timeout", 0.5}},
                    {{"print", "after the wait"}}});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "script step 1: waitCall _neverCalled(\"Home\") not seen within 0.5 s");
    EXPECT_EQ(r.out.find("after the wait"), std::string::npos);
}

// A wait's time-out is also kept on the wall clock: frames run on the fixed step much faster than real time,
// while transfers take real time. Each wait that can time out lasts at least its time-out in real time.
TEST_F(DriverTest, WaitsTimeOutOnTheWallClockToo) {
    struct Case {
        json step;
        std::string reason;
    };
    // Without a limit on real time, 1.5 s at the default 30 frames per second would be just 45
    // frames, which can pass in a moment. One row stands for each kind of wait: for a host call,
    // for an object and for a toggle. Board exists but carries no toggle.
    const std::vector<Case> cases = {
        {{{"waitCall", "_neverCalled"}, {"timeout", 1.5}}, "script step 1: waitCall _neverCalled"},
        {{{"waitObject", "Nowhere"}, {"active", true}, {"timeout", 1.5}}, "script step 1: waitObject \"Nowhere\""},
        {{{"waitToggle", "Board"}, {"on", true}, {"timeout", 1.5}}, "script step 1: waitToggle \"Board\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.dump());
        const auto start = std::chrono::steady_clock::now();
        Outcome r = Script(json::array({c.step}));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.code, 1);
        ExpectOneLineReason(r, c.reason);
        EXPECT_NE(r.err.find("not seen within 1.5 s"), std::string::npos) << r.err;
        // Only a lower bound is checked. The measured time also contains starting and stopping the
        // program, so an upper bound would depend on how busy the machine is.
        EXPECT_GE(wall, 1.5);
    }
}

// Engine time here is counted in frames of fixed length, so the results can be compared exactly
// whatever the speed of the machine. Half a second is 15 frames at 30 per second, 5 at 10 and 30
// at 60.
TEST_F(DriverTest, FramesAndSecondsFollowTheFixedStep) {
    const json steps = {{{"print", "a ${frame}"}},
                        {{"frames", 4}},
                        {{"print", "b ${frame}"}},
                        {{"seconds", 0.5}},
                        {{"print", "c ${frame} ${time}"}}};
    struct Case {
        std::string fps;
        int framesForHalfSecond;
    };
    for (const Case& c : std::vector<Case>{{"30", 15}, {"10", 5}, {"60", 30}}) {
        SCOPED_TRACE(c.fps);
        Outcome r = Script(steps, {"--frames-per-second", c.fps});
        ASSERT_EQ(r.code, 0) << r.err;
        int a = -1, b = -1, cFrame = -1;
        double t = -1;
        for (const std::string& line : Lines(r.out)) {
            // sscanf leaves its targets alone when the literal start of the line does not fit. All
            // three patterns can therefore be tried on every line, and a print that never came
            // leaves its -1 in place.
            std::sscanf(line.c_str(), "script: a %d", &a);
            std::sscanf(line.c_str(), "script: b %d", &b);
            std::sscanf(line.c_str(), "script: c %d %lf", &cFrame, &t);
        }
        ASSERT_GE(a, 0) << r.out;
        // The difference is taken between two prints, so the frame in which the script happened to
        // start does not matter. Prints themselves must cost no frame, or this would be more than
        // 4.
        EXPECT_EQ(b - a, 4);
        EXPECT_EQ(cFrame - b, c.framesForHalfSecond);
        // Time is the frame number divided by the rate: frame 20 at 10 frames per second has to
        // read 2 s. The small tolerance is for the rounding of the printed number.
        EXPECT_NEAR(t, cFrame / std::stod(c.fps), 1e-3);
    }
}

TEST_F(DriverTest, RealTimeRunsOnTheWallClock) {
    const auto start = std::chrono::steady_clock::now();
    // With the real-time option the 0.2 s must pass on the clock as well, where the fixed step
    // would be through in a few frames of computing. The check on the wall time below allows 10 ms
    // less than 0.2 s for differences between the two clocks.
    Outcome r = Script({{{"seconds", 0.2}}, {{"print", "t ${time}"}}}, {"--real-time", "--frames-per-second", "50"});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.code, 0) << r.err;
    double t = -1;
    for (const std::string& line : Lines(r.out)) std::sscanf(line.c_str(), "script: t %lf", &t);
    EXPECT_GE(t, 0.2);
    EXPECT_GE(wall, 0.19);
}

// The reachability step sets the device's network; the network watch of a scene reports it the next frame.
TEST_F(DriverTest, ReachabilityStepSetsTheDevicesNetwork) {
    // Replaces the fixture's Home by one object with the network watch on it, so its tree print
    // shows the last status the watch reported.
    Write(dir / "install" / "scenes" / "Home.json",
          R"({"objects":[{"name":"Net","id":1,"components":[{"type":"NetWorkCheck","id":2}]}]})");
    struct Case {
        std::string network;
        int status;
    };
    // The order makes each step a real change. The first tree print, before any step, already
    // reads 1, the value for "local", so starting with "local" would prove nothing. The readings
    // go 1, 0, 2, 1.
    const Case cases[] = {{"none", 0}, {"carrier", 2}, {"local", 1}};
    json steps = json::array({{{"frames", 1}}, {{"tree", "Net"}}});
    for (const Case& c : cases) {
        steps.push_back({{"reachability", c.network}});
        // The frame between the step and the tree print is needed, because the watch notices the
        // new network only when it is next updated.
        steps.push_back({{"frames", 1}});
        steps.push_back({{"tree", "Net"}});
    }
    Outcome r = Script(steps, {"--no-server"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int> seen;
    for (const std::string& line : Lines(r.out)) {
        const auto at = line.find("lastNetWorkStatus=");
        // The label "lastNetWorkStatus=" has 18 characters, so the number starts 18 places after
        // the match. atoi stops at the first character that is not a digit.
        if (at != std::string::npos) seen.push_back(std::atoi(line.c_str() + at + 18));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 1})) << r.out;

    Outcome bad = Script({{{"reachability", "wifi"}}}, {"--no-server"});
    EXPECT_EQ(bad.code, 2);
    ExpectOneLineReason(bad, "reachability must be");
}

// The save loop writes Character.json and the setting once a round and says so after each round.
TEST_F(DriverTest, SaveLoopWritesTheProfileAndSaysEachRound) {
    // A data root inside the scratch folder keeps the saved profile away from other runs and lets
    // the test find it afterwards at host/userinfo.
    Outcome r = Script({{{"saveLoop", 3}}}, {"--no-server", "--data-root", (dir / "root").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> said;
    // "script: saved " is 14 characters long, so what remains is the bare round number. Rounds
    // count from 0, and three rounds end with 2.
    for (const std::string& line : Lines(r.out))
        if (line.rfind("script: saved ", 0) == 0) said.push_back(line.substr(14));
    EXPECT_EQ(said, (std::vector<std::string>{"0", "1", "2"}));
    const json profile = json::parse(ReadAll(dir / "root" / "host" / "userinfo" / "Character.json"));
    ASSERT_TRUE(profile.is_object());
    // The values carry the number of the round that wrote them. After three rounds the haircut
    // must end in 2, which shows that the file on disk is the one from the last round and not from
    // an earlier one.
    EXPECT_EQ(profile.size(), 26u);
    EXPECT_EQ(profile["femalehaircut"], "http://127.0.0.1:8080/packs/female/haircut/item_2,"
                                        "http://127.0.0.1:8080/packs/female/haircut/item_2,g_haircut_2");
    // A negative number, a number written as text and a fraction are all refused while the script
    // is being checked, so no save takes place.
    for (const json& bad : {json(-1), json("3"), json(1.5)}) {
        Outcome refused = Script({{{"saveLoop", bad}}}, {"--no-server"});
        EXPECT_EQ(refused.code, 2) << bad.dump();
        ExpectOneLineReason(refused, "saveLoop takes a whole number");
    }
}

TEST_F(DriverTest, PutFileAndTreeUseTheHostFolders) {
    Write(dir / "profile.json", "{\"femalehaircut\":\"h01\"}");
    // Moves the user-info folder away from its default. The relative path is placed under the host
    // folder of the data root, and ${userInfo} in the script has to follow it, as the check on
    // people/me shows.
    Write(dir / "host.json", R"({"userInfoFolder": "people/me", "did": "dev-9"})");
    const fs::path dataRoot = dir / "data";
    Write(dir / "script.json",
          json{{"steps",
                {{{"putFile", {{"from", "profile.json"}, {"to", "${userInfo}/Character.json"}}}},
                 {{"putFile", {{"text", "hello"}, {"to", "${bundleFolder}/deep/er/note.txt"}}}},
                 {{"send", {"Nobody", "Nothing", "x"}}},
                 {{"frames", 1}},
                 {{"tree", true}}}}}
              .dump());
    Outcome r = Driver({"--script", (dir / "script.json").string(), "--config", (dir / "host.json").string(),
                    "--data-root", dataRoot.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dataRoot / "host" / "people" / "me" / "Character.json"), "{\"femalehaircut\":\"h01\"}");
    EXPECT_EQ(ReadAll(dataRoot / "host" / "bundles" / "deep" / "er" / "note.txt"), "hello");

    // The tree lists the scene and its objects, children indented below their parent.
    const auto lines = Lines(r.out);
    // Compares whole lines, indentation included, and gives the line index or -1. Two spaces mean
    // a root object and four its child, so finding "    Box" also proves its depth in the tree.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    };
    const int scene = at("scene Home"), board = at("  Board"), shelf = at("  Shelf"), box = at("    Box");
    ASSERT_GE(scene, 0) << r.out;
    EXPECT_LT(scene, board);
    EXPECT_LT(shelf, box);
    EXPECT_GE(board, 0);
}

TEST_F(DriverTest, ContentServerBecomesTheApiRootUnlessConfigured) {
    Write(dir / "content" / "api" / "v1" / "get_version_check.json", "{}");
    const json steps = {{{"print", "url ${rootUrl}"}}, {{"print", "content ${content}"}}};
    // "script: url " is 12 characters long, so the rest of the line is the address. An empty
    // string comes back when the print is missing, and the checks on it then fail.
    auto urlOf = [&](const Outcome& r) {
        for (const std::string& line : Lines(r.out))
            if (line.rfind("script: url ", 0) == 0) return line.substr(12);
        return std::string();
    };
    // Without a configured address the driver serves the content folder itself and makes that
    // server the API root. The port is not fixed, so the test reads it from the printed address
    // and asks only that it is above 0.
    Outcome served = Script(steps, {"--content", (dir / "content").string()});
    ASSERT_EQ(served.code, 0) << served.err;
    int port = 0;
    EXPECT_EQ(std::sscanf(urlOf(served).c_str(), "http://127.0.0.1:%d/", &port), 1) << urlOf(served);
    EXPECT_GT(port, 0);
    EXPECT_NE(served.out.find("script: content " + (dir / "content").string() + "\n"), std::string::npos) << served.out;

    Write(dir / "host.json", R"({"rootUrl": "http://example.invalid/api/"})");
    // Both a content folder and a configured address are given here, and the configured one must
    // win. Names ending in .invalid are reserved and do not resolve, so nothing outside is
    // reached.
    Outcome configured = Script(steps, {"--content", (dir / "content").string(), "--config", (dir / "host.json").string()});
    ASSERT_EQ(configured.code, 0) << configured.err;
    EXPECT_EQ(urlOf(configured), "http://example.invalid/api/");

    // A content folder that does not exist is a mistake on the command line, so it ends with code
    // 2 like the others, and not with a server that answers nothing.
    Outcome missing = Script(steps, {"--content", (dir / "nothing").string()});
    EXPECT_EQ(missing.code, 2);
    ExpectOneLineReason(missing, "no content folder");
}

TEST_F(DriverTest, BadHostSetupFailsWithItsReason) {
    Write(dir / "host.json", R"({"userInfoFolder": "x", "colour": "red"})");
    // An unknown key is refused even though the known key beside it is valid, so a misspelt
    // setting is not silently dropped. The frame limit is there to end the run should the driver
    // start after all.
    Outcome r = Driver({"--config", (dir / "host.json").string(), "--frames", "1"});
    EXPECT_EQ(r.code, 2);
    ExpectOneLineReason(r, "unknown configuration key \"colour\"");

    // A plugin file that is missing and a first scene that is missing show only once the driver is
    // starting up. These two runs therefore end with code 1, where the bad configuration above
    // gives 2.
    r = Driver({"--plugin", (dir / "libMissing.so").string(), "--frames", "1"});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "libMissing.so");

    // This must come after the plugin run, because from here on the fixture has no Home scene to
    // start in.
    fs::remove(dir / "install" / "scenes" / "Home.json");
    r = Driver({"--frames", "1"});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "the first scene \"Home\" could not be loaded");
}

}  // namespace

namespace {

// The demo as shipped: the system's own scenes and the demo script.
TEST_F(DriverTest, DemoScriptPrintsTheSceneProtocolInOrder) {
    // The last argument is false, so the shipped scenes are used and not the small fixture. One
    // run of the whole demo is made, and all the checks below read the same output and the
    // pictures it left in the output folder.
    Outcome r = Driver({"--script", std::string(TAVIMO_SOURCE_DIR) + "/host/scripts/demo.json", "--output", (dir / "out").string()},
                       false);
    ASSERT_EQ(r.code, 0) << r.err;

    // The profile's packs arrived, and the user's avatar was drawn from the front.
    std::vector<std::string> downloadCalls;
    for (const std::string& line : Lines(r.out))
        if (line.rfind("host: _unityDownload", 0) == 0) downloadCalls.push_back(line);
    ASSERT_FALSE(downloadCalls.empty()) << r.out;
    // The status call must be the last of the download calls: progress may be reported any number
    // of times before it, but nothing may follow the report that the data is complete.
    EXPECT_EQ(downloadCalls.back(), "host: _unityDownloadDataStatus(\"true\")");
    EXPECT_NE(r.out.find("script: user avatar front view " + (dir / "out" / "user_front.png").string() + " (512x512)"),
              std::string::npos)
        << r.out;
    const std::string png = ReadAll(dir / "out" / "user_front.png");
    platform::DecodedImage image;
    ASSERT_TRUE(platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), image));
    ASSERT_EQ(image.width, 512);
    int covered = 0;
    // Index 3 is the alpha byte of the first pixel and the step of 4 goes from pixel to pixel.
    // Fully opaque pixels are counted, and more than 512 * 512 / 20 = 13107 of them are wanted, so
    // an empty or nearly empty picture fails.
    for (size_t i = 3; i < image.rgba.size(); i += 4) covered += image.rgba[i] == 255;
    EXPECT_GT(covered, 512 * 512 / 20) << "the avatar fills a good part of the picture";

    std::vector<std::string> sceneCalls;
    double readyTime = -1;
    int readyFrame = -1;
    for (const std::string& line : Lines(r.out)) {
        // The fragment "_loadScene" catches both the scene notice and the assets notice, which
        // keeps their order relative to each other in one list.
        if (line.rfind("host: ", 0) == 0 && line.find("_loadScene") != std::string::npos) sceneCalls.push_back(line);
        std::sscanf(line.c_str(), "script: Home ready at frame %d, %lf s", &readyFrame, &readyTime);
    }
    const std::vector<std::string> expected = {
        "host: _loadSceneComplete(\"Home\")",
        "host: _loadSceneAssetsComplete(\"Home\")",
        "host: _loadSceneComplete(\"Character Setup\")",
        "host: _loadSceneAssetsComplete(\"Character Setup\")",
        "host: _loadSceneComplete(\"Home\")",
        "host: _loadSceneAssetsComplete(\"Home\")",
    };
    // Later sections of the demo load more scenes, so only the first six calls are compared. This
    // check has to stop the test when there are fewer, because the iterator below would otherwise
    // run past the end.
    ASSERT_GE(sceneCalls.size(), expected.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(sceneCalls.begin(), sceneCalls.begin() + static_cast<long>(expected.size())), expected)
        << r.out;

    // At the default 30 frames per second: one frame, then 0.2 s of engine time.
    EXPECT_NEAR(readyTime, 1.0 / 30 + 0.2, 0.5 / 30) << r.out;
    // The Home host messages reached the one permanent Home.
    EXPECT_NE(r.out.find("loadParam=\"Select Clothes\""), std::string::npos) << r.out;

    // The editor's block: a downloaded haircut saved, then an unchanged save, then a downloaded suit saved from
    // the clothes page, each ending the edit in order.
    std::vector<std::string> editorCalls;
    // Every line starting with "script: " decides anew whether the editor's section is open, and
    // host calls are kept only while it is. The same calls made by other sections are left out
    // this way.
    bool inEditor = false;
    for (const std::string& line : Lines(r.out)) {
        // The block runs from an "editor:" line to the next line of another section.
        if (line.rfind("script: ", 0) == 0) inEditor = line.rfind("script: editor:", 0) == 0;
        if (!inEditor || line.rfind("host: ", 0) != 0) continue;
        for (const char* name : {"_unityFeatureChangeEvent", "_unityCallNativeAddPage", "_unityCallbacFeatureIsChanged",
                                 "_setUpComplete", "_wantToBack"})
            if (line.rfind(std::string("host: ") + name + "(", 0) == 0) editorCalls.push_back(line);
    }
    // Five calls for the haircut, three for the unchanged save and five for the suit make 13. The
    // test stops on another number, since the checks below address the calls by index.
    ASSERT_EQ(editorCalls.size(), 13u) << r.out;
    EXPECT_EQ(editorCalls[0].rfind("host: _unityFeatureChangeEvent(", 0), 0u);
    EXPECT_NE(editorCalls[0].find("g_hair_a084"), std::string::npos) << editorCalls[0];
    EXPECT_EQ(editorCalls[1], "host: _unityCallNativeAddPage()");
    EXPECT_EQ(editorCalls[2].rfind("host: _unityCallbacFeatureIsChanged(\"1\", \"{", 0), 0u) << editorCalls[2];
    // The host call prints the profile as a quoted argument, so each quotation mark inside it is
    // preceded by a backslash in the output. The pattern has to contain that backslash too.
    EXPECT_NE(editorCalls[2].find("\\\"femalehaircut\\\":\\\"g_hair_a084\\\""), std::string::npos) << editorCalls[2];
    // The palette's third haircut colour (170, 120, 70) and the fourth skin colour (214, 160, 120) were saved.
    EXPECT_NE(editorCalls[2].find("\\\"femalehaircutcolor\\\":\\\"RGBA(0.667, 0.471, 0.275, 1.000)\\\""), std::string::npos)
        << editorCalls[2];
    // Each channel is the colour's byte divided by 255 and printed with three decimals: 214 / 255
    // = 0.839, 160 / 255 = 0.627 and 120 / 255 = 0.471.
    EXPECT_NE(editorCalls[2].find("\\\"femaleskincolor\\\":\\\"RGBA(0.839, 0.627, 0.471, 1.000)\\\""), std::string::npos)
        << editorCalls[2];
    EXPECT_EQ(editorCalls[3], "host: _setUpComplete(\"2\")");
    EXPECT_EQ(editorCalls[4], "host: _wantToBack()");
    // A save without changes is reported with "0" and an empty profile. No feature change and no
    // added page come before it, but the edit still ends with the same two calls as a real one.
    EXPECT_EQ(editorCalls[5], "host: _unityCallbacFeatureIsChanged(\"0\", \"\")");
    EXPECT_EQ(editorCalls[6], "host: _setUpComplete(\"2\")");
    EXPECT_EQ(editorCalls[7], "host: _wantToBack()");
    EXPECT_EQ(editorCalls[8].rfind("host: _unityFeatureChangeEvent(", 0), 0u);
    EXPECT_NE(editorCalls[8].find("femalesuit"), std::string::npos) << editorCalls[8];
    EXPECT_NE(editorCalls[8].find("g_a115"), std::string::npos) << editorCalls[8];
    EXPECT_EQ(editorCalls[9], "host: _unityCallNativeAddPage()");
    EXPECT_EQ(editorCalls[10].rfind("host: _unityCallbacFeatureIsChanged(\"1\", \"{", 0), 0u) << editorCalls[10];
    EXPECT_NE(editorCalls[10].find("\\\"femalesuit\\\":\\\"g_a115\\\""), std::string::npos) << editorCalls[10];
    EXPECT_EQ(editorCalls[11], "host: _setUpComplete(\"2\")");
    EXPECT_EQ(editorCalls[12], "host: _wantToBack()");
    EXPECT_NE(r.out.find("script: editor: g_a115 downloading"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script: editor: g_a115 unpacked"), std::string::npos) << r.out;
    // The worn suit's garments are on the avatar and its "hidehair" hid the hair.
    const size_t suitTree = r.out.find("script: editor: the user's avatar in the suit, its hair hidden");
    ASSERT_NE(suitTree, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sharedMesh={\"asset\":\"g_a115_tops_geo\"}", suitTree), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    Hair (inactive)", suitTree), std::string::npos) << r.out;
    // The sex selection block: the choice opens the editor only after the selection scene is in, Back in the
    // editor returns to the choice, and Back there ends with the host told.
    std::vector<std::string> sexCalls;
    bool inSex = false;
    for (const std::string& line : Lines(r.out)) {
        if (line.rfind("script: ", 0) == 0) inSex = line.rfind("script: sex selection:", 0) == 0;
        if (inSex && (line.rfind("host: _loadSceneComplete(", 0) == 0 || line.rfind("host: _wantToBack(", 0) == 0))
            sexCalls.push_back(line);
    }
    // At least four calls are needed before the first, second and last can be read and the search
    // can begin at the third. That search skips the opening of the section, so only a return to
    // the selection scene counts.
    ASSERT_GE(sexCalls.size(), 4u) << r.out;
    EXPECT_EQ(sexCalls.front(), "host: _loadSceneComplete(\"Sex Selection\")");
    EXPECT_EQ(sexCalls[1], "host: _loadSceneComplete(\"Character Setup\")");
    EXPECT_NE(std::find(sexCalls.begin() + 2, sexCalls.end(), "host: _loadSceneComplete(\"Sex Selection\")"), sexCalls.end());
    EXPECT_EQ(sexCalls.back(), "host: _wantToBack()");
    // Lines of the blocks whose prints start with `prefix`, up to the next print of another block (a print
    // "script: <words>: ..."; the driver's own lines, as "script: removed <file>", belong to the block they are in).
    auto block = [&](const std::string& prefix) {
        std::vector<std::string> lines;
        bool in = false;
        for (const std::string& line : Lines(r.out)) {
            if (line.rfind("script: ", 0) == 0) {
                // Position 8 is the first character after "script: ". A line is a header when only
                // lower-case letters and spaces stand between there and the first colon. "script:
                // first run: Back shown" is one; "script: removed /tmp/x/Character.json" has no
                // such colon, so it stays in the block that is open.
                const size_t colon = line.find(':', 8);
                const bool header = colon != std::string::npos &&
                                    line.find_first_not_of("abcdefghijklmnopqrstuvwxyz ", 8) == colon;
                if (header) in = line.rfind("script: " + prefix, 0) == 0;
            }
            if (in) lines.push_back(line);
        }
        return lines;
    };
    // The outer loop goes over the lines, so the calls keep the order in which they were made,
    // whatever the order of the names. The bracket added to each name makes it match in full and
    // not as the start of a longer one.
    auto hostCalls = [](const std::vector<std::string>& lines, std::initializer_list<const char*> names) {
        std::vector<std::string> calls;
        for (const std::string& line : lines)
            for (const char* name : names)
                if (line.rfind(std::string("host: ") + name + "(", 0) == 0) calls.push_back(line);
        return calls;
    };
    // The first run: with the profile removed Back is hidden until showBackBtn, the male choice opens the
    // editor on the male defaults (the suit that ships with the app, not the user's female parts), and Back
    // there tells the host and returns to a choice whose Back is hidden again.
    const std::vector<std::string> firstRun = block("first run:");
    ASSERT_FALSE(firstRun.empty()) << r.out;
    const auto removed = std::find_if(firstRun.begin(), firstRun.end(), [](const std::string& line) {
        return line.rfind("script: removed ", 0) == 0 && line.size() > 15 && line.ends_with("/Character.json");
    });
    EXPECT_NE(removed, firstRun.end()) << r.out;
    // The list is exact, so an extra scene load or a second back call inside the section fails the
    // test too. Back in the editor is reported to the host before the selection scene comes in
    // again.
    EXPECT_EQ(hostCalls(firstRun, {"_loadSceneComplete", "_wantToBack"}),
              (std::vector<std::string>{"host: _loadSceneComplete(\"Home\")", "host: _loadSceneComplete(\"Sex Selection\")",
                                        "host: _loadSceneComplete(\"Character Setup\")", "host: _wantToBack()",
                                        "host: _loadSceneComplete(\"Sex Selection\")"}))
        << r.out;
    // Both start at -1 and are set only by a matching print. Asking for a hidden frame of at least
    // 0 and a shown frame above it therefore proves that both prints came, and in that order.
    int hidden = -1, shown = -1;
    for (const std::string& line : firstRun) {
        std::sscanf(line.c_str(), "script: first run: Back hidden at frame %d", &hidden);
        std::sscanf(line.c_str(), "script: first run: Back shown at frame %d", &shown);
    }
    EXPECT_GE(hidden, 0) << r.out;
    EXPECT_GT(shown, hidden) << r.out;
    // All lines of the section are joined, not just those of a tree print. The two searches for
    // female parts below expect to find nothing, so they cover everything the section printed.
    std::string maleTree;
    for (const std::string& line : firstRun) maleTree += line + "\n";
    for (const char* mesh : {"b_a329_tops_geo", "b_a329_bottoms_geo", "b_a329_shoes_geo", "b_hair_a022_geo", "b_glasses_a000_geo"})
        EXPECT_NE(maleTree.find("sharedMesh={\"asset\":\"" + std::string(mesh) + "\"}"), std::string::npos) << mesh << "\n" << maleTree;
    EXPECT_EQ(maleTree.find("g_a115"), std::string::npos) << "none of the user's female parts";
    // Wider than the check before it: no mesh whose asset name starts with "g_" may be worn,
    // whichever item it belongs to. The expected male meshes start with "b_".
    EXPECT_EQ(maleTree.find("sharedMesh={\"asset\":\"g_"), std::string::npos) << maleTree;

    // The friend's profile: its packs come from the content server, then the avatar stands at the host's
    // offset; the drag turns it the other way round, it swings back to exactly no turn, and Back tells the host.
    const std::vector<std::string> friendLines = block("friend:");
    ASSERT_FALSE(friendLines.empty()) << r.out;
    // The order matters here: the packs have arrived before the host is asked for the offset, and
    // the back call ends the section. Progress calls are left out of the exact list and only have
    // to be present.
    EXPECT_EQ(hostCalls(friendLines, {"_loadSceneAssetsComplete", "_unityDownloadDataStatus", "_unityGetProfileCharacterOffset",
                                      "_wantToBack"}),
              (std::vector<std::string>{"host: _loadSceneAssetsComplete(\"Profile\")", "host: _unityDownloadDataStatus(\"true\")",
                                        "host: _unityGetProfileCharacterOffset() -> \"-0.35\"", "host: _wantToBack()"}))
        << r.out;
    EXPECT_FALSE(hostCalls(friendLines, {"_unityDownloadProcess"}).empty()) << "the friend's packs were downloaded";
    std::vector<std::string> friendAvatar;  // the avatar's own line in each of the three tree prints
    std::string friendTree;
    bool firstTree = false;
    for (const std::string& line : friendLines) {
        // The flag is on from this one print up to the next "script: " line, so friendTree holds
        // the first tree print alone. The avatar's own line, in contrast, is collected from the
        // whole section, which gives one entry for each tree print.
        if (line.rfind("script: ", 0) == 0) firstTree = line == "script: friend: the friend's avatar with what each part updater applied";
        if (firstTree) friendTree += line + "\n";
        if (line.rfind("  OtherMaleCharacter ", 0) == 0) friendAvatar.push_back(line);
    }
    for (const char* mesh : {"b_a330_tops_geo", "b_a330_bottoms_geo", "b_a330_shoes_geo", "b_hair_a023_geo"})
        EXPECT_NE(friendTree.find("sharedMesh={\"asset\":\"" + std::string(mesh) + "\"}"), std::string::npos) << mesh << "\n" << friendTree;
    ASSERT_EQ(friendAvatar.size(), 3u) << r.out;
    // The height is the offset the host returned, -0.35. The line ends after the position: a
    // rotation is printed only when there is one, and before the drag there is none.
    EXPECT_EQ(friendAvatar[0], "  OtherMaleCharacter @(0.000000, -0.350000, 0.000000)");
    float turnX = -1, turnY = -1, turnZ = -1;
    // The position is written out in the pattern, so reading three numbers also proves that the
    // drag turned the avatar without moving it.
    ASSERT_EQ(std::sscanf(friendAvatar[1].c_str(), "  OtherMaleCharacter @(0.000000, -0.350000, 0.000000) rot(%f, %f, %f)", &turnX,
                          &turnY, &turnZ),
              3)
        << friendAvatar[1];
    EXPECT_EQ(turnX, 0.0f);
    EXPECT_EQ(turnZ, 0.0f);
    // Angles are printed from 0 to 360, so a turn of -100 degrees reads 260. The swing back leads
    // towards 360, and after its first frame the value must lie strictly between the two.
    EXPECT_GT(turnY, 260.0f) << "+100 px turns it by about -100 degrees, less the first frame of the swing back";
    EXPECT_LT(turnY, 360.0f);
    // The whole line must equal the first one, which has no rotation part. A small remaining angle
    // would add one, so coming close to zero is not enough.
    EXPECT_EQ(friendAvatar[2], friendAvatar[0]);

    // The item was fetched from the local content server while its badge showed the progress.
    EXPECT_NE(r.out.find("script: editor: g_hair_a084 downloading"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script: editor: g_hair_a084 on the device"), std::string::npos) << r.out;
    // The tree print of the avatar in the editor names what each part updater put on.
    const size_t tree = r.out.find("script: editor: the user's avatar with what each part updater applied");
    ASSERT_NE(tree, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sharedMesh={\"asset\":\"g_hair_a084_geo\"}", tree), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sharedMesh={\"asset\":\"g_glasses_a001_geo\"}", tree), std::string::npos) << r.out;
    // The saved edit is on the avatar: its front view after the edit shows another haircut.
    const std::string edited = ReadAll(dir / "out" / "user_edited_front.png");
    platform::DecodedImage after;
    ASSERT_TRUE(platform::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(edited.data()), edited.size()), after));
    // The loop below uses one index for both pictures, so their sizes have to be equal before it
    // runs.
    ASSERT_EQ(after.rgba.size(), image.rgba.size());
    int changed = 0;
    // i is the red byte of a pixel and i + 3 its alpha byte. A pixel counts once when the
    // differences of these two together exceed 60, so faint shading changes are ignored, while a
    // changed outline or another hair colour is seen.
    for (size_t i = 0; i < after.rgba.size(); i += 4)
        changed += std::abs(int(after.rgba[i]) - int(image.rgba[i])) + std::abs(int(after.rgba[i + 3]) - int(image.rgba[i + 3])) > 60;
    EXPECT_GT(changed, 500) << "the new haircut changes the picture";  // about 2,000 pixels differ
}

}  // namespace

namespace {

// Each waitCall looks only after the call the previous one matched, so one call never satisfies two waits.
TEST_F(DriverTest, WaitCallMatchesEachCallOnce) {
    // Like Script, but with the shipped scenes in place of the fixture's, which is why it writes
    // the script file and calls Driver itself.
    auto run = [&](const json& steps) {
        Write(dir / "script.json", json{{"steps", steps}}.dump());
        return Driver({"--script", (dir / "script.json").string()}, false);
    };
    const json first = {{"waitCall", "_loadSceneComplete"}, {"args", {"Home"}}, {"timeout", 1}};
    const json again = {{"waitCall", "_loadSceneComplete"}, {"args", {"Home"}}, {"timeout", 0.5}};

    // Starting up reports Home once. The first wait uses that call up, and the second, though it
    // asks for the same thing, has to time out.
    Outcome twice = run({first, again});
    EXPECT_EQ(twice.code, 1);
    ExpectOneLineReason(twice, "script step 2: waitCall _loadSceneComplete(\"Home\") not seen within 0.5 s");

    // Asking for the current scene repeats only the load notice.
    Outcome repeated = run({first,
                            {{"waitCall", "_loadSceneAssetsComplete"}, {"args", {"Home"}}},
                            {{"send", {"SceneLoader", "LoadScene", "Home"}}},
                            again,
                            {{"seconds", 1}}});
    ASSERT_EQ(repeated.code, 0) << repeated.err;
    std::vector<std::string> hostLines;
    for (const std::string& line : Lines(repeated.out))
        if (line.rfind("host: _loadScene", 0) == 0) hostLines.push_back(line);
    EXPECT_EQ(hostLines, (std::vector<std::string>{"host: _loadSceneComplete(\"Home\")",
                                                   "host: _loadSceneAssetsComplete(\"Home\")",
                                                   "host: _loadSceneComplete(\"Home\")"}));
}

}  // namespace

namespace {

// The user-interface steps: a tap flips a toggle, setToggle sets it, the waits see the object and the toggle
// change, and a tap on something that is not there ends the run naming the path.
TEST_F(DriverTest, UserInterfaceStepsByScenePath) {
    Write(dir / "install" / "scenes" / "Home.json", R"({"objects":[
        {"name":"Panel","id":1,"children":[
          {"name":"Switch","id":2,"components":[{"type":"Toggle","id":3,"fields":{"isOn":false}}]},
          {"name":"Flash","id":4,"components":[{"type":"HideSelf","id":5}]}]}]})");
    // The toggle starts off, so the tap has to turn it on and setToggle has to turn it off again.
    // The time-outs of 0.1 s are three frames at the default rate, which leaves no room for a slow
    // reaction.
    Outcome r = Script({{{"tap", "Panel/Switch"}},
                        {{"waitToggle", "Panel/Switch"}, {"on", true}, {"timeout", 0.1}},
                        {{"setToggle", "Panel/Switch"}, {"on", false}},
                        {{"waitToggle", "Panel/Switch"}, {"on", false}, {"timeout", 0.1}},
                        {{"waitObject", "Panel/Flash"}, {"active", false}, {"timeout", 2}},
                        {{"print", "flash gone at ${time}"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    double gone = -1;
    for (const std::string& line : Lines(r.out)) std::sscanf(line.c_str(), "script: flash gone at %lf", &gone);
    // Flash is hidden by its own component and not by a step. The time is engine time, so the
    // tolerance of 0.1 s means three frames and does not depend on the machine.
    EXPECT_NEAR(gone, 0.3, 0.1) << r.out;

    r = Script({{{"tap", "Panel/Missing"}}});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "script step 1: no active object Panel/Missing");
    // No "active" key is given, and the reason still says "active": waiting for an object to be
    // there and switched on is the default.
    r = Script({{{"waitObject", "Panel/Missing"}, {"timeout", 0.2}}});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "waitObject \"Panel/Missing\" active not seen within 0.2 s");
    // Panel exists and is active but has no Toggle, so the complaint is about the toggle and not
    // about the object.
    r = Script({{{"setToggle", "Panel"}}});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "no active toggle Panel");
    // The path is right, but "yes" is not a boolean. That can be seen without a scene, so the code
    // is 2 and not 1.
    r = Script({{{"waitToggle", "Panel/Switch"}, {"on", "yes"}}});
    EXPECT_EQ(r.code, 2);

    // A tree print of one object: its subtree only; a missing object ends the run.
    r = Script({{{"tree", "Panel/Switch"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    // The chosen object is printed as the root of its own tree: its name has no indentation and
    // its components stand two spaces in. Flash is a sibling under the same panel and must not
    // appear.
    EXPECT_NE(r.out.find("Switch\n  [Toggle] "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Flash"), std::string::npos) << r.out;
    r = Script({{{"tree", "Panel/Missing"}}});
    EXPECT_EQ(r.code, 1);
    ExpectOneLineReason(r, "script step 1: no active object Panel/Missing");
}

}  // namespace

#include <gif_lib.h>

namespace {

// The demo's GIF section: the generator's frame set becomes frames.gif beside the frames, then the still.
TEST_F(DriverTest, DemoScriptLeavesAnAnimatedFramesGif) {
    const fs::path root = dir / "root";
    // No output folder is given here. The data root is set because the frame sets are written
    // below its host folder, where the test looks for them.
    Outcome r = Driver({"--data-root", root.string(), "--script", std::string(TAVIMO_SOURCE_DIR) + "/host/scripts/demo.json"}, false);
    ASSERT_EQ(r.code, 0) << r.err;
    // The progress text of the GIF writer reaches the host through this call. Seeing it is
    // expected in a run that succeeds, so the name alone does not mean that something failed.
    EXPECT_NE(r.out.find("host: _margeGifFromNativeError(\"MargeGifFromNative Gif Rending now ..\")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (21 frames, 320x320)"), std::string::npos) << "a 2 s clip gives 21 frames: " << r.out;
    const fs::path gifFolder = root / "host" / "gif";
    const fs::path gif = gifFolder / "frames.gif";
    ASSERT_TRUE(fs::exists(gif)) << r.out;
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.string().c_str(), &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    // Opening the file reads only its header. DGifSlurp goes through all the images, so ImageCount
    // is the number actually stored, and it must agree with the 21 frames the driver printed.
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->ImageCount, 21);
    DGifCloseFile(file, &error);
    // The still goes to its own folder, so the frame set stays for a person to watch: exactly two frames.
    const fs::path still = root / "host" / "still";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(still)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0.png", "1.png", "frames.gif"}));
}

}  // namespace

namespace {

// defaultBundles leaves only the bundles that ship with the app; putFile's replace rewrites texts; renderUser
// without avatar templates fails with a reason.
TEST_F(DriverTest, BundleFolderProfileAndRenderSteps) {
    // The source holds a single file, a folder and a pack with a further number in its name, and
    // the target already holds an old pack. Only the first two may be there afterwards: the old
    // pack is cleared away and the numbered one is not copied.
    Write(dir / "src" / "g_head_a", "head");
    Write(dir / "src" / "g_a114" / "g_tops", "suit part");
    Write(dir / "src" / "g_hair_a999_123", "downloaded");
    Write(dir / "profile.json", R"({"femalehaircut":"http://127.0.0.1:8080/a,http://127.0.0.1:8080/b,b"})");
    const fs::path bundles = dir / "root" / "host" / "bundles";
    Write(bundles / "old_pack_1", "old");
    Outcome r = Script({{{"defaultBundles", (dir / "src").string()}},
                        {{"putFile", {{"from", (dir / "profile.json").string()},
                                      {"to", "${userInfo}/Character.json"},
                                      {"replace", {{"http://127.0.0.1:8080/", "http://other:1/"}}}}}}},
                       {"--data-root", (dir / "root").string(), "--no-server"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(bundles)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"g_a114", "g_head_a"}));
    // The folder has to arrive with its contents and not just as a name.
    EXPECT_EQ(ReadAll(bundles / "g_a114" / "g_tops"), "suit part");
    EXPECT_EQ(ReadAll(dir / "root" / "host" / "userinfo" / "Character.json"),
              R"({"femalehaircut":"http://other:1/a,http://other:1/b,b"})");

    // The fixture's Home has no avatar in it, so this step passes the check of the script and
    // fails only when it runs, with code 1. No picture may be left that could be mistaken for a
    // result.
    Outcome render = Script({{{"renderUser", "front.png"}}}, {"--output", (dir / "out").string()});
    EXPECT_EQ(render.code, 1);
    ExpectOneLineReason(render, "the user's avatar could not be made");
    EXPECT_FALSE(fs::exists(dir / "out" / "front.png"));
}

}  // namespace

namespace {

// removeFile takes one file inside the folders a script may change; everything else is refused and kept.
TEST_F(DriverTest, RemoveFileTakesOneFileInsideTheHostsFolders) {
    const fs::path data = dir / "data";
    const fs::path outside = dir / "outside.txt";
    Write(outside, "keep");
    // The second removal finds nothing, which is reported but is not an error. A script can
    // therefore ask for a clean state without knowing whether the file is there.
    Outcome r = Script({{{"putFile", {{"text", "{}"}, {"to", "${userInfo}/Character.json"}}}},
                        {{"removeFile", "${userInfo}/Character.json"}},
                        {{"removeFile", "${userInfo}/Character.json"}}},
                       {"--data-root", data.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The driver prints the resolved path, so the expected one is resolved too, in case the
    // temporary folder is itself reached through a link. The weak form is needed because the file
    // is already gone by now, and fs::canonical fails on a missing path.
    const fs::path profile = fs::weakly_canonical(data / "host" / "userinfo" / "Character.json");
    EXPECT_NE(r.out.find("script: removed " + profile.string() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script: no file " + profile.string() + " to remove\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(profile));

    fs::create_directories(data / "host" / "userinfo" / "folder");
    fs::create_symlink(outside, data / "host" / "userinfo" / "link.txt");
    struct Case {
        std::string path, reason;
    };
    // Three steps up from userinfo lead through host and data to the scratch folder, so the second
    // row names the same existing file as the first. It has to be refused for where it ends,
    // although its text begins inside an allowed folder.
    const std::vector<Case> cases = {
        {outside.string(), "outside the host's folders"},
        {"${userInfo}/../../../outside.txt", "outside the host's folders"},
        {"${userInfo}/link.txt", "outside the host's folders"},  // a link is followed before the check
        {"${data}/scenes/Home.json", "outside the host's folders"},  // the install data is not the app's to change
        {"${root}", "outside the host's folders"},                   // a folder itself, not a file in it
        {"${userInfo}/folder", "not a file"},
        {"userinfo/Character.json", "not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        r = Script({{{"removeFile", c.path}}}, {"--data-root", data.string()});
        // Where a path leads is known only when the step runs, so these end with code 1. The empty
        // path further down can be refused before the start and gives 2.
        EXPECT_EQ(r.code, 1);
        ExpectOneLineReason(r, c.reason);
    }
    // A refusal must also leave everything in place. The outside file is checked by its content,
    // as three of the rows lead to it.
    EXPECT_EQ(ReadAll(outside), "keep");
    EXPECT_TRUE(fs::exists(dir / "install" / "scenes" / "Home.json"));
    EXPECT_TRUE(fs::is_directory(data / "host" / "userinfo" / "folder"));

    r = Script({{{"removeFile", ""}}});
    EXPECT_EQ(r.code, 2);
    ExpectOneLineReason(r, "script step 1: removeFile needs a file path");
}

// drag moves from an object's centre by screen pixels; the run fails when no drag begins there.
TEST_F(DriverTest, DragStepOnAScenePath) {
    // The list is a scroll view whose content refers to the Content object's RectTransform by its
    // id, 21. Inertia is off, so the content stops where the drag leaves it and its position can
    // be compared exactly. Label has nothing that could take a drag.
    Write(dir / "install" / "scenes" / "Home.json", R"({"objects":[
        {"name":"Canvas","id":1,"components":[
          {"type":"RectTransform","id":2,"fields":{"sizeDelta":[400,400]}},{"type":"Canvas","id":3}],
         "children":[
          {"name":"List","id":10,"components":[
             {"type":"RectTransform","id":11,"fields":{"sizeDelta":[200,200]}},
             {"type":"ScrollRect","id":12,"fields":{"content":{"ref":21},"inertia":false,"movementType":0}}],
           "children":[{"name":"Content","id":20,"components":[
             {"type":"RectTransform","id":21,"fields":{"sizeDelta":[200,2000]}}]}]},
          {"name":"Label","id":30,"components":[{"type":"RectTransform","id":31,"fields":{"sizeDelta":[100,50]}}]}]}]})");
    // The movement is spread over 6 frames. One more frame passes before Content is printed, so
    // its position is read after the drag is over.
    Outcome r = Script({{{"drag", {{"path", "Canvas/List"}, {"by", {0, 120}}, {"frames", 6}}}}, {{"frames", 1}}, {{"tree", "Canvas/List/Content"}}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("anchoredPosition=[0.0,120.0]"), std::string::npos) << r.out;  // moved by the whole drag

    struct Case {
        json step;
        int code;
        std::string reason;
    };
    // The first two rows are well formed and fail in the scene, with code 1: Label is there but
    // takes no drag, and Missing is not there. The other four are wrong in the script itself and
    // give code 2.
    const std::vector<Case> cases = {
        {{{"drag", {{"path", "Canvas/Label"}, {"by", {0, 120}}}}}, 1, "script step 1: nothing took the drag on Canvas/Label"},
        {{{"drag", {{"path", "Canvas/Missing"}, {"by", {0, 120}}}}}, 1, "script step 1: no active object Canvas/Missing"},
        {{{"drag", {{"path", "Canvas/List"}}}}, 2, "drag needs \"path\" and \"by\""},
        {{{"drag", {{"path", "Canvas/List"}, {"by", {0, 120}}, {"frames", 0}}}}, 2, "drag's frames must be a whole number from 1"},
        {{{"drag", {{"path", "Canvas/List"}, {"by", {0, 120}}, {"speed", 1}}}}, 2, "unknown key \"speed\" in drag"},
        {{{"drag", {{"path", "Canvas/List"}, {"by", {0}}}}}, 2, "drag's by must be a screen position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.dump());
        r = Script(json::array({c.step}));
        EXPECT_EQ(r.code, c.code);
        ExpectOneLineReason(r, c.reason);
    }
}

}  // namespace

namespace {

// fillBoothFile gives every resource of a saved booth file the path of its file in the host's folder, as the
// host app does before a full booth render; a name that is not a plain file name, or has no file, is refused.
TEST_F(DriverTest, FillBoothFileNamesEachResourcesLocalFile) {
    const fs::path res = dir / "booth";
    // Files for poses and emoji have no extension, while stickers and backgrounds are .png files.
    // The booth file names both kinds without an extension, so the step has to add it where it
    // belongs.
    for (const char* f : {"emoji/female_e1", "pose/p1", "sticker/star.png", "background/sky.png"}) Write(res / f, "x");
    // Builds a saved booth file in which only the sticker's name varies. Action "1" is looked up
    // in the emoji folder and "2" in the pose folder; the entry with "9" belongs to neither and
    // must keep its empty path.
    auto booth = [](const std::string& sticker) {
        return json{{"character_bg", "sky"},
                    {"character_bg_url", ""},
                    {"charater_config", json::array({{{"res", "female_e1"}, {"res_url", ""}, {"action", "1"}},
                                                     {{"res", "p1"}, {"res_url", ""}, {"action", "2"}},
                                                     {{"res", "other"}, {"res_url", ""}, {"action", "9"}}})},
                    {"sticker_config", json::array({{{"res", sticker}, {"res_url", ""}}})}}
            .dump();
    };
    const fs::path out = dir / "out";
    // The relative target filled.json ends up in the output folder, while the source and the
    // resource folder are given as full paths.
    Outcome r = Script({{{"putFile", {{"text", booth("star")}, {"to", (dir / "saved.json").string()}}}},
                        {{"fillBoothFile", {{"from", (dir / "saved.json").string()}, {"to", "filled.json"}, {"folder", res.string()}}}}},
                       {"--output", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The four are the background, the emoji, the pose and the sticker. The entry with action "9"
    // is not counted.
    EXPECT_NE(r.out.find("(4 paths filled)"), std::string::npos) << r.out;
    const json filled = json::parse(ReadAll(out / "filled.json"));
    EXPECT_EQ(filled["character_bg_url"], (res / "background" / "sky.png").string());
    EXPECT_EQ(filled["charater_config"][0]["res_url"], (res / "emoji" / "female_e1").string());
    EXPECT_EQ(filled["charater_config"][1]["res_url"], (res / "pose" / "p1").string());
    EXPECT_EQ(filled["charater_config"][2]["res_url"], "");
    EXPECT_EQ(filled["sticker_config"][0]["res_url"], (res / "sticker" / "star.png").string());
    // The first name would lead back to the existing star.png, so it has to be refused for its
    // form and not for a missing file. The second is a plain name without a file, and the third is
    // empty.
    for (const char* bad : {"../sticker/star", "missing", ""}) {
        SCOPED_TRACE(bad);
        r = Script({{{"putFile", {{"text", booth(bad)}, {"to", (dir / "saved.json").string()}}}},
                    {{"fillBoothFile", {{"from", (dir / "saved.json").string()}, {"to", "filled.json"}, {"folder", res.string()}}}}},
                   {"--output", out.string()});
        // The script is well formed and the names stand inside a file that another step has only
        // just written. The fault can therefore show only during the run, which gives code 1.
        EXPECT_EQ(r.code, 1);
        ExpectOneLineReason(r, "fillBoothFile");
    }
}

}  // namespace

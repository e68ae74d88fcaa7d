// The local content server: API reply selection, path safety, fault switches, stop, the standalone program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/server/ContentServer.h"
#include "tests/net/NetTestSupport.h"

using namespace platform;
using nettest::Collected;
using tavimo_host::ContentServer;
using tavimo_host::Fault;
namespace fs = std::filesystem;

namespace {

// Each test gets its own content folder, server and transport, so faults and logged requests don't
// carry over.
class ContentServerTest : public ::testing::Test {
protected:
    // Lays out the files the tests ask for. An API call has its own file, get_body_list_info.json,
    // and more specific ones in the folder of the same name, where type=haircut maps to
    // type_haircut.json and a further sex=1 to type_haircut/sex_1.json.
    void SetUp() override {
        root = dir.path / "root";
        nettest::WriteFile(root / "api/v1/get_body_list_info.json", R"({"default":1})");
        nettest::WriteFile(root / "api/v1/get_body_list_info/type_haircut.json", "[1, 2]");
        nettest::WriteFile(root / "api/v1/get_body_list_info/type_haircut/sex_1.json", "[3]");
        // A .reply.json file is sent as it stands, while a plain .json file becomes the data
        // member of a reply with code 200. The HTTP status stays 200 even though this one carries
        // code 500.
        nettest::WriteFile(root / "api/v1/get_body_list_info/type_skincolor.reply.json",
                           R"({"code":500,"data":null,"err_msg":"boom"})");
        nettest::WriteFile(root / "api/v1/get_version_check.json", "{oops");
        nettest::WriteFile(root / "files/ok.txt", "fine");
        nettest::WriteFile(root / "files/other.txt", "other");
        nettest::WriteFile(dir.path / "secret.txt", "secret");
        server = std::make_unique<ContentServer>(root);
        ASSERT_TRUE(server->Start());
    }

    // Sends one request and pumps until its end callback has run, so callers can check the result
    // at once. Paths come without a leading slash because url() ends in one; a fault prefix for
    // the same file does start with it.
    Collected Fetch(const std::string& path, HttpFields form = {}, bool post = false, int timeoutMs = 5000) {
        HttpRequest r;
        r.method = post ? HttpMethod::Post : HttpMethod::Get;
        r.url = server->url() + path;
        r.form = std::move(form);
        r.timeoutMs = timeoutMs;
        Collected c;
        http.Send(std::move(r), c.Callbacks());
        // The wait outlasts the request's own timeout by 3 seconds, which lets the transport
        // report a timeout as an end state before the pump loop gives up.
        EXPECT_TRUE(nettest::PumpUntil(http, [&] { return c.ended; }, timeoutMs + 3000)) << path;
        return c;
    }

    // Declared first and so destroyed last: the folder is removed after the transport and the
    // server are gone.
    nettest::TempDir dir{"tavimo_content_server"};
    fs::path root;
    std::unique_ptr<ContentServer> server;
    CurlHttpTransport http;
};

}  // namespace

// The reply is picked by the first request field that has a file, else the call's own file.
TEST_F(ContentServerTest, ApiReplySelection) {
    struct Case {
        const char* name;
        std::string path;
        HttpFields fields;
        bool post;
        int status;
        std::string body;
    };
    const std::string fallback = R"({"code":200,"data":{"default":1},"err_msg":""})";
    // Bodies are compared as exact text, and the server writes its JSON without spaces, so the
    // file's [1, 2] comes back as [1,2]. With sex=2 before type=haircut, there is no sex_2.json,
    // so the search moves on and type_haircut.json wins. With type=haircut, app=x, sex=1, the
    // first field picks the folder, app has no file in it and is skipped, and sex_1.json is found.
    std::vector<Case> cases = {
        {"field file", "v1/get_body_list_info", {{"type", "haircut"}, {"sex", "2"}}, true, 200,
         R"({"code":200,"data":[1,2],"err_msg":""})"},
        {"under an API root", "res/v1/get_body_list_info", {{"type", "hat"}}, true, 200, fallback},
        {"first matching field wins", "v1/get_body_list_info", {{"sex", "2"}, {"type", "haircut"}}, true, 200,
         R"({"code":200,"data":[1,2],"err_msg":""})"},
        {"verbatim reply", "v1/get_body_list_info", {{"type", "skincolor"}}, true, 200,
         R"({"code":500,"data":null,"err_msg":"boom"})"},
        {"two fields pick the nested file", "v1/get_body_list_info", {{"type", "haircut"}, {"app", "x"}, {"sex", "1"}}, true,
         200, R"({"code":200,"data":[3],"err_msg":""})"},
        {"unsafe value ignored", "v1/get_body_list_info", {{"type", "../type_haircut"}}, true, 200, fallback},
        {"query fields", "v1/get_body_list_info?type=haircut", {}, false, 200, R"({"code":200,"data":[1,2],"err_msg":""})"},
        {"malformed content file", "v1/get_version_check", {{"res_version", "0"}}, true, 500,
         "bad content file get_version_check.json"},
        {"unknown call", "v1/get_nothing", {}, true, 404, R"({"code":404,"data":null,"err_msg":"no such API: v1/get_nothing"})"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        Collected c = Fetch(k.path, k.fields, k.post);
        ASSERT_EQ(c.result.state, HttpEndState::Finished);
        EXPECT_EQ(c.head.statusCode, k.status);
        EXPECT_EQ(c.result.body, k.body);
    }
}

// The generated lists name the server by the content files' root; a server on any port answers with its own.
TEST_F(ContentServerTest, ListUrlsNameTheServerThatAnswers) {
    nettest::WriteFile(root / "api/v1/get_suit_list_info.json",
                       std::string(R"([{"download_url_all":[")") + tavimo_host::kContentRootInFiles + R"(packs/a?platform=ios",")" +
                           tavimo_host::kContentRootInFiles + R"(packs/a"],"res_name":"a"}])");
    Collected c = Fetch("v1/get_suit_list_info", {}, true);
    ASSERT_EQ(c.result.state, HttpEndState::Finished);
    const std::string self = server->url();
    ASSERT_NE(self, tavimo_host::kContentRootInFiles);  // a free port, not the one the files name
    EXPECT_EQ(c.result.body, R"({"code":200,"data":[{"download_url_all":[")" + self + R"(packs/a?platform=ios",")" + self +
                                 R"(packs/a"],"res_name":"a"}],"err_msg":""})");
}

// Request paths stay inside the content folder, whatever their encoding or links.
TEST_F(ContentServerTest, PathsNeverLeaveRoot) {
    // The link's own path is inside root and only its target is outside, so checking the text of
    // the path isn't enough to catch it.
    fs::create_symlink(dir.path / "secret.txt", root / "files/link.txt");
    struct Case {
        std::string path;
        int status;
    };
    // %2e is a dot and %2f a slash: files/%2e%2e/%2e%2e/secret.txt decodes to
    // files/../../secret.txt, which from root is the secret beside it. The last two name folders,
    // which get a 404 rather than a listing.
    std::vector<Case> cases = {
        {"files/ok.txt", 200},
        {"files/%2e%2e/%2e%2e/secret.txt", 404},
        {"files/..%2f..%2fsecret.txt", 404},
        {"%2e%2e/secret.txt", 404},
        {"files/link.txt", 404},
        {"files/", 404},
        {"", 404},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.path);
        Collected c = Fetch(k.path);
        EXPECT_EQ(c.head.statusCode, k.status);
        EXPECT_NE(c.result.body, "secret") << "the file outside the folder was served";
    }
}

// Faults apply by the longest prefix; they come from a watched file or the control path, and bad texts
// leave the current ones in place.
TEST_F(ContentServerTest, FaultSwitches) {
    server->SetFault("/files/", Fault{.status = 500, .body = "all files"});
    server->SetFault("/files/ok.txt", Fault{.status = 404, .body = "this one"});
    EXPECT_EQ(Fetch("files/ok.txt").result.body, "this one");
    EXPECT_EQ(Fetch("files/other.txt").result.body, "all files");
    server->ClearFaults();
    EXPECT_EQ(Fetch("files/other.txt").result.body, "other");

    fs::path file = dir.path / "faults.json";
    nettest::WriteFile(file, R"({"faults":[{"prefix":"/files/","status":503,"body":"later"}]})");
    std::string error;
    ASSERT_TRUE(server->WatchFaultsFile(file, &error)) << error;
    Collected c = Fetch("files/ok.txt");
    EXPECT_EQ(c.head.statusCode, 503);
    EXPECT_EQ(c.result.body, "later");
    nettest::WriteFile(file, R"({"faults":[{"prefix":"/v1/","dropAfter":3}]})");
    // Moves the modification time 5 seconds on, so the rewrite shows as a change even where two
    // quick writes would get the same timestamp.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(Fetch("files/ok.txt").result.body, "fine") << "the rewritten file replaced the faults";
    // The new fault covers API calls too and cuts the reply after 3 bytes. The check adds both
    // places a body can end up in, so it holds whether or not a broken body is handed to the
    // result.
    Collected dropped = Fetch("v1/get_body_list_info", {{"type", "haircut"}}, true);
    EXPECT_EQ(dropped.result.state, HttpEndState::Error);
    EXPECT_EQ(dropped.data.size() + dropped.result.body.size(), 3u);

    // A form field is not a JSON fault list, so the control path answers 400. After this and the
    // failed LoadFaults, the listing must still show the one /v1/ fault.
    HttpRequest bad;
    bad.method = HttpMethod::Post;
    bad.url = server->url() + "_control/faults";
    bad.form = {{"not", "json"}};
    Collected b;
    http.Send(bad, b.Callbacks());
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return b.ended; }));
    EXPECT_EQ(b.head.statusCode, 400);
    EXPECT_FALSE(server->LoadFaults(R"({"faults":[{"status":500}]})", &error)) << "an entry needs a prefix";
    EXPECT_FALSE(error.empty());

    Collected list = Fetch("_control/faults");
    auto j = nlohmann::json::parse(list.result.body, nullptr, false);
    ASSERT_TRUE(j.is_object());
    ASSERT_EQ(j["faults"].size(), 1u);
    EXPECT_EQ(j["faults"][0]["prefix"], "/v1/");
    EXPECT_EQ(j["faults"][0]["dropAfter"], 3);
    EXPECT_TRUE(server->Requests().size() >= 5u);
    for (auto& r : server->Requests()) EXPECT_NE(r.path.rfind("/_control", 0), 0u) << "control calls are not logged";
}

// A slow link is slow, and still delivers every byte in order.
TEST_F(ContentServerTest, SlowLink) {
    std::string data = nettest::Pattern(10000, 9);
    nettest::WriteFile(root / "files/slow.bin", data);
    server->SetFault("/files/slow.bin", Fault{.body = {}, .bytesPerSecond = 40000});
    auto start = std::chrono::steady_clock::now();
    Collected c = Fetch("files/slow.bin");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(c.result.state, HttpEndState::Finished);
    EXPECT_TRUE(c.result.body == data);
    EXPECT_GE(ms, 200) << "10000 bytes at 40000 B/s take about 250 ms";
}

// Stop ends a stall at once: the client sees its transfer break, and nothing waits for the stall's time.
TEST_F(ContentServerTest, StopEndsStalls) {
    nettest::WriteFile(root / "files/stall.bin", nettest::Pattern(10000, 4));
    // Both the 30 s stall and the 20 s client timeout are far longer than the 2 s limit below, so
    // neither can be what ends the transfer in time.
    server->SetFault("/files/stall.bin", Fault{.body = {}, .stallAfter = 100, .stallMs = 30000});
    HttpRequest r;
    r.url = server->url() + "files/stall.bin";
    r.stream = true;
    r.timeoutMs = 20000;
    Collected c;
    http.Send(r, c.Callbacks());
    // The head has arrived, so the server is in the middle of this reply when Stop is called.
    // Nothing pumps the client during Stop, so it has to return without the client's help.
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return c.heads == 1; }));
    auto start = std::chrono::steady_clock::now();
    server->Stop();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 2000);
    EXPECT_FALSE(server->running());
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return c.ended; }));
    EXPECT_EQ(c.result.state, HttpEndState::Error);
    EXPECT_EQ(c.data.size(), 100u);
}

namespace {

fs::path ServerProgram() {
    // The test binary lives in <build>/tests, the program in <build>/host.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "host" / "tavimo_content_server";
}

// A started program and the read end of the pipe carrying its output and errors. The caller closes
// out and collects the exit with WaitExit; pid is -1 when the start failed.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go, or ReadAll would never see the end of the
    // output.
    close(fds[1]);
    return Child{pid, fdopen(fds[0], "r")};
}

// Waits for the child to exit (bounded); -1 when it had to be killed.
int WaitExit(pid_t pid, int timeoutMs) {
    // Polls every 10 ms, so 3000 ms means 300 tries. Death by a signal gives 128, which no test
    // here takes for a normal exit.
    for (int i = 0; i < timeoutMs / 10; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string ReadAll(FILE* f) {
    std::string s;
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) s.append(buf, n);
    return s;
}

}  // namespace

TEST(ContentServerProgram, HelpAndBadArguments) {
    fs::path exe = ServerProgram();
    ASSERT_TRUE(fs::exists(exe)) << exe;
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string says;
    };
    std::vector<Case> cases = {
        {{"--help"}, 0, "usage: tavimo_content_server"},
        {{}, 2, "--root is required"},
        {{"--root", "/tmp", "--port", "http"}, 2, "bad port"},
        {{"--root", "/tmp", "--bogus"}, 2, "unknown option"},
    };
    for (auto& k : cases) {
        std::vector<std::string> args{exe.string()};
        args.insert(args.end(), k.args.begin(), k.args.end());
        Child child = Spawn(args);
        ASSERT_GT(child.pid, 0);
        // Read before waiting: a child with more output than the pipe holds would block and never
        // exit.
        std::string text = ReadAll(child.out);
        fclose(child.out);
        EXPECT_EQ(WaitExit(child.pid, 3000), k.exit) << text;
        EXPECT_NE(text.find(k.says), std::string::npos) << text;
    }
}

TEST(ContentServerProgram, ServesUntilTerminated) {
    nettest::TempDir dir("tavimo_server_program");
    nettest::WriteFile(dir.path / "packs/a.bin", nettest::Pattern(5000, 5));
    nettest::WriteFile(dir.path / "faults.json", R"({"faults":[{"prefix":"/packs/b","status":500,"body":"no"}]})");
    Child child = Spawn({ServerProgram().string(), "--root", dir.path.string(), "--port", "0", "--faults",
                         (dir.path / "faults.json").string()});
    ASSERT_GT(child.pid, 0);
    char line[256] = {};
    // Blocks until the server has printed its address, so no sleep is needed. Port 0 lets the
    // system pick a free port, and this line is how the test learns it.
    ASSERT_NE(fgets(line, sizeof line, child.out), nullptr);
    std::string text(line);
    ASSERT_EQ(text.rfind("listening on http://127.0.0.1:", 0), 0u) << text;
    // 13 is the length of "listening on ", so what remains up to the line end is the base address
    // with its closing slash.
    std::string url = text.substr(13, text.find('\n') - 13);

    CurlHttpTransport http;
    Collected ok, faulted;
    HttpRequest r;
    r.url = url + "packs/a.bin";
    http.Send(r, ok.Callbacks());
    // No such file exists, so without the fault the answer would be a 404. The prefix /packs/b
    // matches /packs/b.bin but not /packs/a.bin.
    r.url = url + "packs/b.bin";
    http.Send(r, faulted.Callbacks());
    EXPECT_TRUE(nettest::PumpUntil(http, [&] { return ok.ended && faulted.ended; }));
    EXPECT_TRUE(ok.result.body == nettest::Pattern(5000, 5));
    EXPECT_EQ(faulted.head.statusCode, 500);
    EXPECT_EQ(faulted.result.body, "no");

    kill(child.pid, SIGTERM);
    // WaitExit gives 128 for a program killed by the signal, so 0 shows that it caught SIGTERM and
    // shut down by itself. The pipe stays open until then, so late output can't hit a closed
    // reader.
    EXPECT_EQ(WaitExit(child.pid, 3000), 0);
    fclose(child.out);
}

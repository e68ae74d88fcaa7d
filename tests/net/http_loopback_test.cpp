// The curl transport against the local content server on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>

#include "host/server/ContentServer.h"
#include "tests/net/NetTestSupport.h"

using namespace platform;
using nettest::Collected;
using tavimo_host::ContentServer;
using tavimo_host::Fault;

namespace {

class HttpLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::WriteFile(dir.path / "files/10000.bin", nettest::Pattern(10000, 1));
        nettest::WriteFile(dir.path / "files/8192.bin", nettest::Pattern(8192, 2));
        nettest::WriteFile(dir.path / "files/1.bin", "z");
        nettest::WriteFile(dir.path / "files/0.bin", "");
        nettest::WriteFile(dir.path / "files/big.bin", nettest::Pattern(1 << 20, 3));
        nettest::WriteFile(dir.path / "api/v1/get_body_type_list_info.json", R"({"all":true})");
        nettest::WriteFile(dir.path / "api/v1/get_body_type_list_info/sex_0.json", R"([{"type":"haircut"}])");
        ASSERT_TRUE(server.Start());
    }

    HttpRequest Get(const std::string& path, bool stream = true) {
        HttpRequest r;
        r.url = server.url() + path;
        r.stream = stream;
        r.connectTimeoutMs = 2000;
        r.timeoutMs = 5000;
        return r;
    }

    // Sends and pumps until the end; fails the test rather than hang.
    Collected Run(HttpRequest r) {
        Collected c;
        http.Send(std::move(r), c.Callbacks());
        EXPECT_TRUE(nettest::PumpUntil(http, [&] { return c.ended; }, 8000)) << "request did not end";
        return c;
    }

    nettest::TempDir dir{"tavimo_http_loopback"};
    ContentServer server{dir.path};
    CurlHttpTransport http;
};

}  // namespace

// A POST sends its form fields URL-encoded in order, duplicates kept, with the caller's headers.
TEST_F(HttpLoopback, PostFormInOrderWithHeaders) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = server.url() + "res/v1/get_body_type_list_info";
    r.form = {{"sex", "0"}, {"odd", "a b&c=d/%+\xe4\xb8\xad"}, {"app_version", "1.0"},
              {"channel", "android"}, {"sex", "2"}, {"empty", ""}};
    r.headers = {{"did", "dev-42"}, {"dtype", "android"}, {"app", "com.tavimo.app"}, {"version", "3.1.0"}};
    Collected c = Run(r);
    ASSERT_EQ(c.result.state, HttpEndState::Finished);
    EXPECT_EQ(c.head.statusCode, 200);
    // The first field with a file of its own picks the reply: the caller's "sex" = "0".
    EXPECT_EQ(c.result.body, R"({"code":200,"data":[{"type":"haircut"}],"err_msg":""})");

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/res/v1/get_body_type_list_info");
    EXPECT_EQ(seen[0].fields, r.form);
    auto header = [&](const std::string& name) {
        for (auto& [k, v] : seen[0].headers)
            if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
        return std::string("<absent>");
    };
    EXPECT_EQ(header("did"), "dev-42");
    EXPECT_EQ(header("dtype"), "android");
    EXPECT_EQ(header("app"), "com.tavimo.app");
    EXPECT_EQ(header("version"), "3.1.0");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
}

// A streamed GET hands the body over in 4096-byte fragments, the last one shorter, whatever curl's chunks.
TEST_F(HttpLoopback, StreamedGetFragments) {
    struct Case {
        std::string file;
        std::size_t size;
        std::vector<std::size_t> fragments;
        unsigned seed;
    };
    std::vector<Case> cases = {
        {"files/10000.bin", 10000, {4096, 4096, 1808}, 1},
        {"files/8192.bin", 8192, {4096, 4096}, 2},
        {"files/1.bin", 1, {1}, 0},
        {"files/0.bin", 0, {}, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.file);
        HttpRequest r = Get(k.file);
        r.disableCache = true;
        Collected c = Run(r);
        EXPECT_EQ(c.result.state, HttpEndState::Finished);
        EXPECT_TRUE(c.result.streamFinished);
        EXPECT_EQ(c.head.statusCode, 200);
        EXPECT_EQ(c.head.message, "OK");
        EXPECT_EQ(c.contentLength, static_cast<std::int64_t>(k.size));
        EXPECT_EQ(c.fragmentSizes, k.fragments);
        std::string want = k.size == 1 ? "z" : k.size == 0 ? "" : nettest::Pattern(k.size, k.seed);
        EXPECT_TRUE(c.data == want) << "body bytes differ";
        if (k.size > 0) {
            ASSERT_FALSE(c.progress.empty());
            EXPECT_EQ(c.progress.back().first, k.size);
            EXPECT_EQ(c.progress.back().second, static_cast<std::int64_t>(k.size));
        }
        for (auto id : c.threads) EXPECT_EQ(id, std::this_thread::get_id()) << "callbacks run on the pumping thread";
    }
    auto seen = server.Requests();
    ASSERT_FALSE(seen.empty());
    bool noCache = false, pragma = false;
    for (auto& [k, v] : seen[0].headers) {
        if (strcasecmp(k.c_str(), "Cache-Control") == 0 && v == "no-cache") noCache = true;
        if (strcasecmp(k.c_str(), "Pragma") == 0 && v == "no-cache") pragma = true;
    }
    EXPECT_TRUE(noCache && pragma);
}

// A range request gets 206 and the tail of the file, still cut at 4096 from the range's start.
TEST_F(HttpLoopback, RangeFrom) {
    std::string whole = nettest::Pattern(10000, 1);
    struct Case {
        std::int64_t from;
        std::vector<std::size_t> fragments;
    };
    for (auto& k : std::vector<Case>{{9000, {1000}}, {4096, {4096, 1808}}, {0, {4096, 4096, 1808}}}) {
        SCOPED_TRACE(k.from);
        HttpRequest r = Get("files/10000.bin");
        r.rangeFrom = k.from;
        Collected c = Run(r);
        EXPECT_EQ(c.result.state, HttpEndState::Finished);
        EXPECT_EQ(c.head.statusCode, 206);
        EXPECT_EQ(c.head.Header("Content-Range"),
                  "bytes " + std::to_string(k.from) + "-9999/10000");
        EXPECT_EQ(c.fragmentSizes, k.fragments);
        EXPECT_TRUE(c.data == whole.substr(static_cast<std::size_t>(k.from)));
    }
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::string range;
    for (auto& [k, v] : seen[0].headers)
        if (strcasecmp(k.c_str(), "Range") == 0) range = v;
    EXPECT_EQ(range, "bytes=9000-");
}

// Error statuses finish normally and carry their status line and body, streamed or collected.
TEST_F(HttpLoopback, ErrorStatusBodies) {
    server.SetFault("/files/broken/", Fault{.status = 500, .body = "boom"});
    struct Case {
        std::string path;
        bool stream;
        int status;
        std::string message;
        std::string body;
    };
    std::vector<Case> cases = {
        {"files/missing.bin", false, 404, "Not Found", "not found: /files/missing.bin"},
        {"files/missing.bin", true, 404, "Not Found", "not found: /files/missing.bin"},
        {"files/broken/a.bin", false, 500, "Internal Server Error", "boom"},
        {"v1/no_such_call", false, 404, "Not Found", R"({"code":404,"data":null,"err_msg":"no such API: v1/no_such_call"})"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.path + (k.stream ? " streamed" : ""));
        HttpRequest r = Get(k.path, k.stream);
        r.rangeFrom = k.stream ? 5 : -1;  // a range must not cut an error body
        Collected c = Run(r);
        EXPECT_EQ(c.result.state, HttpEndState::Finished);
        EXPECT_EQ(c.head.statusCode, k.status);
        EXPECT_EQ(c.head.message, k.message);
        EXPECT_FALSE(c.head.IsSuccess());
        EXPECT_EQ(k.stream ? c.data : c.result.body, k.body);
    }
}

// Broken transfers end with their own state, keep what arrived, and never hang.
TEST_F(HttpLoopback, BrokenTransfersEndWithTheirResult) {
    server.SetFault("/files/stall/", Fault{.body = {}, .stallAfter = 5000, .stallMs = 8000});
    server.SetFault("/files/drop/", Fault{.body = {}, .dropAfter = 5000});
    nettest::WriteFile(dir.path / "files/stall/a.bin", nettest::Pattern(10000, 1));
    nettest::WriteFile(dir.path / "files/drop/a.bin", nettest::Pattern(10000, 1));
    struct Case {
        const char* name;
        std::string path;
        int timeoutMs;
        int stallTimeoutMs;
        HttpEndState state;
    };
    std::vector<Case> cases = {
        {"stall, whole-exchange limit", "files/stall/a.bin", 600, 0, HttpEndState::TimedOut},
        {"stall, no-data limit", "files/stall/a.bin", 0, 1000, HttpEndState::TimedOut},
        {"dropped connection", "files/drop/a.bin", 5000, 0, HttpEndState::Error},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        HttpRequest r = Get(k.path);
        r.timeoutMs = k.timeoutMs;
        r.stallTimeoutMs = k.stallTimeoutMs;
        auto start = std::chrono::steady_clock::now();
        Collected c = Run(r);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(c.result.state, k.state) << HttpEndStateName(c.result.state) << " " << c.result.error;
        EXPECT_TRUE(c.hadResponse) << "the head arrived before the break";
        EXPECT_FALSE(c.result.streamFinished);
        EXPECT_FALSE(c.result.error.empty());
        EXPECT_EQ(c.data.size(), 5000u) << "what arrived is handed over";
        EXPECT_TRUE(c.data == nettest::Pattern(10000, 1).substr(0, 5000));
        EXPECT_LT(ms, 4000) << "ended by its time-out, not by the server giving up";
    }
}

// A body without content-length is read to the connection's end; the total is unknown.
TEST_F(HttpLoopback, NoContentLength) {
    server.SetFault("/files/10000.bin", Fault{.body = {}, .noContentLength = true});
    Collected c = Run(Get("files/10000.bin"));
    EXPECT_EQ(c.result.state, HttpEndState::Finished);
    EXPECT_TRUE(c.result.streamFinished);
    EXPECT_FALSE(c.head.HasHeader("content-length"));
    EXPECT_EQ(c.contentLength, -1);
    EXPECT_EQ(c.fragmentSizes, (std::vector<std::size_t>{4096, 4096, 1808}));
    EXPECT_TRUE(c.data == nettest::Pattern(10000, 1));
    ASSERT_FALSE(c.progress.empty());
    EXPECT_EQ(c.progress.back(), (std::pair<std::uint64_t, std::int64_t>{10000, -1}));
}

// With nobody listening the request ends in error with no response; a full accept queue times out connecting.
TEST_F(HttpLoopback, NoResponse) {
    std::string url = server.url() + "files/1.bin";
    server.Stop();
    HttpRequest r;
    r.url = url;
    Collected c = Run(r);
    EXPECT_EQ(c.result.state, HttpEndState::Error);
    EXPECT_FALSE(c.hadResponse);
    EXPECT_EQ(c.heads, 0);
    EXPECT_FALSE(c.result.error.empty());
}

// URLs that are not web URLs end in error without touching anything.
TEST_F(HttpLoopback, NonWebUrls) {
    nettest::WriteFile(dir.path / "local.txt", "local");
    for (const std::string& url : std::vector<std::string>{"", "not a url", "file://" + (dir.path / "local.txt").string(), "ftp://127.0.0.1:1/x",
                            "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        HttpRequest r;
        r.url = url;
        Collected c = Run(r);
        EXPECT_EQ(c.result.state, HttpEndState::Error);
        EXPECT_FALSE(c.hadResponse);
        EXPECT_EQ(c.result.body, "");
        EXPECT_FALSE(c.result.error.empty());
    }
}

TEST_F(HttpLoopback, ConnectionTimeOut) {
    // A socket that listens but never accepts, its queue filled: further connects get no answer.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(f);
    }
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
    r.connectTimeoutMs = 400;
    Collected c = Run(r);
    for (int f : fillers) close(f);
    close(fd);
    EXPECT_EQ(c.result.state, HttpEndState::ConnectionTimedOut) << c.result.error;
    EXPECT_FALSE(c.hadResponse);
}

// An abort mid-transfer stops the fragments at once and ends the request as Aborted on a later pump.
TEST_F(HttpLoopback, AbortMidTransfer) {
    server.SetFault("/files/big.bin", Fault{.body = {}, .bytesPerSecond = 200000});
    Collected c;
    HttpId id = 0;
    HttpCallbacks cb = c.Callbacks();
    auto collect = cb.onFragments;
    int abortedAt = -1;
    cb.onFragments = [&](HttpExchange& x, std::vector<std::string>& f) {
        collect(x, f);
        if (abortedAt < 0) {
            abortedAt = static_cast<int>(c.fragmentSizes.size());
            EXPECT_TRUE(http.Abort(id));
        }
    };
    id = http.Send(Get("files/big.bin"), cb);
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return c.ended; }, 5000));
    EXPECT_EQ(c.result.state, HttpEndState::Aborted);
    EXPECT_EQ(static_cast<int>(c.fragmentSizes.size()), abortedAt) << "no fragment after the abort";
    EXPECT_LT(c.data.size(), std::size_t{1} << 20);
    EXPECT_FALSE(http.Abort(id));
    EXPECT_EQ(http.ActiveCount(), 0u);
    for (int i = 0; i < 20; ++i) http.Pump();
    EXPECT_EQ(c.ends, 1);
}

// Nothing reaches the callbacks unless Pump() runs.
TEST_F(HttpLoopback, NothingWithoutPump) {
    Collected c;
    http.Send(Get("files/10000.bin"), c.Callbacks());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(c.heads, 0);
    EXPECT_TRUE(c.fragmentSizes.empty());
    EXPECT_FALSE(c.ended);
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return c.ended; }));
    EXPECT_EQ(c.heads, 1);
    EXPECT_EQ(c.data.size(), 10000u);
}

// A main thread that pumps rarely holds back the worker: one pump never takes much more than the buffer.
TEST(HttpLoopbackBuffer, SlowPumpPausesTheTransfer) {
    nettest::TempDir dir("tavimo_http_buffer");
    std::string big = nettest::Pattern(1 << 20, 3);
    nettest::WriteFile(dir.path / "big.bin", big);
    ContentServer server(dir.path);
    ASSERT_TRUE(server.Start());
    CurlHttpTransport http(CurlHttpOptions{.maxConnectionsPerHost = 4, .maxBufferedBytes = 32 * 1024});
    Collected c;
    HttpRequest r;
    r.url = server.url() + "big.bin";
    r.stream = true;
    std::size_t largestStep = 0;
    http.Send(r, c.Callbacks());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c.ended && std::chrono::steady_clock::now() < until) {
        std::size_t before = c.data.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        http.Pump();
        largestStep = std::max(largestStep, c.data.size() - before);
    }
    ASSERT_TRUE(c.ended);
    EXPECT_EQ(c.result.state, HttpEndState::Finished);
    EXPECT_TRUE(c.data == big);
    // The buffer plus one write of curl's (at most 16 KiB) plus one carried fragment.
    EXPECT_LE(largestStep, std::size_t{32 * 1024 + 16 * 1024 + 4096});
}

// Many requests at once all end (the per-host limit queues them), and requests sent from end callbacks run.
TEST_F(HttpLoopback, ManyRequestsAndChains) {
    std::vector<Collected> parallel(16);
    for (auto& c : parallel) http.Send(Get("files/10000.bin"), c.Callbacks());
    int chained = 0;
    std::function<void()> next = [&] {
        HttpCallbacks cb;
        cb.onEnd = [&](HttpExchange& x) {
            EXPECT_EQ(x.result.state, HttpEndState::Finished);
            if (++chained < 5) next();
        };
        http.Send(Get("files/1.bin"), cb);
    };
    next();
    ASSERT_TRUE(nettest::PumpUntil(http, [&] {
        return chained == 5 && std::all_of(parallel.begin(), parallel.end(), [](auto& c) { return c.ended; });
    }, 10000));
    for (auto& c : parallel) {
        EXPECT_EQ(c.result.state, HttpEndState::Finished);
        EXPECT_EQ(c.data.size(), 10000u);
    }
    EXPECT_EQ(http.ActiveCount(), 0u);
}

// One lane: requests run one at a time in the order sent, each as soon as the one before ended (big
// bodies, so without the lane they would overlap on the host's four connections); one aborted before its
// turn ends as Aborted without a head, and the lane goes on. A request outside the lane runs beside it.
TEST_F(HttpLoopback, ALaneRunsItsRequestsOneAtATimeInOrder) {
    std::vector<std::string> events;
    std::vector<HttpEndState> ends(6, HttpEndState::Error);
    std::vector<std::uint64_t> bytes(6, 0);
    std::vector<HttpId> ids;
    for (int i = 0; i < 6; ++i) {
        HttpRequest r = Get("files/big.bin");
        r.lane = "queue";
        HttpCallbacks cb;
        cb.onResponse = [&events, i](HttpExchange&) { events.push_back("head" + std::to_string(i)); };
        cb.onEnd = [&, i](HttpExchange& x) {
            events.push_back("end" + std::to_string(i));
            ends[i] = x.result.state;
            bytes[i] = x.bytesReceived;
        };
        ids.push_back(http.Send(std::move(r), cb));
    }
    Collected beside;
    http.Send(Get("files/10000.bin"), beside.Callbacks());
    ASSERT_TRUE(http.Abort(ids[3]));
    ASSERT_TRUE(nettest::PumpUntil(http, [&] { return events.size() >= 11 && beside.ended; }, 20000));
    // The aborted one ends whenever its abort is seen, without a head; the others keep their order.
    EXPECT_EQ(std::count(events.begin(), events.end(), "end3"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "head3"), 0);
    std::erase(events, "end3");
    EXPECT_EQ(events, (std::vector<std::string>{"head0", "end0", "head1", "end1", "head2", "end2", "head4", "end4", "head5", "end5"}));
    for (int i : {0, 1, 2, 4, 5}) {
        EXPECT_EQ(ends[i], HttpEndState::Finished) << i;
        EXPECT_EQ(bytes[i], 1u << 20) << i;
    }
    EXPECT_EQ(ends[3], HttpEndState::Aborted);
    EXPECT_EQ(beside.result.state, HttpEndState::Finished);
    EXPECT_EQ(http.ActiveCount(), 0u);
}

// The polled GET against the server: success, error status and refused connection.
TEST_F(HttpLoopback, PolledGet) {
    auto shared = std::make_shared<CurlHttpTransport>();
    auto ok = HttpGet::Start(shared, server.url() + "files/10000.bin");
    auto missing = HttpGet::Start(shared, server.url() + "files/none.bin");
    ASSERT_TRUE(nettest::PumpUntil(*shared, [&] { return ok->isDone() && missing->isDone(); }));
    EXPECT_EQ(ok->responseCode(), 200);
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->progress(), 1.0f);
    EXPECT_EQ(ok->downloadedBytes(), 10000u);
    EXPECT_TRUE(ok->bytes() == nettest::Pattern(10000, 1));
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->error(), "HTTP 404 Not Found");
    std::string url = server.url() + "files/1.bin";
    server.Stop();
    auto refused = HttpGet::Start(shared, url);
    ASSERT_TRUE(nettest::PumpUntil(*shared, [&] { return refused->isDone(); }));
    EXPECT_EQ(refused->responseCode(), 0);
    EXPECT_EQ(refused->endState(), HttpEndState::Error);
    EXPECT_FALSE(refused->error().empty());
}

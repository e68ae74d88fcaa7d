/*
 * Drives a scripted HTTP transport by hand and checks what each pump hands to the callbacks. A
 * test registers answers by URL, sends requests and calls Pump, which moves a running request one
 * step at a time, so delivery can be counted without a network. The callbacks write into a
 * Collected that the checks read later, and it has to outlive its request. The polled GET goes
 * through the process-wide client instead, so that test has to put its transport there and take it
 * out again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/FakeHttpTransport.h"
#include "tests/net/NetTestSupport.h"

using namespace platform;
using nettest::Collected;

namespace {

// Streaming sends the body through onFragments and leaves result.body empty; the method is left at
// its default, GET.
HttpRequest StreamGet(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.stream = true;
    return r;
}

}  // namespace

// One step per pump: head, then one fragment per pump, then the end; progress follows every fragment.
TEST(FakeHttp, StreamsOneFragmentPerPump) {
    FakeHttpTransport fake;
    std::string body = nettest::Pattern(10000);
    fake.Answer("http://h/a.bin", FakeHttpAnswer::Ok(body));
    Collected c;
    fake.Send(StreamGet("http://h/a.bin"), c.Callbacks());
    EXPECT_EQ(c.heads, 0) << "nothing is delivered inside Send";

    fake.Pump();
    EXPECT_EQ(c.heads, 1);
    EXPECT_EQ(c.head.statusCode, 200);
    EXPECT_EQ(c.head.Header("content-length"), "10000");
    EXPECT_TRUE(c.fragmentSizes.empty());
    std::vector<std::size_t> afterPump;
    for (int i = 0; i < 3; ++i) {
        fake.Pump();
        afterPump.push_back(c.fragmentSizes.size());
        EXPECT_FALSE(c.ended);
    }
    EXPECT_EQ(afterPump, (std::vector<std::size_t>{1, 2, 3}));
    // The default fragment size is 4096, so 10000 bytes come as 4096 + 4096 + 1808, and progress
    // below holds the running totals. The end then takes a pump of its own, which makes five in
    // all.
    EXPECT_EQ(c.fragmentSizes, (std::vector<std::size_t>{4096, 4096, 1808}));
    using P = std::pair<std::uint64_t, std::int64_t>;
    EXPECT_EQ(c.progress, (std::vector<P>{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
    fake.Pump();
    ASSERT_TRUE(c.ended);
    EXPECT_EQ(c.result.state, HttpEndState::Finished);
    EXPECT_TRUE(c.result.streamFinished);
    EXPECT_TRUE(c.data == body) << "body bytes differ";
    EXPECT_TRUE(c.result.body.empty()) << "a streamed body is not collected";
    EXPECT_EQ(fake.ActiveCount(), 0u);
}

// Each scripted end state reaches the end callback as scripted, with or without a response.
TEST(FakeHttp, ScriptedEndStates) {
    struct Case {
        const char* name;
        FakeHttpAnswer answer;
        HttpEndState state;
        bool response;
        int status;
        std::string data;
        std::string error;
    };
    // A 404 still ends as Finished, since the state tells how the transfer went and not what the
    // server said. NoResponse answers end without a head, while Broken ones deliver a 200 head and
    // their bytes before they fail.
    std::vector<Case> cases = {
        {"not found", FakeHttpAnswer::Status(404, "Not Found", "missing"), HttpEndState::Finished, true, 404, "missing", ""},
        {"refused", FakeHttpAnswer::NoResponse(), HttpEndState::Error, false, 0, "", "Couldn't connect to server"},
        {"connect timeout", FakeHttpAnswer::NoResponse(HttpEndState::ConnectionTimedOut, "t"),
         HttpEndState::ConnectionTimedOut, false, 0, "", "t"},
        {"processing timeout", FakeHttpAnswer::Broken("abc", HttpEndState::TimedOut, "slow"), HttpEndState::TimedOut,
         true, 200, "abc", "slow"},
        {"dropped", FakeHttpAnswer::Broken("abcd", HttpEndState::Error, "partial"), HttpEndState::Error, true, 200,
         "abcd", "partial"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        FakeHttpTransport fake;
        fake.Answer("http://h/x", k.answer);
        Collected c;
        fake.Send(StreamGet("http://h/x"), c.Callbacks());
        ASSERT_TRUE(nettest::PumpUntil(fake, [&] { return c.ended; }, 1000));
        EXPECT_EQ(c.result.state, k.state);
        EXPECT_EQ(c.hadResponse, k.response);
        EXPECT_EQ(c.heads, k.response ? 1 : 0);
        if (k.response) {
            EXPECT_EQ(c.head.statusCode, k.status);
        }
        // "abc" is far below the 4096-byte fragment size, so it also shows that a broken transfer
        // hands over its short rest before the end, unlike an aborted one.
        EXPECT_EQ(c.data, k.data);
        EXPECT_EQ(c.result.error, k.error);
        EXPECT_EQ(c.result.streamFinished, k.state == HttpEndState::Finished);
        EXPECT_EQ(c.ends, 1);
    }
}

// A stalled answer never ends by itself; an abort ends it on the following pump, once, as Aborted.
TEST(FakeHttp, StallEndsOnlyByAbort) {
    FakeHttpTransport fake;
    // The second argument is the announced length, which is why the head says 10000 although just
    // 5000 bytes are there.
    fake.Answer("http://h/s", FakeHttpAnswer::Stalled(std::string(5000, 'x'), 10000));
    Collected c;
    HttpId id = fake.Send(StreamGet("http://h/s"), c.Callbacks());
    for (int i = 0; i < 50; ++i) fake.Pump();
    EXPECT_FALSE(c.ended);
    EXPECT_EQ(c.head.Header("Content-Length"), "10000");
    EXPECT_EQ(c.fragmentSizes, (std::vector<std::size_t>{4096})) << "the trailing 904 bytes wait for the end";
    EXPECT_TRUE(fake.Abort(id));
    EXPECT_FALSE(fake.Abort(id)) << "already aborting";
    EXPECT_FALSE(c.ended) << "the end comes from a pump";
    fake.Pump();
    ASSERT_TRUE(c.ended);
    EXPECT_EQ(c.result.state, HttpEndState::Aborted);
    EXPECT_TRUE(c.hadResponse);
    EXPECT_EQ(c.fragmentSizes.size(), 1u) << "no data after an abort";
    // Further pumps show that the end isn't reported twice.
    for (int i = 0; i < 5; ++i) fake.Pump();
    EXPECT_EQ(c.ends, 1);
    EXPECT_FALSE(fake.Abort(id)) << "ended";
    EXPECT_FALSE(fake.Abort(999)) << "unknown";
}

// Callbacks may abort their own request and start new ones; both take effect on later pumps only.
TEST(FakeHttp, CallbacksAbortAndSendReentrantly) {
    FakeHttpTransport fake;
    fake.Answer("http://h/a", FakeHttpAnswer::Ok(std::string(20000, 'a')));
    fake.Answer("http://h/b", FakeHttpAnswer::Ok("b"));
    Collected a, b;
    HttpCallbacks cbA = a.Callbacks();
    // Captured by reference because the id is known only once Send has returned. That works since
    // no callback runs inside Send.
    HttpId idA = 0;
    auto onFragments = cbA.onFragments;
    // Wraps the recording callback, so the fragment is still counted. Abort would return false the
    // second time, so the check inside also fails if another fragment follows; 20000 bytes would
    // make five of them.
    cbA.onFragments = [&](HttpExchange& x, std::vector<std::string>& f) {
        onFragments(x, f);
        EXPECT_TRUE(fake.Abort(idA));
        fake.Send(StreamGet("http://h/b"), b.Callbacks());
    };
    idA = fake.Send(StreamGet("http://h/a"), cbA);
    fake.Pump();  // head of a
    fake.Pump();  // first fragment of a: aborts a, sends b
    EXPECT_FALSE(a.ended);
    EXPECT_EQ(b.heads, 0) << "b starts on the next pump";
    // This one pump ends a and delivers the head of b.
    fake.Pump();
    EXPECT_TRUE(a.ended);
    EXPECT_EQ(a.result.state, HttpEndState::Aborted);
    EXPECT_EQ(a.fragmentSizes.size(), 1u);
    EXPECT_EQ(b.heads, 1);
    ASSERT_TRUE(nettest::PumpUntil(fake, [&] { return b.ended; }, 1000));
    EXPECT_EQ(b.data, "b");
}

// Requests are recorded as sent: form fields in order with duplicates, headers, range and flags.
TEST(FakeHttp, RecordsRequests) {
    FakeHttpTransport fake;
    HttpRequest post;
    post.method = HttpMethod::Post;
    post.url = "http://h/v1/get_body_type_list_info";
    // sex appears first and last with different values: a container that sorted or merged fields
    // would fail the comparison.
    post.form = {{"sex", "0"}, {"app_version", "1.0"}, {"channel", "android"}, {"sex", "2"}};
    post.headers = {{"did", "dev-1"}, {"dtype", "android"}};
    fake.Send(post, {});
    HttpRequest get = StreamGet("http://h/f");
    get.rangeFrom = 100;
    get.disableCache = true;
    fake.Send(get, {});
    // Nothing has been pumped, so a request without a lane is recorded by Send itself.
    ASSERT_EQ(fake.Requests().size(), 2u);
    const auto& r0 = fake.Requests()[0];
    EXPECT_EQ(r0.method, HttpMethod::Post);
    EXPECT_EQ(r0.url, post.url);
    EXPECT_EQ(r0.form, post.form);
    EXPECT_EQ(r0.headers, post.headers);
    const auto& r1 = fake.Requests()[1];
    EXPECT_EQ(r1.method, HttpMethod::Get);
    EXPECT_EQ(r1.rangeFrom, 100);
    EXPECT_TRUE(r1.disableCache);
    EXPECT_TRUE(r1.stream);
    EXPECT_EQ(r1.fragmentSize, 4096u);
}

// One-time answers come first, in order; then the standing answer; unscripted URLs end with no response.
TEST(FakeHttp, AnswerOrderAndRange) {
    FakeHttpTransport fake;
    fake.AnswerOnce("http://h/x", FakeHttpAnswer::Status(500, "Internal Server Error", "first"));
    fake.AnswerOnce("http://h/x", FakeHttpAnswer::Status(503, "Service Unavailable", "second"));
    fake.Answer("http://h/x", FakeHttpAnswer::Ok("0123456789"));
    std::vector<int> statuses;
    std::vector<std::string> bodies;
    // The first two rounds use up the one-time answers and the third gets the standing one. The
    // fourth asks from byte 6 of ten, so the same answer turns into a 206 with "6789".
    for (int i = 0; i < 4; ++i) {
        Collected c;
        HttpRequest r;
        r.url = "http://h/x";
        if (i == 3) r.rangeFrom = 6;
        fake.Send(r, c.Callbacks());
        ASSERT_TRUE(nettest::PumpUntil(fake, [&] { return c.ended; }, 1000));
        statuses.push_back(c.head.statusCode);
        bodies.push_back(c.result.body);
    }
    EXPECT_EQ(statuses, (std::vector<int>{500, 503, 200, 206}));
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second", "0123456789", "6789"}));

    Collected u;
    HttpRequest r;
    r.url = "http://h/unscripted";
    fake.Send(r, u.Callbacks());
    ASSERT_TRUE(nettest::PumpUntil(fake, [&] { return u.ended; }, 1000));
    EXPECT_EQ(u.result.state, HttpEndState::Error);
    EXPECT_FALSE(u.hadResponse);
    // The error names the URL, so a test that forgot to script an address can see which one.
    EXPECT_NE(u.result.error.find("http://h/unscripted"), std::string::npos);
}

// The polled GET over the process-wide client: flags move as the fake advances; dropping it aborts.
TEST(FakeHttp, PolledGet) {
    auto fake = std::make_shared<FakeHttpTransport>();
    HttpClient::SetTransport(fake);
    fake->Answer("http://h/icon.png", FakeHttpAnswer::Ok(std::string(10000, 'p')));
    fake->Answer("http://h/missing.png", FakeHttpAnswer::Status(404, "Not Found", "nope"));
    fake->Answer("http://h/down", FakeHttpAnswer::NoResponse());

    auto get = HttpGet::Start("http://h/icon.png");
    EXPECT_FALSE(get->isDone());
    EXPECT_EQ(get->progress(), 0.0f);
    HttpClient::Pump();  // head
    HttpClient::Pump();  // 4096
    EXPECT_EQ(get->responseCode(), 200);
    // 4096 of 10000 bytes; compared with a tolerance because a float can't hold 0.4096 exactly.
    EXPECT_NEAR(get->progress(), 0.4096f, 1e-4);
    EXPECT_EQ(get->downloadedBytes(), 4096u);
    ASSERT_TRUE(nettest::PumpUntil(*fake, [&] { return get->isDone(); }, 1000));
    EXPECT_EQ(get->progress(), 1.0f);
    EXPECT_EQ(get->error(), "");
    EXPECT_EQ(get->bytes(), std::string(10000, 'p'));

    auto missing = HttpGet::Start("http://h/missing.png");
    auto down = HttpGet::Start("http://h/down");
    ASSERT_TRUE(nettest::PumpUntil(*fake, [&] { return missing->isDone() && down->isDone(); }, 1000));
    // The polled GET turns an HTTP failure status into an error text, although the transfer itself
    // finished, and keeps the body readable.
    EXPECT_EQ(missing->error(), "HTTP 404 Not Found");
    EXPECT_EQ(missing->text(), "nope");
    EXPECT_EQ(down->responseCode(), 0);
    EXPECT_EQ(down->endState(), HttpEndState::Error);
    EXPECT_FALSE(down->error().empty());

    // A stalled answer never ends by itself, so if the count drops to 0 below, the released handle
    // is the cause. As with a direct abort, it takes one more pump.
    fake->Answer("http://h/stall", FakeHttpAnswer::Stalled("x"));
    auto stalled = HttpGet::Start("http://h/stall");
    HttpClient::Pump();
    EXPECT_EQ(fake->ActiveCount(), 1u);
    stalled.reset();
    HttpClient::Pump();
    EXPECT_EQ(fake->ActiveCount(), 0u) << "dropping the last handle aborts the request";
    // The client is process-wide, so a transport left here would reach later tests.
    HttpClient::SetTransport(nullptr);
}

// A lane: a request starts (takes its answer, is recorded, steps) only once the one before it in the lane has
// ended; one aborted while held ends as Aborted without ever starting; requests outside the lane run at once.
TEST(FakeHttp, ALaneStartsEachRequestWhenTheOneBeforeEnded) {
    FakeHttpTransport fake;
    fake.Answer("http://t/a", FakeHttpAnswer::Ok("aa"));
    fake.Answer("http://t/b", FakeHttpAnswer::Ok("b"));
    fake.Answer("http://t/c", FakeHttpAnswer::Ok("c"));
    fake.Answer("http://t/free", FakeHttpAnswer::Ok("f"));
    std::vector<std::string> events;
    // name is captured by value because the callbacks run after this helper has returned; events
    // lives in the test and is shared by reference.
    auto send = [&](const std::string& name, const std::string& lane) {
        HttpRequest r = StreamGet("http://t/" + name);
        r.lane = lane;
        HttpCallbacks cb;
        cb.onResponse = [&events, name](HttpExchange&) { events.push_back("head " + name); };
        cb.onEnd = [&events, name](HttpExchange& x) { events.push_back("end " + name + " " + HttpEndStateName(x.result.state)); };
        return fake.Send(std::move(r), cb);
    };
    send("a", "L");
    send("b", "L");
    const HttpId c = send("c", "L");
    send("free", "");
    auto urls = [&] {
        std::vector<std::string> out;
        for (const auto& r : fake.Requests()) out.push_back(r.url);
        return out;
    };
    // Checked before the first pump: a and free were started by Send itself, while b and c are
    // held behind a.
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://t/a", "http://t/free"}));
    ASSERT_TRUE(fake.Abort(c));
    // Far more than needed: a and b each take a head, a fragment and an end, one after the other.
    for (int i = 0; i < 20; ++i) fake.Pump();
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://t/a", "http://t/free", "http://t/b"})) << "c never started";
    // The aborted one ends whenever its abort is seen; the others keep their order.
    const std::vector<std::string> lane = [&] {
        std::vector<std::string> out;
        // " c " matches "end c Aborted" but not "head c", which has no space after it. A head for
        // c would therefore stay in the list and break the comparison below.
        for (const auto& e : events)
            if (e.find("free") == std::string::npos && e.find(" c ") == std::string::npos) out.push_back(e);
        return out;
    }();
    EXPECT_EQ(lane, (std::vector<std::string>{"head a", "end a Finished", "head b", "end b Finished"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "end c Aborted"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "head c"), 0);
    EXPECT_EQ(fake.ActiveCount(), 0u);
}

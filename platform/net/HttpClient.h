#pragma once
// The engine's HTTP client: form posts, streamed downloads and polled GETs.
//
// Transfers run off the main thread; everything a caller sees (response head, body fragments, progress, the
// end state) is delivered by Pump() on the thread that calls it, which is the main thread during the frame's
// network step. Send() and Abort() never wait on the network.
//
// One transport interface, two implementations: CurlHttpTransport (libcurl, for the app and the loopback
// tests) and FakeHttpTransport (scripted answers, for unit tests; see FakeHttpTransport.h). HttpClient is the
// process-wide entry point the system uses; tests swap its transport.
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Ordered name/value pairs; duplicates allowed (form fields, headers).
using HttpFields = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

// How a request ended.
enum class HttpEndState {
    Finished,            // the exchange completed (any HTTP status)
    Error,               // the transfer failed (connection refused, dropped, bad reply); see HttpResult::error
    Aborted,             // Abort() was called before the end was delivered
    ConnectionTimedOut,  // no connection within connectTimeoutMs
    TimedOut,            // connected, but the exchange took longer than timeoutMs or stalled past stallTimeoutMs
};
const char* HttpEndStateName(HttpEndState state);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // POST only: sent as application/x-www-form-urlencoded, in this order, duplicates kept.
    HttpFields form;
    HttpFields headers;
    // Streaming: the body is handed over in fragments of exactly fragmentSize bytes (the last one shorter) and
    // not collected. Otherwise the body is collected into HttpResult::body.
    bool stream = false;
    std::size_t fragmentSize = 4096;
    // Asks every cache on the way for a fresh answer (Cache-Control / Pragma: no-cache).
    bool disableCache = false;
    // >= 0: asks for the bytes from this offset on ("Range: bytes=N-").
    std::int64_t rangeFrom = -1;
    // Time-outs in milliseconds; 0 turns one off. timeoutMs bounds the whole exchange, stallTimeoutMs the
    // time without a single byte from the server once the transfer has started (both end as TimedOut).
    int connectTimeoutMs = 20000;
    int timeoutMs = 60000;
    int stallTimeoutMs = 0;
    // Requests sent with the same non-empty lane run one at a time in the order sent: each starts once the
    // one sent before it in that lane has ended (Send returns at once as ever). A caller can so hand over
    // its next request early and still have one transfer at a time.
    std::string lane;
    // The caller's own values, kept with the request for its whole life.
    std::any userData;
};

struct HttpResponse {
    int statusCode = 0;
    std::string message;  // the reason phrase of the status line ("Not Found")
    HttpFields headers;   // as received, names as sent by the server
    // The first header of that name, compared without case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // 200 to 299, or 304.
    bool IsSuccess() const { return (statusCode >= 200 && statusCode < 300) || statusCode == 304; }
};

struct HttpResult {
    HttpEndState state = HttpEndState::Error;
    // Finished with the whole body delivered (content-length met, or the server's end of a body without one).
    bool streamFinished = false;
    std::string error;  // what went wrong (Error, time-outs, Aborted); empty when Finished
    std::string body;   // collected body of a request that does not stream
};

using HttpId = std::uint64_t;

// One request as the callbacks see it. Owned by the transport until its end has been delivered.
struct HttpExchange {
    HttpId id = 0;
    HttpRequest request;
    // Set once the status line and headers have arrived; stays empty when the request ended with no response.
    std::optional<HttpResponse> response;
    std::uint64_t bytesReceived = 0;  // body bytes delivered so far
    // The body length announced by content-length, or -1.
    std::int64_t ContentLength() const;
    bool ended = false;
    HttpResult result;  // valid once ended
};

// All are optional; all run inside Pump(). In one Pump the order is head, fragments, progress, end.
struct HttpCallbacks {
    std::function<void(HttpExchange&)> onResponse;
    // Streaming requests only. Each string is one fragment of request.fragmentSize bytes (the last of the body
    // may be shorter). Fragments may be moved from.
    std::function<void(HttpExchange&, std::vector<std::string>& fragments)> onFragments;
    // After new body bytes: bytes so far and the announced total (-1 when unknown).
    std::function<void(HttpExchange&, std::uint64_t received, std::int64_t total)> onProgress;
    // Exactly once per request (unless the transport is destroyed first).
    std::function<void(HttpExchange&)> onEnd;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Starts a request; returns at once. Events follow in later Pump() calls only, never inside Send().
    virtual HttpId Send(HttpRequest request, HttpCallbacks callbacks) = 0;
    // Stops a request whose end has not been delivered yet: no more head or fragments are delivered for it,
    // and its end arrives in a later Pump() as Aborted. False when the id is unknown or already ended.
    virtual bool Abort(HttpId id) = 0;
    // Delivers what arrived since the last call. Callbacks may Send() and Abort(); what they start is
    // delivered in a later Pump().
    virtual void Pump() = 0;
    // Requests sent and whose end has not been delivered.
    virtual std::size_t ActiveCount() const = 0;
};

struct CurlHttpOptions {
    // Parallel connections per host (scheme, host and port); further requests wait their turn.
    int maxConnectionsPerHost = 4;
    // Undelivered body bytes kept per request before the transfer is paused until Pump() takes them.
    std::size_t maxBufferedBytes = 1 << 20;
};

// libcurl under one worker thread that drives a multi handle.
class CurlHttpTransport : public HttpTransport {
public:
    explicit CurlHttpTransport(CurlHttpOptions options = {});
    // Stops the worker; requests still running end without callbacks.
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    HttpId Send(HttpRequest request, HttpCallbacks callbacks) override;
    bool Abort(HttpId id) override;
    void Pump() override;
    std::size_t ActiveCount() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The process-wide client. Its transport is a CurlHttpTransport made on first use unless one was set.
class HttpClient {
public:
    static HttpTransport& Transport() { return *Current(); }
    static std::shared_ptr<HttpTransport> Current();
    // Replaces the transport (tests); an empty pointer goes back to a fresh curl transport on next use.
    static void SetTransport(std::shared_ptr<HttpTransport> transport);
    static HttpId Send(HttpRequest request, HttpCallbacks callbacks) { return Transport().Send(std::move(request), std::move(callbacks)); }
    static bool Abort(HttpId id) { return Transport().Abort(id); }
    static void Pump() { Transport().Pump(); }
    // Pumps the current transport, if one exists; never creates one.
    static void PumpIfActive();
    // Registers PumpIfActive as the frame's network step (FramePhase::Network). The boot calls this once after
    // Engine::Boot; calling it again replaces the earlier hook. Returns the hook id.
    static int InstallFrameHook();
};

// A plain GET that the caller polls each frame instead of taking callbacks. It is advanced by the pump of the
// transport it was started on; dropping the last handle aborts it.
class HttpGet {
public:
    static std::shared_ptr<HttpGet> Start(const std::string& url, HttpFields headers = {});
    static std::shared_ptr<HttpGet> Start(const std::shared_ptr<HttpTransport>& transport, const std::string& url,
                                          HttpFields headers = {});
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    bool isDone() const { return done_; }
    // 0 to 1; 0 while the total is unknown, 1 once done.
    float progress() const;
    std::uint64_t downloadedBytes() const { return received_; }
    int responseCode() const { return status_; }
    // Empty on success. Otherwise the transport's error text, or "HTTP <code> <message>" for an error status.
    const std::string& error() const { return error_; }
    HttpEndState endState() const { return endState_; }
    const std::string& text() const { return body_; }
    const std::string& bytes() const { return body_; }
    void Abort();

private:
    HttpGet() = default;
    std::weak_ptr<HttpTransport> transport_;
    HttpId id_ = 0;
    bool done_ = false;
    std::uint64_t received_ = 0;
    std::int64_t total_ = -1;
    int status_ = 0;
    std::string error_;
    HttpEndState endState_ = HttpEndState::Error;
    std::string body_;
};

}  // namespace platform

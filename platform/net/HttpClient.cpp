/*
 * Keeps one process-wide transport behind a mutex and builds a polled GET on top of whichever
 * transport it is given. Starting a GET sends a request whose callbacks copy status, progress and
 * the end into the handle, so the handle changes only while that transport is pumped. The frame
 * hook does this pumping for the process-wide one. Handle and transport refer to each other
 * weakly, so either may go away first.
 */
#include "platform/net/HttpClient.h"

#include "platform/Engine.h"

#include <charconv>
#include <mutex>
#include <strings.h>

namespace platform {

const char* HttpEndStateName(HttpEndState state) {
    switch (state) {
        case HttpEndState::Finished: return "Finished";
        case HttpEndState::Error: return "Error";
        case HttpEndState::Aborted: return "Aborted";
        case HttpEndState::ConnectionTimedOut: return "ConnectionTimedOut";
        case HttpEndState::TimedOut: return "TimedOut";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

bool HttpResponse::HasHeader(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
    return false;
}

// An absent header and one with an empty value look the same here; HasHeader tells them apart.
std::string HttpResponse::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::int64_t HttpExchange::ContentLength() const {
    if (!response) return -1;
    std::string text = response->Header("content-length");
    std::int64_t n = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be one number: "120" gives 120, while "120 bytes", "-5", an empty text
    // or a value too big for 64 bits gives -1.
    if (ec != std::errc() || p != text.data() + text.size() || n < 0) return -1;
    return n;
}

namespace {
std::mutex& ClientMutex() {
    static std::mutex m;
    return m;
}
// Touch this pointer only with ClientMutex held.
std::shared_ptr<HttpTransport>& ClientTransport() {
    static std::shared_ptr<HttpTransport> t;
    return t;
}
}  // namespace

std::shared_ptr<HttpTransport> HttpClient::Current() {
    std::lock_guard lock(ClientMutex());
    auto& t = ClientTransport();
    if (!t) t = std::make_shared<CurlHttpTransport>();
    return t;
}

void HttpClient::SetTransport(std::shared_ptr<HttpTransport> transport) {
    std::shared_ptr<HttpTransport> old;
    {
        std::lock_guard lock(ClientMutex());
        old = std::move(ClientTransport());
        ClientTransport() = std::move(transport);
    }
    // `old` is released here, outside the lock: a curl transport joins its worker on destruction.
}

void HttpClient::PumpIfActive() {
    std::shared_ptr<HttpTransport> t;
    {
        std::lock_guard lock(ClientMutex());
        t = ClientTransport();
    }
    // Pumped outside the lock: a callback may call HttpClient::Send, which locks the same
    // non-recursive mutex in Current(). The local copy keeps the transport alive if a callback
    // replaces it.
    if (t) t->Pump();
}

int HttpClient::InstallFrameHook() {
    static int hook = 0;
    if (hook != 0) Engine::RemoveFrameHook(hook);
    hook = Engine::AddFrameHook(FramePhase::Network, [] { PumpIfActive(); });
    return hook;
}

std::shared_ptr<HttpGet> HttpGet::Start(const std::string& url, HttpFields headers) {
    return Start(HttpClient::Current(), url, std::move(headers));
}

std::shared_ptr<HttpGet> HttpGet::Start(const std::shared_ptr<HttpTransport>& transport, const std::string& url,
                                        HttpFields headers) {
    std::shared_ptr<HttpGet> get(new HttpGet());
    get->transport_ = transport;
    HttpRequest request;
    request.url = url;
    request.headers = std::move(headers);
    // A strong pointer here would let the pending request keep its own handle alive, and dropping
    // the last outside handle would no longer abort it.
    std::weak_ptr<HttpGet> weak = get;
    HttpCallbacks cb;
    cb.onResponse = [weak](HttpExchange& x) {
        if (auto g = weak.lock()) g->status_ = x.response->statusCode;
    };
    cb.onProgress = [weak](HttpExchange&, std::uint64_t received, std::int64_t total) {
        if (auto g = weak.lock()) {
            g->received_ = received;
            g->total_ = total;
        }
    };
    cb.onEnd = [weak](HttpExchange& x) {
        auto g = weak.lock();
        if (!g) return;
        g->done_ = true;
        g->endState_ = x.result.state;
        g->body_ = std::move(x.result.body);
        g->received_ = x.bytesReceived;
        // Finished covers any HTTP status, so a 404 still needs an error text here: "HTTP 404 Not
        // Found". Its body stays readable.
        if (x.result.state != HttpEndState::Finished) {
            g->error_ = x.result.error.empty() ? HttpEndStateName(x.result.state) : x.result.error;
        } else if (!x.response || !x.response->IsSuccess()) {
            g->error_ = x.response ? "HTTP " + std::to_string(x.response->statusCode) + " " + x.response->message
                                   : "no response";
        }
    };
    get->id_ = transport->Send(std::move(request), std::move(cb));
    return get;
}

HttpGet::~HttpGet() { Abort(); }

float HttpGet::progress() const {
    if (done_) return 1.0f;
    if (total_ <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(received_) / static_cast<double>(total_));
}

void HttpGet::Abort() {
    if (done_) return;
    // done_ stays false until a later Pump() delivers the aborted end.
    if (auto t = transport_.lock()) t->Abort(id_);
}

}  // namespace platform

// libcurl transport: one worker thread drives a multi handle; the main thread only queues commands and, in
// Pump(), takes the events the worker queued. No curl call that can reach the network runs on the main thread.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/net/HttpDispatch.h"

namespace platform {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Event {
    enum class Kind { Head, Data, End } kind;
    HttpId id;
    HttpResponse head;
    std::string data;
    HttpResult end;
};

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

// "scheme://host:port" of a URL, the unit of the per-host connection limit.
std::string HostKey(const std::string& url) {
    std::string key = url;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        key = std::string(scheme ? scheme : "") + "://" + (host ? host : "") + ":" + (port ? port : "");
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return key;
}

}  // namespace

struct CurlHttpTransport::Impl {
    struct Transfer {
        Impl* impl = nullptr;
        HttpId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string hostKey;
        std::string lane;
        bool laneHeld = false;  // waits for the transfer before it in its lane
        char errbuf[CURL_ERROR_SIZE] = {};
        bool running = false;  // added to the multi handle
        // Header block being read; a new status line (redirect, 100 Continue) starts it over.
        HttpResponse head;
        bool headParsed = false;    // a status line was seen
        bool headComplete = false;  // its blank line was seen
        bool headSent = false;
        // No-data limit: the worker ends the transfer when nothing arrived for this long.
        std::chrono::milliseconds stallLimit{0};
        std::chrono::steady_clock::time_point lastActivity;
        ~Transfer() {
            if (easy) curl_easy_cleanup(easy);
            if (headers) curl_slist_free_all(headers);
        }
    };

    CurlHttpOptions options;
    net_detail::HttpDispatch dispatch;  // main thread only
    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex mutex;  // guards everything below up to the worker-only part
    bool stop = false;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<HttpId> aborts;
    std::vector<HttpId> resumes;
    std::vector<Event> events;
    std::unordered_map<HttpId, std::size_t> buffered;  // body bytes queued and not yet taken by Pump
    std::set<HttpId> paused;

    // Worker only.
    std::map<HttpId, std::unique_ptr<Transfer>> transfers;
    std::map<std::string, std::deque<Transfer*>> waiting;
    std::map<std::string, int> activePerHost;
    std::map<std::string, std::deque<Transfer*>> laneWaiting;
    std::set<std::string> laneBusy;

    // Hands a transfer to its host's queue, or holds it behind the running one of its lane.
    void Admit(Transfer* t) {
        if (!t->lane.empty()) {
            if (laneBusy.count(t->lane)) {
                t->laneHeld = true;
                laneWaiting[t->lane].push_back(t);
                return;
            }
            laneBusy.insert(t->lane);
        }
        waiting[t->hostKey].push_back(t);
        StartWaiting(t->hostKey);
    }

    void Push(Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }

    void SendHead(Transfer& t) {
        if (t.headSent || !t.headParsed) return;
        t.headSent = true;
        Push(Event{Event::Kind::Head, t.id, t.head, {}, {}});
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        t.lastActivity = std::chrono::steady_clock::now();
        std::string_view line(data, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            t.head = HttpResponse{};
            t.headParsed = true;
            t.headComplete = false;
            // "HTTP/1.1 404 Not Found"
            std::size_t a = line.find(' ');
            if (a != std::string_view::npos) {
                std::string_view rest = line.substr(a + 1);
                std::size_t b = rest.find(' ');
                t.head.statusCode = std::atoi(std::string(rest.substr(0, b)).c_str());
                t.head.message = b == std::string_view::npos ? std::string() : Trim(rest.substr(b + 1));
            }
        } else if (Trim(line).empty()) {
            t.headComplete = t.headParsed;
        } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos && t.headParsed) {
            t.head.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return size * n;
    }

    static std::size_t OnWrite(char* data, std::size_t size, std::size_t n, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        Impl& impl = *t.impl;
        t.lastActivity = std::chrono::steady_clock::now();
        impl.SendHead(t);
        std::size_t len = size * n;
        std::lock_guard lock(impl.mutex);
        std::size_t& held = impl.buffered[t.id];
        if (held >= impl.options.maxBufferedBytes) {
            // The main thread is behind: keep the data in curl until Pump() has taken what is queued.
            impl.paused.insert(t.id);
            return CURL_WRITEFUNC_PAUSE;
        }
        held += len;
        impl.events.push_back(Event{Event::Kind::Data, t.id, {}, std::string(data, len), {}});
        return len;
    }

    std::unique_ptr<Transfer> Make(HttpId id, const HttpRequest& r) {
        auto t = std::make_unique<Transfer>();
        t->impl = this;
        t->id = id;
        t->hostKey = HostKey(r.url);
        t->lane = r.lane;
        CURL* e = t->easy = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Only the web: a URL from a server never opens a local file or another protocol, redirects included.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(0, r.connectTimeoutMs)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0, r.timeoutMs)));
        // curl's low-speed check averages over seconds; the worker keeps its own, exact, no-data clock.
        t->stallLimit = std::chrono::milliseconds(std::max(0, r.stallTimeoutMs));
        if (r.rangeFrom >= 0) {
            std::string range = std::to_string(r.rangeFrom) + "-";
            curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
        }
        curl_slist* h = nullptr;
        for (const auto& [name, value] : r.headers) {
            // "Name;" is curl's way to send a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            h = curl_slist_append(h, line.c_str());
        }
        if (r.disableCache) {
            h = curl_slist_append(h, "Cache-Control: no-cache");
            h = curl_slist_append(h, "Pragma: no-cache");
        }
        if (r.method == HttpMethod::Post) {
            std::string body;
            for (const auto& [name, value] : r.form) {
                if (!body.empty()) body += '&';
                char* k = curl_easy_escape(e, name.data(), static_cast<int>(name.size()));
                char* v = curl_easy_escape(e, value.data(), static_cast<int>(value.size()));
                body += k ? k : "";
                body += '=';
                body += v ? v : "";
                curl_free(k);
                curl_free(v);
            }
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
            h = curl_slist_append(h, "Content-Type: application/x-www-form-urlencoded");
            h = curl_slist_append(h, "Expect:");
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        t->headers = h;
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, h);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        return t;
    }

    // Starts waiting transfers of a host while it has free connections.
    void StartWaiting(const std::string& host) {
        auto& queue = waiting[host];
        int& active = activePerHost[host];
        while (!queue.empty() && active < std::max(1, options.maxConnectionsPerHost)) {
            Transfer* t = queue.front();
            queue.pop_front();
            if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                HttpResult r;
                r.error = "could not start the transfer";
                Finish(t->id, r);
                continue;
            }
            t->running = true;
            t->lastActivity = std::chrono::steady_clock::now();
            ++active;
        }
        if (queue.empty()) waiting.erase(host);
    }

    // Removes a transfer from the worker and queues its end.
    void Finish(HttpId id, HttpResult result) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        std::string host = t->hostKey;
        if (t->laneHeld) {
            if (auto l = laneWaiting.find(t->lane); l != laneWaiting.end()) {
                std::erase(l->second, t.get());
                if (l->second.empty()) laneWaiting.erase(l);
            }
        } else if (t->running) {
            curl_multi_remove_handle(multi, t->easy);
            --activePerHost[host];
        } else if (auto w = waiting.find(host); w != waiting.end()) {
            std::erase(w->second, t.get());
        }
        Push(Event{Event::Kind::End, id, {}, {}, std::move(result)});
        if (!t->lane.empty() && !t->laneHeld) {
            // The lane's running transfer ended: the next one of the lane starts.
            laneBusy.erase(t->lane);
            if (auto l = laneWaiting.find(t->lane); l != laneWaiting.end()) {
                Transfer* next = l->second.front();
                l->second.pop_front();
                if (l->second.empty()) laneWaiting.erase(l);
                next->laneHeld = false;
                laneBusy.insert(next->lane);
                waiting[next->hostKey].push_back(next);
                StartWaiting(next->hostKey);
            }
        }
        StartWaiting(host);
    }

    void Completed(Transfer& t, CURLcode code) {
        HttpResult r;
        if (code == CURLE_OK) {
            SendHead(t);
            r.state = HttpEndState::Finished;
            r.streamFinished = true;
        } else {
            if (t.headComplete) SendHead(t);
            r.error = t.errbuf[0] ? t.errbuf : curl_easy_strerror(code);
            if (code == CURLE_OPERATION_TIMEDOUT) {
                curl_off_t connect = 0;
                curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connect);
                r.state = connect == 0 ? HttpEndState::ConnectionTimedOut : HttpEndState::TimedOut;
            } else {
                r.state = HttpEndState::Error;
            }
        }
        Finish(t.id, std::move(r));
    }

    // Ends transfers past their no-data limit; returns how long the worker may sleep.
    int CheckStalls() {
        using namespace std::chrono;
        auto now = steady_clock::now();
        milliseconds wait(1000);
        std::vector<HttpId> stalled;
        std::set<HttpId> held;
        {
            std::lock_guard lock(mutex);
            held = paused;
        }
        for (auto& [id, t] : transfers) {
            if (!t->running || t->stallLimit.count() == 0) continue;
            if (held.count(id)) {
                t->lastActivity = now;  // paused for the main thread, not stalled by the server
                continue;
            }
            auto idle = duration_cast<milliseconds>(now - t->lastActivity);
            if (idle >= t->stallLimit) {
                stalled.push_back(id);
            } else {
                wait = std::min(wait, t->stallLimit - idle);
            }
        }
        for (HttpId id : stalled) {
            HttpResult r;
            r.state = HttpEndState::TimedOut;
            r.error = "No data received for " + std::to_string(transfers[id]->stallLimit.count()) + " ms";
            if (transfers[id]->headComplete) SendHead(*transfers[id]);
            Finish(id, std::move(r));
        }
        return static_cast<int>(std::max<long long>(1, wait.count()));
    }

    void Run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> add;
            std::vector<HttpId> abort, resume;
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                add.swap(incoming);
                abort.swap(aborts);
                resume.swap(resumes);
            }
            for (auto& t : add) {
                Transfer* raw = t.get();
                transfers.emplace(raw->id, std::move(t));
                Admit(raw);
            }
            for (HttpId id : abort) {
                HttpResult r;
                r.state = HttpEndState::Aborted;
                r.error = "Request aborted";
                Finish(id, std::move(r));
            }
            for (HttpId id : resume) {
                auto it = transfers.find(id);
                if (it != transfers.end() && it->second->running) curl_easy_pause(it->second->easy, CURLPAUSE_CONT);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                if (t) Completed(*t, msg->data.result);
            }
            int waitMs = CheckStalls();
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }
};

CurlHttpTransport::CurlHttpTransport(CurlHttpOptions options) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->options = options;
    impl_->multi = curl_multi_init();
    impl_->worker = std::thread([this] { impl_->Run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->worker.join();
    for (auto& [id, t] : impl_->transfers)
        if (t->running) curl_multi_remove_handle(impl_->multi, t->easy);
    impl_->transfers.clear();
    impl_->incoming.clear();
    curl_multi_cleanup(impl_->multi);
}

HttpId CurlHttpTransport::Send(HttpRequest request, HttpCallbacks callbacks) {
    HttpId id = impl_->dispatch.Add(std::move(request), std::move(callbacks));
    auto t = impl_->Make(id, impl_->dispatch.Find(id)->request);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

bool CurlHttpTransport::Abort(HttpId id) {
    if (!impl_->dispatch.MarkAbort(id)) return false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->aborts.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
    return true;
}

void CurlHttpTransport::Pump() {
    std::vector<Event> batch;
    bool wake = false;
    {
        std::lock_guard lock(impl_->mutex);
        batch.swap(impl_->events);
        for (const Event& e : batch) {
            if (e.kind == Event::Kind::Data) {
                impl_->buffered[e.id] -= e.data.size();
            } else if (e.kind == Event::Kind::End) {
                impl_->buffered.erase(e.id);
                impl_->paused.erase(e.id);
            }
        }
        for (auto it = impl_->paused.begin(); it != impl_->paused.end();) {
            impl_->resumes.push_back(*it);
            it = impl_->paused.erase(it);
            wake = true;
        }
    }
    if (wake) curl_multi_wakeup(impl_->multi);
    for (Event& e : batch) {
        switch (e.kind) {
            case Event::Kind::Head: impl_->dispatch.StageHead(e.id, std::move(e.head)); break;
            case Event::Kind::Data: impl_->dispatch.StageData(e.id, e.data); break;
            case Event::Kind::End: impl_->dispatch.StageEnd(e.id, std::move(e.end)); break;
        }
    }
    impl_->dispatch.Flush();
}

std::size_t CurlHttpTransport::ActiveCount() const { return impl_->dispatch.Active(); }

}  // namespace platform

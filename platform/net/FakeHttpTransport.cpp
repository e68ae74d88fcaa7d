#include "platform/net/FakeHttpTransport.h"

#include <algorithm>

#include "platform/net/HttpDispatch.h"

namespace platform {

FakeHttpAnswer FakeHttpAnswer::Ok(std::string body) {
    FakeHttpAnswer a;
    a.body = std::move(body);
    return a;
}

FakeHttpAnswer FakeHttpAnswer::Status(int status, std::string message, std::string body) {
    FakeHttpAnswer a;
    a.status = status;
    a.message = std::move(message);
    a.body = std::move(body);
    return a;
}

FakeHttpAnswer FakeHttpAnswer::NoResponse(HttpEndState state, std::string error) {
    FakeHttpAnswer a;
    a.respond = false;
    a.end = state;
    a.error = std::move(error);
    a.streamFinished = false;
    return a;
}

FakeHttpAnswer FakeHttpAnswer::Broken(std::string bodyBefore, HttpEndState state, std::string error,
                                      std::int64_t announcedLength) {
    FakeHttpAnswer a;
    if (announcedLength >= 0) a.headers.emplace_back("Content-Length", std::to_string(announcedLength));
    a.body = std::move(bodyBefore);
    a.end = state;
    a.error = std::move(error);
    a.streamFinished = false;
    return a;
}

FakeHttpAnswer FakeHttpAnswer::Stalled(std::string bodyBefore, std::int64_t announcedLength) {
    FakeHttpAnswer a;
    if (announcedLength >= 0) a.headers.emplace_back("Content-Length", std::to_string(announcedLength));
    a.body = std::move(bodyBefore);
    a.stall = true;
    return a;
}

namespace {
struct Running {
    FakeHttpAnswer answer;
    std::size_t sent = 0;  // body bytes handed out
    bool headDone = false;
};
}  // namespace

struct FakeHttpTransport::State {
    net_detail::HttpDispatch dispatch;
    std::map<HttpId, Running> running;
    std::map<std::string, HttpId> laneRunning;           // the started request of each lane
    std::map<std::string, std::deque<HttpId>> laneHeld;  // sent, waiting for the one before them
};

FakeHttpTransport::FakeHttpTransport() : state_(std::make_unique<State>()) {}
FakeHttpTransport::~FakeHttpTransport() = default;

void FakeHttpTransport::Answer(const std::string& url, FakeHttpAnswer answer) { standing_[url] = std::move(answer); }

void FakeHttpTransport::AnswerOnce(const std::string& url, FakeHttpAnswer answer) {
    once_[url].push_back(std::move(answer));
}

HttpId FakeHttpTransport::Send(HttpRequest request, HttpCallbacks callbacks) {
    const std::string lane = request.lane;
    HttpId id = state_->dispatch.Add(std::move(request), std::move(callbacks));
    if (!lane.empty()) {
        if (state_->laneRunning.count(lane)) {
            state_->laneHeld[lane].push_back(id);
            return id;
        }
        state_->laneRunning[lane] = id;
    }
    Start(id);
    return id;
}

// A request goes on the wire: it takes its answer and is recorded now.
void FakeHttpTransport::Start(HttpId id) {
    const HttpRequest& request = state_->dispatch.Find(id)->request;
    FakeHttpRecord rec;
    rec.method = request.method;
    rec.url = request.url;
    rec.form = request.form;
    rec.headers = request.headers;
    rec.rangeFrom = request.rangeFrom;
    rec.disableCache = request.disableCache;
    rec.stream = request.stream;
    rec.fragmentSize = request.fragmentSize == 0 ? 4096 : request.fragmentSize;

    Running run;
    if (auto q = once_.find(request.url); q != once_.end() && !q->second.empty()) {
        run.answer = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto s = standing_.find(request.url); s != standing_.end()) {
        run.answer = s->second;
    } else {
        run.answer = FakeHttpAnswer::NoResponse(HttpEndState::Error, "no answer for " + request.url);
    }
    FakeHttpAnswer& a = run.answer;
    if (!a.respond && a.end == HttpEndState::Finished) a.end = HttpEndState::Error;
    if (a.respond && request.rangeFrom >= 0 && a.status == 200) {
        std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(request.rangeFrom), a.body.size());
        std::size_t total = a.body.size();
        a.body.erase(0, from);
        a.status = 206;
        a.message = "Partial Content";
        a.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                    std::to_string(total == 0 ? 0 : total - 1) + "/" +
                                                    std::to_string(total));
    }
    if (a.respond && a.contentLength) {
        HttpResponse probe;
        probe.headers = a.headers;
        if (!probe.HasHeader("content-length")) a.headers.emplace_back("Content-Length", std::to_string(a.body.size()));
    }

    rec.id = id;
    records_.push_back(std::move(rec));
    state_->running.emplace(id, std::move(run));
}

void FakeHttpTransport::LaneEnded(HttpId id) {
    for (auto it = state_->laneRunning.begin(); it != state_->laneRunning.end(); ++it) {
        if (it->second != id) continue;
        const std::string lane = it->first;
        state_->laneRunning.erase(it);
        auto held = state_->laneHeld.find(lane);
        if (held == state_->laneHeld.end()) return;
        const HttpId next = held->second.front();
        held->second.pop_front();
        if (held->second.empty()) state_->laneHeld.erase(held);
        state_->laneRunning[lane] = next;
        Start(next);
        return;
    }
}

bool FakeHttpTransport::Abort(HttpId id) { return state_->dispatch.MarkAbort(id); }

void FakeHttpTransport::Pump() {
    auto& d = state_->dispatch;
    std::vector<HttpId> ended;
    // A held request aborted before its turn ends without ever going on the wire.
    for (auto lane = state_->laneHeld.begin(); lane != state_->laneHeld.end();) {
        std::erase_if(lane->second, [&](HttpId id) {
            if (!d.IsAborting(id)) return false;
            HttpResult r;
            r.state = HttpEndState::Aborted;
            d.StageEnd(id, r);
            return true;
        });
        lane = lane->second.empty() ? state_->laneHeld.erase(lane) : std::next(lane);
    }
    for (auto& entry : state_->running) {
        const HttpId id = entry.first;  // a plain copy: lambdas below capture it
        auto& run = entry.second;
        const HttpExchange* x = d.Find(id);
        if (!x) {
            ended.push_back(id);
            continue;
        }
        if (d.IsAborting(id)) {
            HttpResult r;
            r.state = HttpEndState::Aborted;
            d.StageEnd(id, r);
            ended.push_back(id);
            continue;
        }
        const FakeHttpAnswer& a = run.answer;
        auto endNow = [&] {
            HttpResult r;
            r.state = a.end;
            r.error = a.error;
            r.streamFinished = a.end == HttpEndState::Finished && a.streamFinished;
            d.StageEnd(id, r);
            ended.push_back(id);
        };
        if (!a.respond) {
            endNow();
        } else if (!run.headDone) {
            HttpResponse head;
            head.statusCode = a.status;
            head.message = a.message;
            head.headers = a.headers;
            d.StageHead(id, std::move(head));
            run.headDone = true;
        } else if (run.sent < a.body.size()) {
            std::size_t n = std::min(x->request.fragmentSize, a.body.size() - run.sent);
            d.StageData(id, std::string_view(a.body).substr(run.sent, n));
            run.sent += n;
        } else if (!a.stall) {
            endNow();
        }
    }
    for (HttpId id : ended) {
        state_->running.erase(id);
        LaneEnded(id);  // the next of its lane starts; it steps from the next pump on
    }
    d.Flush();
}

std::size_t FakeHttpTransport::ActiveCount() const { return state_->dispatch.Active(); }

}  // namespace platform

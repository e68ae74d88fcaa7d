/*
 * Turns the raw arrivals of a transport into ordered callbacks. The Stage methods only store:
 * bytes are cut into fragments or collected, and nothing reaches the caller until Flush() runs
 * Deliver() on each exchange with something staged. An abort throws away what was staged but does
 * not close the exchange; the transport still has to stage an end, which Deliver() then rewrites
 * as Aborted. Entries live until their end has been delivered, so Active() counts aborting ones
 * too.
 */
#include "platform/net/HttpDispatch.h"

#include <algorithm>

namespace platform::net_detail {

HttpId HttpDispatch::Add(HttpRequest request, HttpCallbacks callbacks) {
    auto e = std::make_unique<Entry>();
    e->exchange.id = nextId_++;
    // With size 0 the cutting loop in StageData would take 0 bytes per turn and never finish.
    if (request.fragmentSize == 0) request.fragmentSize = 4096;
    e->exchange.request = std::move(request);
    e->callbacks = std::move(callbacks);
    HttpId id = e->exchange.id;
    entries_.emplace(id, std::move(e));
    return id;
}

HttpDispatch::Entry* HttpDispatch::Get(HttpId id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

const HttpExchange* HttpDispatch::Find(HttpId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() || it->second->exchange.ended ? nullptr : &it->second->exchange;
}

bool HttpDispatch::MarkAbort(HttpId id) {
    Entry* e = Get(id);
    if (!e || e->exchange.ended || e->aborting) return false;
    e->aborting = true;
    // Flush() raises flush_ before it delivers, so an abort made between two pumps never matches
    // the number of the next one and its end is not held back.
    e->abortFlush = flush_;
    e->head.reset();
    e->fragments.clear();
    e->carry.clear();
    e->staged = 0;
    return true;
}

bool HttpDispatch::IsAborting(HttpId id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second->aborting;
}

void HttpDispatch::StageHead(HttpId id, HttpResponse head) {
    Entry* e = Get(id);
    if (!e || e->aborting || e->end) return;
    e->head = std::move(head);
}

void HttpDispatch::StageData(HttpId id, std::string_view data) {
    Entry* e = Get(id);
    if (!e || e->aborting || e->end || data.empty()) return;
    // Counted for collected bodies too, since progress is reported for both kinds.
    e->staged += data.size();
    const HttpRequest& r = e->exchange.request;
    if (!r.stream) {
        e->body.append(data);
        return;
    }
    const std::size_t size = r.fragmentSize;
    // With fragmentSize 4, a carry of 3 bytes and 6 new ones, the first turn takes 1 and completes
    // a fragment, the second completes another, and the last leaves 1 byte in carry.
    while (!data.empty()) {
        std::size_t take = std::min(size - e->carry.size(), data.size());
        e->carry.append(data.substr(0, take));
        data.remove_prefix(take);
        if (e->carry.size() == size) {
            e->fragments.push_back(std::move(e->carry));
            e->carry = std::string();
        }
    }
    // The announced length reached: the tail is the body's last fragment, no need to wait for the end.
    if (!e->carry.empty()) {
        HttpExchange probe;
        // The head may still be staged, or already moved into the exchange by an earlier Flush().
        probe.response = e->head ? e->head : e->exchange.response;
        std::int64_t length = probe.ContentLength();
        if (length >= 0 && e->exchange.bytesReceived + e->staged >= static_cast<std::uint64_t>(length)) {
            e->fragments.push_back(std::move(e->carry));
            e->carry = std::string();
        }
    }
}

void HttpDispatch::StageEnd(HttpId id, HttpResult result) {
    Entry* e = Get(id);
    // The first end wins. Unlike heads and data it is accepted while aborting, because Deliver()
    // cannot close an exchange without one.
    if (!e || e->end) return;
    e->end = std::move(result);
}

void HttpDispatch::Deliver(Entry& e) {
    HttpExchange& x = e.exchange;
    HttpCallbacks& cb = e.callbacks;
    if (e.head && !e.aborting) {
        x.response = std::move(*e.head);
        e.head.reset();
        if (cb.onResponse) cb.onResponse(x);
    }
    // A body without a usable length shows its last short fragment only now, when the end is
    // known.
    if (!e.aborting && e.end && !e.carry.empty()) {
        e.fragments.push_back(std::move(e.carry));
        e.carry.clear();
    }
    // Remembered because staged is zeroed before the progress callback. The aborting flag is read
    // again at each step, as any callback may have aborted this exchange.
    const bool grew = e.staged > 0;
    if (!e.aborting && grew) {
        x.bytesReceived += e.staged;
        e.staged = 0;
    }
    if (!e.aborting && !e.fragments.empty()) {
        std::vector<std::string> fragments = std::move(e.fragments);
        e.fragments.clear();
        if (cb.onFragments) cb.onFragments(x, fragments);
    }
    if (!e.aborting && grew && cb.onProgress) cb.onProgress(x, x.bytesReceived, x.ContentLength());
    if (!e.end) return;
    if (e.aborting) {
        if (inFlush_ && e.abortFlush == flush_) return;  // aborted by a callback of this pump
        e.end->state = HttpEndState::Aborted;
        e.end->streamFinished = false;
        e.end->error = "Request aborted";
        e.body.clear();
    }
    // Set before onEnd, so an Abort() from inside it returns false.
    x.ended = true;
    x.result = std::move(*e.end);
    e.end.reset();
    if (!x.request.stream) x.result.body = std::move(e.body);
    if (cb.onEnd) cb.onEnd(x);
}

void HttpDispatch::Flush() {
    ++flush_;
    inFlush_ = true;
    // Callbacks may add entries while this runs; working from a list of ids leaves those for a
    // later Flush().
    std::vector<HttpId> ids;
    ids.reserve(entries_.size());
    for (auto& [id, e] : entries_)
        if (e->head || e->staged > 0 || !e->fragments.empty() || e->end) ids.push_back(id);
    for (HttpId id : ids) {
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;
        Deliver(*it->second);
        // Look up again: a callback may have sent requests (inserting into the map).
        it = entries_.find(id);
        if (it != entries_.end() && it->second->exchange.ended) entries_.erase(it);
    }
    inFlush_ = false;
}

}  // namespace platform::net_detail

#pragma once
// Main-thread side of a transport: owns the exchanges, stages what arrived (head, body bytes, end) and hands it
// to the callbacks in Flush(). Both transports feed it; it never touches the network and is not thread-safe.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"

namespace platform::net_detail {

class HttpDispatch {
public:
    HttpId Add(HttpRequest request, HttpCallbacks callbacks);
    // Null when unknown or already ended.
    const HttpExchange* Find(HttpId id) const;
    // Marks a live exchange as aborted: later heads and bytes are dropped and its end becomes Aborted.
    // False when unknown, ended, or already aborting.
    bool MarkAbort(HttpId id);
    bool IsAborting(HttpId id) const;

    void StageHead(HttpId id, HttpResponse head);
    void StageData(HttpId id, std::string_view data);
    void StageEnd(HttpId id, HttpResult result);
    // Calls the callbacks for everything staged, in id order; ended exchanges are dropped afterwards.
    void Flush();
    std::size_t Active() const { return entries_.size(); }

private:
    struct Entry {
        HttpExchange exchange;
        HttpCallbacks callbacks;
        bool aborting = false;
        std::uint64_t abortFlush = 0;  // an abort made inside a Flush delivers its end in the next one
        std::optional<HttpResponse> head;
        std::vector<std::string> fragments;  // complete fragments not yet delivered
        std::string carry;                   // the start of the next fragment
        std::string body;                    // collected body (not streaming)
        std::uint64_t staged = 0;            // bytes staged and not yet counted in exchange.bytesReceived
        std::optional<HttpResult> end;
    };
    Entry* Get(HttpId id);
    void Deliver(Entry& e);

    HttpId nextId_ = 1;
    std::uint64_t flush_ = 0;
    bool inFlush_ = false;
    std::map<HttpId, std::unique_ptr<Entry>> entries_;
};

}  // namespace platform::net_detail

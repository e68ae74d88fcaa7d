#pragma once
// A scripted transport for unit tests: no thread, no socket. Each request gets the answer scripted for its URL
// and advances one step per Pump():
//   pump 1: the head (status, headers) - or, for an answer without a response, the end at once;
//   pumps 2..: one fragment of request.fragmentSize bytes each (also for requests that do not stream);
//   the pump after the last fragment: the end state.
// A stalled answer stops after its body and never ends until aborted. Abort() ends a request as Aborted on the
// next Pump(). Every request is recorded (method, URL, form fields in order, headers, range, flags) when it
// starts: at Send, or for a request of a lane once the one before it in the lane has ended.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace platform {

struct FakeHttpAnswer {
    int status = 200;
    std::string message = "OK";
    HttpFields headers;
    std::string body;
    // Adds "Content-Length" with the body's size (of the served range) unless the headers hold one.
    bool contentLength = true;
    // False: the request ends with no response at all (with `end`, which then defaults to Error).
    bool respond = true;
    // After the body: stall (never end), or end with this state, error text and stream flag.
    bool stall = false;
    HttpEndState end = HttpEndState::Finished;
    std::string error;
    bool streamFinished = true;

    static FakeHttpAnswer Ok(std::string body);
    static FakeHttpAnswer Status(int status, std::string message, std::string body);
    // Ends with `state` and no response (connection refused, connect time-out).
    static FakeHttpAnswer NoResponse(HttpEndState state = HttpEndState::Error, std::string error = "Couldn't connect to server");
    // Sends the head and `bodyBefore`, then ends with `state` (a drop, a processing time-out) or stalls.
    // `announcedLength` >= 0 is sent as Content-Length in place of the size of `bodyBefore`.
    static FakeHttpAnswer Broken(std::string bodyBefore, HttpEndState state, std::string error,
                                 std::int64_t announcedLength = -1);
    static FakeHttpAnswer Stalled(std::string bodyBefore, std::int64_t announcedLength = -1);
};

struct FakeHttpRecord {
    HttpId id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpFields form;
    HttpFields headers;
    std::int64_t rangeFrom = -1;
    bool disableCache = false;
    bool stream = false;
    std::size_t fragmentSize = 0;
};

class FakeHttpTransport : public HttpTransport {
public:
    FakeHttpTransport();
    ~FakeHttpTransport() override;

    // The standing answer for a URL (replaces the previous one).
    void Answer(const std::string& url, FakeHttpAnswer answer);
    // A one-time answer, used (in order) before the standing one.
    void AnswerOnce(const std::string& url, FakeHttpAnswer answer);
    // URLs with no answer end with no response and error "no answer for <url>".

    const std::vector<FakeHttpRecord>& Requests() const { return records_; }
    void ClearRequests() { records_.clear(); }

    HttpId Send(HttpRequest request, HttpCallbacks callbacks) override;
    bool Abort(HttpId id) override;
    void Pump() override;
    std::size_t ActiveCount() const override;

private:
    void Start(HttpId id);
    void LaneEnded(HttpId id);

    std::map<std::string, FakeHttpAnswer> standing_;
    std::map<std::string, std::deque<FakeHttpAnswer>> once_;
    std::vector<FakeHttpRecord> records_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform

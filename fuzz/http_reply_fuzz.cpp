// Arbitrary server replies: the API envelope always ends in exactly one callback, and any body cut into any
// network chunks comes out as the same bytes in fragments of the asked size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/NetworkService.h"
#include "platform/Log.h"
#include "platform/net/HttpDispatch.h"

// Byte 0 chooses the fragment size, byte 1 the chunk size, and the rest is the body for both
// checks. A broken expectation aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    // Adding 1 rules out zero: fragments are 1 to 64 bytes, chunks 1 to 97. A zero chunk would
    // keep the loop below from advancing.
    const std::size_t fragment = 1 + data[0] % 64;
    const std::size_t chunk = 1 + data[1] % 97;
    std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);

    // The envelope.
    int calls = 0;
    platform::HttpExchange x;
    x.response = platform::HttpResponse{200, "OK", {}};
    x.ended = true;
    x.result.state = platform::HttpEndState::Finished;
    x.result.streamFinished = true;
    x.result.body = std::string(body);
    Tavimo::NetWork::RequestRecord record;
    // Both actions raise the same counter, so a reply that triggers both, or neither, fails the
    // check after the call.
    record.HTTPRequestSuccessAction = [&](const Tavimo::NetWork::SuccessMap& m) {
        if (m.size() != 1 || !m.count("ReqestResult")) std::abort();
        ++calls;
    };
    record.HTTPRequestFailAction = [&](const Tavimo::NetWork::FailMap& m) {
        if (m.size() != 1 || !m.contains("ErrorMessage")) std::abort();
        ++calls;
    };
    x.request.userData = record;
    Tavimo::NetWork::NetworkService::OnRequestFinished(x);
    if (calls != 1) std::abort();

    // The fragmenter.
    platform::net_detail::HttpDispatch d;
    platform::HttpRequest r;
    r.stream = true;
    r.fragmentSize = fragment;
    std::string joined;
    bool shortSeen = false, ended = false;
    platform::HttpCallbacks cb;
    cb.onFragments = [&](platform::HttpExchange&, std::vector<std::string>& f) {
        for (auto& s : f) {
            // Only the last fragment may be short: 25 bytes at size 10 must arrive as 10, 10, 5.
            if (s.empty() || s.size() > fragment || shortSeen) std::abort();
            if (s.size() < fragment) shortSeen = true;
            joined += s;
        }
    };
    cb.onEnd = [&](platform::HttpExchange&) { ended = true; };
    platform::HttpId id = d.Add(r, cb);
    d.StageHead(id, platform::HttpResponse{200, "OK", {}});
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        d.StageData(id, body.substr(at, chunk));
        // Flushing after chunks 0, 3, 6 and so on lets data pile up in between, so deliveries
        // cover both single and several staged chunks.
        if ((at / chunk) % 3 == 0) d.Flush();
    }
    platform::HttpResult end;
    end.state = platform::HttpEndState::Finished;
    d.StageEnd(id, end);
    // Delivers what is still staged, along with the end. An empty body must reach the end without
    // any fragment.
    d.Flush();
    if (!ended || joined != body || d.Active() != 0) std::abort();
    return 0;
}

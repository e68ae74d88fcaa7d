#pragma once
// The local content server: the app's API and its content files, served from one folder on a loopback port,
// with fault switches for tests and for trying failure paths by hand.
//
// Content folder layout (root):
//   api/v1/<name>.json                 the "data" of the reply to "v1/<name>"; sent as
//                                      {"code":200,"data":<file>,"err_msg":""}
//   api/v1/<name>/<field>_<value>.json the same, chosen by a request field: the first form (or query) field, in
//                                      the request's order, whose file exists wins over api/v1/<name>.json
//                                      ("type_haircut.json" answers {type: haircut})
//   <any of the above>.reply.json      in place of .json: sent verbatim as the whole reply (error envelopes,
//                                      malformed replies)
//   anything else                      content files (packs, zips, icons), served by GET with Range support
// Any path that ends in "v1/<name>" is an API call (so an API root like "<url>res/" works too); an unknown API
// name answers 404 with {"code":404,"data":null,"err_msg":"no such API: v1/<name>"}. Paths never leave root.
//
// Faults (by longest matching path prefix, e.g. "/files/" or "/v1/get_suit_list_info"): set in-process with
// SetFault, from a JSON file ({"faults":[{"prefix":..., ...}]}, reread when it changes), or by POST of the same
// JSON to "/_control/faults" (GET there lists them). Keys as in Fault below.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavimo_host {

struct Fault {
    int status = 0;                 // "status": > 0 answers this status with `body` instead of the content
    std::string body;               // "body"
    std::int64_t stallAfter = -1;   // "stallAfter": stop sending after this many body bytes, then ...
    int stallMs = 10000;            // "stallMs": ... wait this long (cut short by Stop) and drop the connection
    std::int64_t dropAfter = -1;    // "dropAfter": close the connection after this many body bytes
    bool noContentLength = false;   // "noContentLength": no length header; the body ends when the connection closes
    int bytesPerSecond = 0;         // "bytesPerSecond": a slow link
    std::int64_t extraLength = 0;   // "extraLength": announce this many bytes more than the body, then close
    std::int64_t resetAfter = -1;   // "resetAfter": reset the connection (TCP RST) after this many body bytes
    bool redirectLoop = false;      // "redirectLoop": answer 302 back to the same path, every time
};

struct ServedRequest {
    std::string method;
    std::string path;  // decoded, with its leading "/"
    std::vector<std::pair<std::string, std::string>> fields;   // form body (or query) fields in order
    std::vector<std::pair<std::string, std::string>> headers;  // as received
};

// API replies in the content folder name the content server as this root; the server answers with its own
// address in its place (the sample content is written for it).
inline constexpr const char* kContentRootInFiles = "http://127.0.0.1:8080/";

class ContentServer {
public:
    explicit ContentServer(std::filesystem::path root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds host:port (0 picks a free port) and serves on a thread of its own. False when it cannot bind.
    bool Start(int port = 0, const std::string& host = "127.0.0.1");
    // Ends stalls and slow sends, closes the socket and joins the server thread. Safe to call twice.
    void Stop();
    bool running() const;
    int port() const;
    // "http://<host>:<port>/"
    std::string url() const;
    const std::filesystem::path& root() const;

    void SetFault(const std::string& pathPrefix, Fault fault);
    void ClearFaults();
    // Replaces every fault with those of a {"faults":[...]} text. False (faults unchanged) on a bad text.
    bool LoadFaults(const std::string& jsonText, std::string* error = nullptr);
    // Loads faults from this file now and whenever its modification time changes.
    bool WatchFaultsFile(const std::filesystem::path& file, std::string* error = nullptr);

    // Every request served (not the control path), oldest first.
    std::vector<ServedRequest> Requests() const;
    void ClearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavimo_host

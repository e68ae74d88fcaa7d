#include "host/server/ContentServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace tavimo_host {
namespace fs = std::filesystem;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "a=1&b=2&a=3" in order, duplicates kept.
Fields ParseUrlEncoded(std::string_view text) {
    Fields out;
    while (!text.empty()) {
        std::size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            std::size_t eq = pair.find('=');
            out.emplace_back(PercentDecode(pair.substr(0, eq)),
                             eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

// Letters, digits, '-', '_' and '.', not starting with '.': safe as one path segment.
bool IsPlainName(const std::string& s) {
    if (s.empty() || s.size() > 128 || s.front() == '.') return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

// The file under root named by a request path, or empty when the path would leave root.
fs::path ResolveUnder(const fs::path& root, const std::string& path) {
    fs::path rel;
    std::string_view p(path);
    while (!p.empty()) {
        std::size_t slash = p.find('/');
        std::string seg(p.substr(0, slash));
        if (!seg.empty()) {
            if (seg == "." || seg == ".." || seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos)
                return {};
            rel /= seg;
        }
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    if (rel.empty()) return {};
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root / rel, ec);
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return {};
    auto [a, b] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (a != base.end()) return {};  // a link led outside
    return full;
}

bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::string ContentType(const fs::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".zip") return "application/zip";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

nlohmann::json FaultToJson(const std::string& prefix, const Fault& f) {
    nlohmann::json j{{"prefix", prefix}};
    if (f.status > 0) j["status"] = f.status, j["body"] = f.body;
    if (f.stallAfter >= 0) j["stallAfter"] = f.stallAfter, j["stallMs"] = f.stallMs;
    if (f.dropAfter >= 0) j["dropAfter"] = f.dropAfter;
    if (f.noContentLength) j["noContentLength"] = true;
    if (f.bytesPerSecond > 0) j["bytesPerSecond"] = f.bytesPerSecond;
    if (f.extraLength > 0) j["extraLength"] = f.extraLength;
    if (f.resetAfter >= 0) j["resetAfter"] = f.resetAfter;
    if (f.redirectLoop) j["redirectLoop"] = true;
    return j;
}

// Resets (RST) the server's end of the connection from remotePort to localPort instead of ending it in order. httplib does not hand out its sockets, so the socket is found among the process's own.
void ResetConnection(int localPort, int remotePort) {
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.ss_family != AF_INET) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        if (ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) != localPort ||
            ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) != remotePort)
            continue;
        // Dissolving the association (connect to AF_UNSPEC) aborts an established TCP connection with a
        // reset at once; httplib's own shutdown and close of the socket then find nothing left to end.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        connect(fd, &unspecified, sizeof unspecified);
        return;
    }
}

// A redirect back to the request's own path: a client that follows redirects goes round until it gives up.
bool AnswerRedirectLoop(const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault) {
    if (!fault || !fault->redirectLoop) return false;
    res.status = 302;
    res.set_header("Location", req.path);
    res.set_content("", "text/plain");
    return true;
}

// httplib cuts every body to the request's Range, error answers included. Error bodies and bodies of unknown
// length are sent whole, so the range is dropped for them. The Request is httplib's own non-const object
// handed over as const, so writing to it is sound.
void IgnoreRange(const httplib::Request& req) { const_cast<httplib::Request&>(req).ranges.clear(); }

}  // namespace

struct ContentServer::Impl {
    fs::path root;
    std::string host = "127.0.0.1";
    int port = 0;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;

    mutable std::mutex mutex;  // faults, requests, watch state
    std::map<std::string, Fault> faults;
    std::vector<ServedRequest> requests;
    fs::path faultsFile;
    fs::file_time_type faultsStamp{};

    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopping = false;

    // Sleeps up to `ms`; false when the server is stopping.
    bool Wait(int ms) {
        std::unique_lock lock(stopMutex);
        return !stopCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }

    bool ParseFaults(const std::string& text, std::map<std::string, Fault>& out, std::string* error) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("faults") || !j["faults"].is_array()) {
            if (error) *error = "faults text must be {\"faults\":[...]}";
            return false;
        }
        try {
            for (const auto& f : j["faults"]) {
                Fault fault;
                std::string prefix = f.at("prefix").get<std::string>();
                fault.status = f.value("status", 0);
                fault.body = f.value("body", std::string());
                fault.stallAfter = f.value("stallAfter", std::int64_t{-1});
                fault.stallMs = f.value("stallMs", 10000);
                fault.dropAfter = f.value("dropAfter", std::int64_t{-1});
                fault.noContentLength = f.value("noContentLength", false);
                fault.bytesPerSecond = f.value("bytesPerSecond", 0);
                fault.extraLength = f.value("extraLength", std::int64_t{0});
                fault.resetAfter = f.value("resetAfter", std::int64_t{-1});
                fault.redirectLoop = f.value("redirectLoop", false);
                out[prefix] = fault;
            }
        } catch (const std::exception& e) {
            if (error) *error = std::string("bad fault entry: ") + e.what();
            return false;
        }
        return true;
    }

    void RefreshFaultsFile() {
        std::lock_guard lock(mutex);
        if (faultsFile.empty()) return;
        std::error_code ec;
        auto stamp = fs::last_write_time(faultsFile, ec);
        if (ec || stamp == faultsStamp) return;
        faultsStamp = stamp;
        std::string text;
        std::map<std::string, Fault> loaded;
        if (ReadFile(faultsFile, text) && ParseFaults(text, loaded, nullptr)) faults = std::move(loaded);
    }

    std::optional<Fault> FaultFor(const std::string& path) {
        RefreshFaultsFile();
        std::lock_guard lock(mutex);
        const Fault* best = nullptr;
        std::size_t bestLen = 0;
        for (const auto& [prefix, f] : faults) {
            if (path.rfind(prefix, 0) == 0 && (best == nullptr || prefix.size() > bestLen)) {
                best = &f;
                bestLen = prefix.size();
            }
        }
        if (!best) return std::nullopt;
        return *best;
    }

    void Record(const httplib::Request& req, Fields fields) {
        ServedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.fields = std::move(fields);
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        std::lock_guard lock(mutex);
        requests.push_back(std::move(r));
    }

    static Fields RequestFields(const httplib::Request& req) {
        if (req.method == "POST") {
            std::string type = req.get_header_value("Content-Type");
            if (type.rfind("application/x-www-form-urlencoded", 0) == 0) return ParseUrlEncoded(req.body);
            return {};
        }
        std::size_t q = req.target.find('?');
        return q == std::string::npos ? Fields{} : ParseUrlEncoded(std::string_view(req.target).substr(q + 1));
    }

    // Sends `size` bytes read by `read(offset, length, out)`, through the fault's stall, drop, slow link and
    // missing length. Ranges are applied by httplib to providers that declare their length.
    using Reader = std::function<bool(std::size_t offset, std::size_t length, std::string& out)>;
    void SendBody(const httplib::Request& req, httplib::Response& res, std::size_t size, const std::string& type, Reader read,
                  const std::optional<Fault>& fault) {
        Fault f = fault.value_or(Fault{});
        struct Progress {
            bool started = false;
            std::size_t first = 0;
        };
        auto progress = std::make_shared<Progress>();
        const int localPort = req.local_port, remotePort = req.remote_port;
        auto step = [this, f, read, progress, size, localPort, remotePort](std::size_t offset, std::size_t remaining,
                                                                         httplib::DataSink& sink) {
            if (!progress->started) {
                progress->started = true;
                progress->first = offset;
            }
            // A length announced beyond the body: the connection closes where the body ends.
            if (offset >= size) return false;
            remaining = std::min(remaining, size - offset);
            std::int64_t sent = static_cast<std::int64_t>(offset - progress->first);
            if (f.resetAfter >= 0) {
                if (sent >= f.resetAfter) {
                    ResetConnection(localPort, remotePort);
                    return false;
                }
                remaining = std::min<std::size_t>(remaining, static_cast<std::size_t>(f.resetAfter - sent));
            }
            std::size_t chunk = std::min<std::size_t>(remaining, 16384);
            if (f.bytesPerSecond > 0) chunk = std::min<std::size_t>(chunk, std::max(1, f.bytesPerSecond / 20));
            if (f.dropAfter >= 0) {
                if (sent >= f.dropAfter) return false;
                chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(f.dropAfter - sent));
            }
            if (f.stallAfter >= 0) {
                if (sent >= f.stallAfter) {
                    Wait(f.stallMs);
                    return false;
                }
                chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(f.stallAfter - sent));
            }
            std::string data;
            if (chunk > 0 && !read(offset, chunk, data)) return false;
            if (!data.empty() && !sink.write(data.data(), data.size())) return false;
            if (f.bytesPerSecond > 0 && !Wait(static_cast<int>(1000 * data.size() / f.bytesPerSecond))) return false;
            return true;
        };
        if (f.noContentLength) {
            IgnoreRange(req);
            res.status = 200;
            res.set_header("Connection", "close");
            res.set_content_provider(type, [step, size](std::size_t offset, httplib::DataSink& sink) {
                // Closing the connection is what ends such a body; httplib would keep it open after done(),
                // so the provider fails once everything is written and httplib drops the connection.
                if (offset >= size) return false;
                return step(offset, size - offset, sink);
            });
        } else if (size == 0) {
            res.set_content("", type);  // httplib sends no length for an empty provider
        } else {
            res.set_content_provider(size + static_cast<std::size_t>(std::max<std::int64_t>(0, f.extraLength)), type, step);
        }
    }

    void ServeApi(const httplib::Request& req, httplib::Response& res, const std::string& name) {
        Fields fields = RequestFields(req);
        Record(req, fields);
        std::optional<Fault> fault = FaultFor(req.path);
        if (AnswerRedirectLoop(req, res, fault)) return;
        if (fault && fault->status > 0) {
            IgnoreRange(req);
            res.status = fault->status;
            res.set_content(fault->body, "text/plain");
            return;
        }
        fs::path dir = root / "api" / "v1";
        std::vector<fs::path> candidates;
        // Two fields first (<name>/<k1>_<v1>/<k2>_<v2>, in request order), then one, then the call's own file.
        for (size_t i = 0; i < fields.size(); ++i)
            for (size_t j = i + 1; j < fields.size(); ++j)
                if (IsPlainName(fields[i].first) && IsPlainName(fields[i].second) && IsPlainName(fields[j].first) &&
                    IsPlainName(fields[j].second))
                    candidates.push_back(dir / name / (fields[i].first + "_" + fields[i].second) /
                                         (fields[j].first + "_" + fields[j].second));
        for (const auto& [k, v] : fields)
            if (IsPlainName(k) && IsPlainName(v)) candidates.push_back(dir / name / (k + "_" + v));
        candidates.push_back(dir / name);
        std::string reply;
        bool found = false;
        for (const fs::path& base : candidates) {
            std::string text;
            if (ReadFile(base.string() + ".reply.json", text)) {
                reply = std::move(text);
                found = true;
                break;
            }
            if (ReadFile(base.string() + ".json", text)) {
                nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
                if (data.is_discarded()) {
                    IgnoreRange(req);
                    res.status = 500;
                    res.set_content("bad content file " + base.filename().string() + ".json", "text/plain");
                    return;
                }
                nlohmann::ordered_json envelope;
                envelope["code"] = 200;
                envelope["data"] = data;
                envelope["err_msg"] = "";
                reply = envelope.dump();
                found = true;
                break;
            }
        }
        if (!found) {
            nlohmann::ordered_json envelope;
            envelope["code"] = 404;
            envelope["data"] = nullptr;
            envelope["err_msg"] = "no such API: v1/" + name;
            IgnoreRange(req);
            res.status = 404;
            res.set_content(envelope.dump(), "application/json");
            return;
        }
        // Content files name this server by the address the generator writes; answer with the real one, so
        // the download URLs of the lists work whatever port the server got.
        const std::string self = "http://" + host + ":" + std::to_string(port) + "/";
        if (self != kContentRootInFiles)
            for (size_t at = reply.find(kContentRootInFiles); at != std::string::npos; at = reply.find(kContentRootInFiles, at + self.size()))
                reply.replace(at, std::strlen(kContentRootInFiles), self);
        auto text = std::make_shared<std::string>(std::move(reply));
        SendBody(req, res, text->size(), "application/json",
                 [text](std::size_t offset, std::size_t length, std::string& out) {
                     out.assign(*text, offset, length);
                     return true;
                 },
                 fault);
    }

    void ServeFile(const httplib::Request& req, httplib::Response& res) {
        Record(req, RequestFields(req));
        std::optional<Fault> fault = FaultFor(req.path);
        if (AnswerRedirectLoop(req, res, fault)) return;
        if (fault && fault->status > 0) {
            IgnoreRange(req);
            res.status = fault->status;
            res.set_content(fault->body, "text/plain");
            return;
        }
        fs::path file = ResolveUnder(root, req.path);
        std::error_code ec;
        if (file.empty() || !fs::is_regular_file(file, ec)) {
            IgnoreRange(req);
            res.status = 404;
            res.set_content("not found: " + req.path, "text/plain");
            return;
        }
        std::size_t size = static_cast<std::size_t>(fs::file_size(file, ec));
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (ec || !*in) {
            IgnoreRange(req);
            res.status = 500;
            res.set_content("cannot read: " + req.path, "text/plain");
            return;
        }
        auto mutexForFile = std::make_shared<std::mutex>();
        SendBody(req, res, size, ContentType(file),
                 [in, mutexForFile](std::size_t offset, std::size_t length, std::string& out) {
                     std::lock_guard lock(*mutexForFile);
                     out.resize(length);
                     in->clear();
                     in->seekg(static_cast<std::streamoff>(offset));
                     in->read(out.data(), static_cast<std::streamsize>(length));
                     out.resize(static_cast<std::size_t>(in->gcount()));
                     return !out.empty();
                 },
                 fault);
    }

    void Routes() {
        httplib::Server& s = *server;
        // Keep-alive connections each hold a pool thread; give the pool room for stalls and parallel clients.
        s.new_task_queue = [] { return new httplib::ThreadPool(32); };
        // One request per connection: an idle keep-alive connection would hold its pool thread, and Stop(),
        // for the keep-alive time-out (httplib does not wake it on stop). Loopback connects are cheap.
        s.set_keep_alive_max_count(1);
        s.set_tcp_nodelay(true);
        s.Get("/_control/faults", [this](const httplib::Request&, httplib::Response& res) {
            nlohmann::json list = nlohmann::json::array();
            {
                std::lock_guard lock(mutex);
                for (const auto& [prefix, f] : faults) list.push_back(FaultToJson(prefix, f));
            }
            res.set_content(nlohmann::json{{"faults", list}}.dump(), "application/json");
        });
        s.Post("/_control/faults", [this](const httplib::Request& req, httplib::Response& res) {
            std::map<std::string, Fault> loaded;
            std::string error;
            if (!ParseFaults(req.body, loaded, &error)) {
                res.status = 400;
                res.set_content(error, "text/plain");
                return;
            }
            std::lock_guard lock(mutex);
            faults = std::move(loaded);
            res.set_content("{\"ok\":true}", "application/json");
        });
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            const std::string& path = req.path;
            std::size_t v1 = path.rfind("v1/");
            if (v1 != std::string::npos && (v1 == 0 || path[v1 - 1] == '/')) {
                std::string name = path.substr(v1 + 3);
                if (IsPlainName(name) && name.find('.') == std::string::npos) {
                    ServeApi(req, res, name);
                    return;
                }
            }
            if (req.method != "GET") {
                Record(req, RequestFields(req));
                IgnoreRange(req);
                res.status = 405;
                res.set_content("method not allowed", "text/plain");
                return;
            }
            ServeFile(req, res);
        };
        s.Get(".*", handler);
        s.Post(".*", handler);
    }
};

ContentServer::ContentServer(fs::path root) : impl_(std::make_unique<Impl>()) { impl_->root = std::move(root); }

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Start(int port, const std::string& host) {
    if (impl_->server) return false;
    {
        std::lock_guard lock(impl_->stopMutex);
        impl_->stopping = false;
    }
    impl_->server = std::make_unique<httplib::Server>();
    impl_->Routes();
    impl_->host = host;
    int bound = port == 0 ? impl_->server->bind_to_any_port(host) : (impl_->server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        impl_->server.reset();
        return false;
    }
    impl_->port = bound;
    impl_->thread = std::thread([s = impl_->server.get()] { s->listen_after_bind(); });
    // stop() is ignored until the listen loop runs; wait for it so that Stop() never misses.
    for (int i = 0; i < 2000 && !impl_->server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->server->is_running();
}

void ContentServer::Stop() {
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->stopMutex);
        impl_->stopping = true;
    }
    impl_->stopCv.notify_all();
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->server.reset();
}

bool ContentServer::running() const { return impl_->server && impl_->server->is_running(); }
int ContentServer::port() const { return impl_->port; }
std::string ContentServer::url() const { return "http://" + impl_->host + ":" + std::to_string(impl_->port) + "/"; }
const fs::path& ContentServer::root() const { return impl_->root; }

void ContentServer::SetFault(const std::string& pathPrefix, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[pathPrefix] = std::move(fault);
}

void ContentServer::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

bool ContentServer::LoadFaults(const std::string& jsonText, std::string* error) {
    std::map<std::string, Fault> loaded;
    if (!impl_->ParseFaults(jsonText, loaded, error)) return false;
    std::lock_guard lock(impl_->mutex);
    impl_->faults = std::move(loaded);
    return true;
}

bool ContentServer::WatchFaultsFile(const fs::path& file, std::string* error) {
    std::string text;
    if (!ReadFile(file, text)) {
        if (error) *error = "cannot read " + file.string();
        return false;
    }
    if (!LoadFaults(text, error)) return false;
    std::lock_guard lock(impl_->mutex);
    impl_->faultsFile = file;
    std::error_code ec;
    impl_->faultsStamp = fs::last_write_time(file, ec);
    return true;
}

std::vector<ServedRequest> ContentServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

void ContentServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

}  // namespace tavimo_host

#pragma once
// Shared pieces of the network tests: bounded pumping, a content folder on disk, collected callbacks.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/net/HttpClient.h"

namespace platform {
// Readable end states in test failures.
inline void PrintTo(HttpEndState s, std::ostream* os) { *os << HttpEndStateName(s); }
}  // namespace platform

namespace nettest {

// Pumps until `done` holds or `timeoutMs` passes; never hangs a test.
inline bool PumpUntil(platform::HttpTransport& t, const std::function<bool()>& done, int timeoutMs = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        t.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Deterministic, non-repeating-looking bytes so that a shifted or reordered fragment is caught.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& data) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << data;
}

// A fresh folder under the temp directory, removed at the end.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        path = std::filesystem::temp_directory_path() /
               (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Everything the callbacks of one request saw.
struct Collected {
    int heads = 0;
    platform::HttpResponse head;
    std::vector<std::size_t> fragmentSizes;
    std::string data;  // streamed fragments joined
    std::vector<std::pair<std::uint64_t, std::int64_t>> progress;
    bool ended = false;
    int ends = 0;
    platform::HttpResult result;
    bool hadResponse = false;
    std::int64_t contentLength = -1;
    std::vector<std::thread::id> threads;

    platform::HttpCallbacks Callbacks() {
        platform::HttpCallbacks cb;
        cb.onResponse = [this](platform::HttpExchange& x) {
            ++heads;
            head = *x.response;
            threads.push_back(std::this_thread::get_id());
        };
        cb.onFragments = [this](platform::HttpExchange&, std::vector<std::string>& f) {
            for (auto& s : f) {
                fragmentSizes.push_back(s.size());
                data += s;
            }
            threads.push_back(std::this_thread::get_id());
        };
        cb.onProgress = [this](platform::HttpExchange&, std::uint64_t r, std::int64_t t) {
            progress.emplace_back(r, t);
        };
        cb.onEnd = [this](platform::HttpExchange& x) {
            ended = true;
            ++ends;
            result = x.result;
            hadResponse = x.response.has_value();
            contentLength = x.ContentLength();
            threads.push_back(std::this_thread::get_id());
        };
        return cb;
    }
};

}  // namespace nettest

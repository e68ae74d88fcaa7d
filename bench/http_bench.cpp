// Downloads from the local content server through the curl transport, pumped like the frame loop does.
// Reports files per second and the longest main-thread pump (a frame's network step).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/server/ContentServer.h"
#include "platform/net/HttpClient.h"

namespace {

// Owns the folder and the server over it. The files are written before the server starts, and the
// destructor stops the server before deleting them, so it does not run over a half-made folder.
struct Content {
    std::filesystem::path root;
    std::unique_ptr<tavimo_host::ContentServer> server;
    Content() {
        root = std::filesystem::temp_directory_path() / ("tavimo_http_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "packs");
        std::string data(64 * 1024, '\0');
        // Gives a pattern that repeats every 256 bytes, starting 7, 38, 69.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < 200; ++i) std::ofstream(root / "packs" / (std::to_string(i) + ".bin"), std::ios::binary) << data;
        server = std::make_unique<tavimo_host::ContentServer>(root);
        server->Start();
    }
    ~Content() {
        server->Stop();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Built on the first call, which comes before the timed loop, and kept until the program exits.
Content& Shared() {
    static Content c;
    return c;
}

void BM_Download200x64KiB(benchmark::State& state) {
    Content& content = Shared();
    platform::CurlHttpTransport http;
    double longestMs = 0;
    std::int64_t files = 0;
    for (auto _ : state) {
        int done = 0, failed = 0;
        for (int i = 0; i < 200; ++i) {
            platform::HttpRequest r;
            r.url = content.server->url() + "packs/" + std::to_string(i) + ".bin";
            r.stream = true;
            // Each iteration asks for the same 200 files, so caching is turned off to have them
            // sent again.
            r.disableCache = true;
            platform::HttpCallbacks cb;
            cb.onFragments = [](platform::HttpExchange&, std::vector<std::string>& f) { benchmark::DoNotOptimize(f.data()); };
            // A failed request also counts as done, so the wait below need not run to its 60 s
            // limit. A file passes only if it finished with the full 65,536 bytes.
            cb.onEnd = [&](platform::HttpExchange& x) {
                ++done;
                if (x.result.state != platform::HttpEndState::Finished || x.bytesReceived != 64 * 1024) ++failed;
            };
            http.Send(std::move(r), std::move(cb));
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (done < 200 && std::chrono::steady_clock::now() < deadline) {
            // Only Pump is timed here, and the maximum is kept over all iterations. The sleep
            // stays out of longest_pump_ms but does count in files_per_s.
            auto t0 = std::chrono::steady_clock::now();
            http.Pump();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longestMs = std::max(longestMs, ms);
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // the rest of the frame
        }
        if (done < 200 || failed > 0) state.SkipWithError("downloads failed or did not end");
        files += done;
    }
    // kIsRate divides by the elapsed time: 5 iterations make 1,000 files, so 2 s would give 500.
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["longest_pump_ms"] = longestMs;
}
BENCHMARK(BM_Download200x64KiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

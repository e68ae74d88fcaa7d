// 200 files of 64 KiB from the local content server through the download queue (its 100 ms wait switched
// off), pumped the way the frame loop pumps. Reports files per second, the longest main-thread pump, the
// frame in which all 200 are asked for, and pumps_per_file: frame turns per file (the queue sends the next
// file when the end of the one before is delivered, so one file takes at least one turn).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "assets/NetworkService.h"
#include "frame/Help.h"
#include "host/server/ContentServer.h"
#include "platform/App.h"
#include "platform/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/support/FakeHost.h"
#include "tests/support/PackMaker.h"

namespace {

namespace fs = std::filesystem;
using namespace Tavimo::NetWork;

void BM_DownloadQueue200x64KiB(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("tavimo_queue_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "content/packs");
    fs::create_directories(root / "bundle");
    fs::create_directories(root / "data");
    // A download counts only once it opens as a pack: the files served are packs of 64 KiB.
    const std::string data = testzip::PackOfSize(64 * 1024);
    // Names are built by appending: g++ 12 at -O3 warns falsely about "p" + std::to_string(i).
    const auto packName = [](int i) { return std::string("p").append(std::to_string(i)); };
    for (int i = 0; i < 200; ++i) std::ofstream(root / "content/packs" / packName(i), std::ios::binary) << data;
    tavimo_host::ContentServer server(root / "content");
    server.Start();
    testhost::FakeHost host;
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (root / "bundle").string();
    host.answers["_getRootUrl"] = server.url();
    platform::App::SetPersistentDataPath((root / "data").string());
    platform::Settings::Open(root / "data/settings.db");
    NetworkService::Reset();
    NetworkService::queueWaitMs = 0;
    auto http = std::make_shared<platform::CurlHttpTransport>();
    platform::HttpClient::SetTransport(http);

    double longestMs = 0, enqueueMs = 0;
    std::int64_t pumps = 0;
    std::int64_t files = 0;
    for (auto _ : state) {
        int ok = 0, ended = 0;
        auto asked = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            const std::string name = packName(i);
            NetworkService::DownloadFileForAsset(
                server.url() + "packs/" + name, {},
                [&](const DownloadResultMap& m) {
                    ++ended;
                    if (m.Get(Help::RESULT) == Help::SUCCES) ++ok;
                },
                [](float) {}, ProgessType::fulldose, (root / "bundle").string() + "/", name);
        }
        // All 200 asked for in one frame: that frame's own length.
        enqueueMs = std::max(enqueueMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ended < 200 && std::chrono::steady_clock::now() < deadline) {
            auto t0 = std::chrono::steady_clock::now();
            http->Pump();
            ++pumps;
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // the rest of the frame
        }
        if (ok < 200) state.SkipWithError("downloads failed or did not end");
        files += ok;
        state.PauseTiming();
        for (int i = 0; i < 200; ++i) fs::remove(root / "bundle" / packName(i));
        state.ResumeTiming();
    }
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
    state.counters["longest_pump_ms"] = longestMs;
    state.counters["enqueue_frame_ms"] = enqueueMs;
    state.counters["pumps_per_file"] = files > 0 ? static_cast<double>(pumps) / static_cast<double>(files) : 0;
    platform::HttpClient::SetTransport(nullptr);
    NetworkService::Reset();
    NetworkService::queueWaitMs = 100;
    platform::Settings::Close();
    server.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_DownloadQueue200x64KiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The host's SendJson of a full profile, put as the own Character.json, (every part a downloadable item) up to the completion of the bundle
// fetch (the host's _unityDownloadDataStatus("true"), right after the callback): once with every pack already
// in the bundle folder, once with every pack downloaded from the local content server (the queue's 100 ms
// wait switched off). Frames are stepped the way the frame loop steps them. Reports the process's peak
// resident size (getrusage) as maxrss_MiB; run one benchmark alone for its own figure.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "assets/DownLoadOtherCharaterBundles.h"
#include "assets/NetworkService.h"
#include "avatar/CharacterProfile.h"
#include "avatar/InitCharacer.h"
#include "frame/Help.h"
#include "frame/NetWorkCheck.h"
#include "host/server/ContentServer.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/support/FakeHost.h"

namespace {

namespace fs = std::filesystem;
using Tavimo::NetWork::NetworkService;

const fs::path kContent = fs::path(TAVIMO_DATA_DIR) / "content";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// A female profile whose every part is the first downloadable (non-default) item of its list.
std::string FullProfile(const std::string& root) {
    Help::Dictionary profile;
    auto first = [](const fs::path& list) -> std::string {
        std::ifstream in(list);
        if (!in) return "";
        const auto reply = nlohmann::json::parse(in, nullptr, false);
        if (!reply.is_object() || !reply.contains("info")) return "";
        for (const auto& item : reply["info"]) {
            const std::string name = item.value("res_name", "");
            if (!name.empty() && !Help::IsDefaultBundleName(name)) return item.value("download_url_all", "") + "," + name;
        }
        return "";
    };
    for (const char* part : {"head", "haircut", "eyebrow", "eyeball", "glass", "mouth", "eyeshape", "eyemakeup", "eyelash"}) {
        const std::string value = first(kContent / "api/v1/get_body_list_info" / (std::string("type_") + part) / "sex_2.json");
        if (!value.empty()) profile[std::string("female") + part] = value;
    }
    const std::string suit = first(kContent / "api/v1/get_suit_list_info/type_suit_new/sex_2.json");
    if (!suit.empty()) profile["femalesuit"] = suit;
    return Replace(Help::ProfileToJson(profile), tavimo_host::kContentRootInFiles, root);
}

double MaxRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

struct Bench {
    fs::path root = fs::temp_directory_path() / ("tavimo_profile_bench_" + std::to_string(::getpid()));
    testhost::FakeHost host;
    InitCharacer* init = nullptr;

    explicit Bench(const std::string& bundleFolder) {
        fs::create_directories(root / "data");
        fs::create_directories(root / "user");
        host.answers["_getCurrentFeatureSaveBundleFolder"] = bundleFolder;
        host.answers["_getCurrentUserInfoFolder"] = (root / "user").string();
        platform::App::SetPersistentDataPath((root / "data").string());
        platform::App::SetInstallDataPath(TAVIMO_DATA_DIR);
        platform::EngineConfig config;
        config.settingsFile = (root / "data/settings.db").string();
        platform::Engine::Boot(config);
        platform::HttpClient::InstallFrameHook();
        NetworkService::Reset();
        NetworkService::queueWaitMs = 0;
        DownLoadOtherCharaterBundles::Forget();
        init = platform::GameObject::Create("InitCharacer")->AddComponent<InitCharacer>();
        platform::Engine::Step();
    }
    ~Bench() {
        DownLoadOtherCharaterBundles::Forget();
        NetWorkCheck::netWorkCheckDelegate.Clear();
        NetworkService::Reset();
        NetworkService::queueWaitMs = 100;
        platform::Engine::Shutdown();
        platform::HttpClient::SetTransport(nullptr);
        Tavimo::Resources::CharacterProfile::Reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // SendJson, then frames until the host hears the outcome; the outcome.
    std::string Run(const std::string& profilePath) {
        host.calls.clear();
        init->SendJson(profilePath);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& c : host.calls)
                if (c.name == "_unityDownloadDataStatus") return c.texts.at(0);
            platform::Engine::Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // the rest of the frame
        }
        return "no outcome";
    }
};

void BM_SendJsonFullProfileAllLocal(benchmark::State& state) {
    // The content's ready bundle folder holds every item under its save name for the content's own URLs.
    Bench b((kContent / "bundles").string());
    const fs::path profile = b.root / "user" / "Character.json";
    std::ofstream(profile) << FullProfile(tavimo_host::kContentRootInFiles);
    for (auto _ : state) {
        if (b.Run(profile.string()) != "true") state.SkipWithError("the fetch did not end with \"true\"");
        if (DownLoadOtherCharaterBundles::instance().DownLoadCout != 0) state.SkipWithError("a pack was missing");
    }
    state.counters["maxrss_MiB"] = MaxRssMiB();
}
BENCHMARK(BM_SendJsonFullProfileAllLocal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SendJsonFullProfileAllDownloaded(benchmark::State& state) {
    tavimo_host::ContentServer server(kContent);
    if (!server.Start()) {
        state.SkipWithError("no content server");
        return;
    }
    const fs::path bundles = fs::temp_directory_path() / ("tavimo_profile_bench_bundles_" + std::to_string(::getpid()));
    Bench b(bundles.string());
    platform::HttpClient::SetTransport(std::make_shared<platform::CurlHttpTransport>());
    const fs::path profile = b.root / "user" / "Character.json";
    std::ofstream(profile) << FullProfile(server.url());
    std::int64_t packs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(bundles);
        fs::create_directories(bundles);
        state.ResumeTiming();
        if (b.Run(profile.string()) != "true") state.SkipWithError("the fetch did not end with \"true\"");
        packs += static_cast<std::int64_t>(DownLoadOtherCharaterBundles::instance().DownLoadCout);
    }
    state.counters["packs_per_run"] = static_cast<double>(packs) / static_cast<double>(state.iterations());
    state.counters["maxrss_MiB"] = MaxRssMiB();
    server.Stop();
    std::error_code ec;
    fs::remove_all(bundles, ec);
}
BENCHMARK(BM_SendJsonFullProfileAllDownloaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

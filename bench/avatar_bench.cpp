// One full avatar assembled from the sample content through the assembly step, as the own-avatar set-up
// does it (one task per part of the default profile, started in one frame), with every part local and no
// pack open yet: milliseconds per avatar and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "assets/ResourceManager.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "frame/Help.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/assets/Pack.h"
#include "tests/support/FakeHost.h"

namespace {

using Tavimo::Characters::Character;
using Tavimo::Resources::AssetType;

// The figure is the highest resident size since the process began, not the current one, so a later
// run also carries the peak of those before it.
double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Set-up and teardown stay outside the loop; each pass builds and destroys one avatar and adds its
// own clock reading to seconds.
void BM_AssembleFullAvatar(benchmark::State& state) {
    const bool female = state.range(0) == 0;
    const std::string sex = female ? "female" : "male";
    namespace fs = std::filesystem;
    platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
    const fs::path data = TAVIMO_DATA_DIR;
    const fs::path tmp = fs::temp_directory_path() / "tavimo_avatar_bench";
    fs::create_directories(tmp);
    testhost::FakeHost host;
    // Points the bundle folder at the sample content, so the parts are found locally.
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (data / "content" / "bundles").string();
    platform::App::SetPersistentDataPath(tmp.string());
    platform::App::SetInstallDataPath(data.string());
    platform::EngineConfig config;
    config.settingsFile = (tmp / "settings.db").string();
    platform::Engine::Boot(config);
    // The folder may survive an aborted run, and its old settings would mix with this profile.
    platform::Settings::DeleteAll();
    AvatarBoot::Register();
    platform::GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
    const Help::Dictionary profile = Help::JsonToDictionaryWithPath((data / "content" / "profiles" / (sex + ".json")).string());
    for (const auto& [key, value] : profile) platform::Settings::SetString(key, value);
    auto tpl = platform::Resources::LoadTemplate(female ? "Characters/FemaleCharacter" : "Characters/MaleCharacter");
    // With an empty profile records would stay 0 and the wait below would end at once, timing an
    // avatar without parts.
    if (!tpl || profile.empty()) {
        state.SkipWithError("sample content missing");
        platform::Engine::Shutdown();
        return;
    }

    double seconds = 0;
    for (auto _ : state) {
        // Done before t0, so the clearing is left out of ms_per_avatar, while the benchmark's own
        // time includes it.
        QFrame::ResourceManager::ClearCache(true);  // packs not yet open
        const auto t0 = std::chrono::steady_clock::now();
        platform::GameObject* g = platform::Instantiate(tpl.get());
        Character* c = g->GetComponent<Character>();
        platform::Engine::Step();
        // Shared with the callbacks, so a part that reports after the wait has given up still
        // increments a live counter.
        auto done = std::make_shared<int>(0);
        int records = 0;
        for (AssetType type : Tavimo::Resources::kAllAssetTypes) {
            auto it = profile.find(sex + Tavimo::Resources::ToString(type));
            if (it == profile.end()) continue;
            BodyTypeData d;
            d._assetType = type;
            d._character = c;
            d._assetBundleName = it->second;
            // A suit with a default bundle name keeps that name as its save name; PartToAssemble,
            // by contrast, converts every value.
            d._assetBundleSaveName =
                type == AssetType::suit && Help::IsDefaultBundleName(it->second) ? it->second : Help::GetSaveBundleName(it->second);
            d._sex = sex;
            d._color = Help::GetTypeColor(type, female ? Tavimo::Resources::Sex::female : Tavimo::Resources::Sex::male);
            // Only counts, so the end of a part is seen here without going through an assembler
            // component.
            d.MyHanderAssembleCharacterItemBack = [done](BodyTypeData&) { ++*done; };
            c->StartCoroutine(Help::StartAssembleCharacter(std::move(d)));
            // May follow the start, unlike mAssembleCount, because records is first compared with
            // done after the loop.
            ++records;
        }
        // Runs frames until every started part has reported or the limit is reached; the check
        // below tells the two apart.
        platform::Engine::StepUntil([done, records] { return *done == records; }, 10);
        // Taken before the avatar is destroyed, so its removal is not part of the time.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (*done != records) state.SkipWithError("assembly did not finish");
        platform::DestroyImmediate(g);
    }
    // For example, 0.6 seconds over 4 iterations gives 150.
    state.counters["ms_per_avatar"] = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakMegabytes();
    platform::Engine::Shutdown();
    QFrame::ResourceManager::ResetForTests();
    platform::AssetPack::UnloadAll(true);
    platform::Log::SetSink(nullptr);
    // Comes last because the settings file and the persistent data path lie in this folder.
    fs::remove_all(tmp);
}
// Argument 0 builds the female avatar and 1 the male one.
BENCHMARK(BM_AssembleFullAvatar)->Arg(0)->Arg(1)->ArgName("is_male")->Unit(benchmark::kMillisecond);

}  // namespace

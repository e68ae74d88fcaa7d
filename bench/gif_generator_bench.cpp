// Whole GIF frame sets through the generator: the sample female avatar in the sample 2 s GIF template
// (21 frames), rendered, encoded and written to a folder, at 512 and 1024.
//   sets_per_min, frames_per_s   the generator's rate, host messages to _unityReloadData
//   render_fps                   the record camera's render + read-back alone, in the same run
//   ratio                        frames_per_s / render_fps
//   step_ms render_ms readback_ms wait_ms
//                                where each frame's main-thread time goes, per written frame: the record
//                                camera's render (handing the frame to the rasteriser), its read-back (which
//                                waits for the rasteriser to finish, then the transparency pass), waits for the
//                                frame writer (full queue, last frame), and step = the rest of the set's wall
//                                time (engine frames, animation, the template copy, folder work, host calls)
//   encode_ms write_ms           the frame writer's PNG encoding and file writing per frame (worker time,
//                                beside the main thread; two workers)
//   peak_rss_growth_mb           peak resident memory added after the first set (should stay near 0)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/ResourceManager.h"
#include "avatar/AvatarBoot.h"
#include "avatar/Character.h"
#include "media/CameraRecorder.h"
#include "media/GifGenerator.h"
#include "media/MediaBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/render/RenderDevice.h"
#include "tests/support/FakeHost.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

double PeakRssMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void GeneratorSets(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const fs::path out = fs::temp_directory_path() / ("tavimo_gifgen_bench_" + std::to_string(getpid()));
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    App::SetPersistentDataPath(out.string());
    if (!Engine::booted()) Engine::Boot();
    RegisterBuiltInShaders();
    AvatarBoot::Register();
    MediaBoot::Register();
    testhost::FakeHost host;
    host.answers["_getCurrentGifBundlePath"] = std::string(TAVIMO_DATA_DIR) + "/content/gif/female/gif_female_wave";
    host.answers["_getCurrentRenderGifSaveFolder"] = (out / "gif").string();
    host.answers["_getCurrentGifFrameRate"] = "15";
    host.answers["_getCurrentGifFrameWidth"] = host.answers["_getCurrentGifFrameHeight"] = std::to_string(side);
    host.answers["_getCurrentUserInfoFolder"] = (out / "user").string();
    host.answers["_getCurrentFeatureSaveBundleFolder"] = std::string(TAVIMO_DATA_DIR) + "/content/bundles/";

    QFrame::ResourceManager::ResetForTests();
    GameObject::Create("ResourceManager")->AddComponent<QFrame::ResourceManager>();
    auto* spawner = GameObject::Create("Spawner")->AddComponent<Tavimo::Characters::CharacterSpawner>();
    spawner->femaleTemplatePrefab = spawner->maleTemplatePrefab = Resources::Load<GameObject>("Characters/FemaleCharacter");
    auto* gen = GameObject::Create("GifGenerator")->AddComponent<Tavimo::GIF::GifGenerator>();
    Engine::Step();

    auto oneSet = [&] {
        host.calls.clear();
        gen->MargeGifFromNative("bench");
        return Engine::StepUntil([&] { return !host.CallsOf("_unityReloadData").empty(); }, 2000);
    };
    if (!oneSet()) {  // warm-up: builds the avatar, opens the pack
        state.SkipWithError("the first set did not finish");
        return;
    }
    const double peakAfterFirst = PeakRssMb();
    int frames = 0;
    Tavimo::GIF::GifGenerator::FrameTimes split;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!oneSet()) {
            state.SkipWithError("a set did not finish");
            break;
        }
        frames += gen->mFrameCount;
        const auto& t = gen->frameTimes;
        split.frames += t.frames;
        split.render += t.render;
        split.readBack += t.readBack;
        split.wait += t.wait;
        split.encode += t.encode;
        split.write += t.write;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // The record camera of a live template copy, rendered and read back alone.
    gen->MargeGifFromNative("bench");
    Engine::StepUntil([&] { return gen->mGo && gen->mRecordingScenario; }, 200);
    double renderFps = 0;
    if (gen->mRecordingScenario) {
        auto* rec = gen->mRecordingScenario->recordCamera->gameObject()->GetComponent<Tavimo::GIF::CameraRecorder>();
        std::vector<uint8_t> px;
        const auto r0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            rec->recordCamera->Render();
            rec->renderTexture->ReadPixelsBottomUp(px);
        }
        renderFps = 20 / std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    }
    gen->StopRecording();
    Engine::Step();

    const double fps = frames / seconds;
    state.counters["sets_per_min"] = 60.0 * state.iterations() / seconds;
    state.counters["frames_per_s"] = fps;
    state.counters["render_fps"] = renderFps;
    state.counters["ratio"] = renderFps > 0 ? fps / renderFps : 0;
    const double perFrame = split.frames > 0 ? 1000.0 / split.frames : 0;
    state.counters["render_ms"] = split.render * perFrame;
    state.counters["readback_ms"] = split.readBack * perFrame;
    state.counters["wait_ms"] = split.wait * perFrame;
    state.counters["step_ms"] = (seconds - split.render - split.readBack - split.wait) * perFrame;
    state.counters["encode_ms"] = split.encode * perFrame;
    state.counters["write_ms"] = split.write * perFrame;
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["peak_rss_growth_mb"] = PeakRssMb() - peakAfterFirst;
    DestroyImmediate(gen->gameObject());
    DestroyImmediate(spawner->gameObject());
    Tavimo::Characters::Character::user.reset();
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace

BENCHMARK(GeneratorSets)->Arg(512)->Arg(1024)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

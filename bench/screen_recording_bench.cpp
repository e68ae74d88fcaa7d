// Ten seconds of the AR scene "AR ARKit Single" recorded at the screen size 720x1280, as the app records
// it: the scene loads with the sample tracking timeline and microphone file, ScenarioPlayer plays a scenario
// with music (ARPlay) and films its record cameras (camera image, augmented scene, user interface) through
// the scene's ReplayCamComponent (StartRecord / StopRecord), 30 frames a second, with the microphone's sound
// as the scene sets it (the sample WAV stands in for the microphone). One run:
//   scene_x_realtime      10 s / wall time from StartRecord to the file reported to the host (the engine
//                         steps 300 frames of 1/30 s as fast as it can: scene update, three cameras drawn,
//                         read-back, colour conversion, H.264 + AAC encode, mux)
//   kit_x_realtime        10 s / wall time of the kit's MP4 recorder alone on 300 frames of the same scene
//                         (60 distinct screen frames read back after the recording, looped; held in memory,
//                         rows bottom-up)
//   ffmpeg_x_realtime     10 s / wall time of the ffmpeg command line on the same 300 raw RGBA frames piped
//                         in, with the same settings (libx264 veryfast, 5909760 b/s, gop 90, no B-frames,
//                         no scene-cut keyframes, 4 threads, bilinear RGBA to YUV; vflip for the bottom-up rows)
//   kit_vs_ffmpeg         ffmpeg's wall time / the kit's (above 1: the kit is faster)
//   moving_px_share       share of pixels that change between the first and the last captured frame (the
//                         scene really plays: the avatar dances over the moving camera image)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ar/ScenarioPlayer.h"
#include "boot/SystemBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/ar/ArSession.h"
#include "platform/audio/Microphone.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/FakeHost.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 720, kH = 1280, kFps = 30, kFrames = 300, kDistinct = 60;
const char* const kScene = "AR ARKit Single";

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The number of host calls of `name` so far whose first text is `arg` (any text when empty).
size_t CallCount(const testhost::FakeHost& host, const std::string& name, const std::string& arg = {}) {
    size_t n = 0;
    for (const auto& c : host.CallsOf(name))
        if (arg.empty() || (!c.texts.empty() && c.texts[0] == arg)) ++n;
    return n;
}

void RecordArScene(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / ("tavimo_screenrec_bench_" + std::to_string(getpid()));
    const fs::path content = fs::path(TAVIMO_DATA_DIR) / "content";
    fs::create_directories(out);
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    App::SetPersistentDataPath(out.string());
    App::SetScreenSize(kW, kH);
    ar::ArSession::Reset();
    ar::ArSession::SetTimelinePath((content / "ar" / "tracking.json").string());
    Microphone::SetSourceFile((content / "ar" / "microphone.wav").string());
    testhost::FakeHost host;
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
    host.answers["_getWaterMaskStatus"] = "0";
    host.answers["_getRootUrl"] = "http://127.0.0.1:9/";  // no server: the version check fails at once, off the network
    fs::create_directories(out / "user");
    host.answers["_getCurrentUserInfoFolder"] = (out / "user").string();
    EngineConfig config;
    config.fixedDeltaTime = 1.0 / kFps;
    if (!SystemBoot::Start(config) || !RenderDevice::Acquire()) {
        state.SkipWithError("the system did not boot with a render device");
        Engine::Shutdown();
        return;
    }
    Engine::SendHostMessage("SceneLoader", "LoadScene", kScene);
    if (!Engine::StepUntil([&] { return CallCount(host, "_loadSceneAssetsComplete", kScene) > 0; }, 300)) {
        state.SkipWithError("the AR scene did not load");
        Engine::Shutdown();
        return;
    }
    Engine::StepFrames(kFps);  // tracking found, the avatar placed
    Engine::SendHostMessage("ScenarioPlayer", "ARPlay", (content / "ar" / "female" / "ar_female_dance").string());
    Engine::StepFrames(kFps / 2);
    const auto* player = Tavimo::AR::ScenarioPlayer::instance();
    if (!player || !player->mCurrentScenario || !player->audioSrc() || !player->audioSrc()->isPlaying())
        state.SkipWithError("no scenario with music played");

    double sceneSeconds = 0;
    for (auto _ : state) {
        const size_t reported = CallCount(host, "_switchFlashLights");
        const auto t0 = std::chrono::steady_clock::now();
        Engine::SendHostMessage("ScenarioPlayer", "StartRecord", "");
        Engine::StepFrames(kFrames);
        Engine::SendHostMessage("ScenarioPlayer", "StopRecord", "");
        Engine::Step();
        recording::MP4Recorder::WaitForWorkers(120);
        const bool done = Engine::StepUntil([&] { return CallCount(host, "_switchFlashLights") > reported; }, 600);
        sceneSeconds = Since(t0);
        const auto calls = host.CallsOf("_switchFlashLights");
        std::error_code ec;
        if (!done || calls.back().texts.empty() || fs::file_size(calls.back().texts[0], ec) == 0 || ec)
            state.SkipWithError("no file reported");
    }

    // The frames both encoders get: what the screen shows as the scenario plays on.
    std::vector<std::vector<uint8_t>> frames(kDistinct);
    for (auto& f : frames) {
        Engine::Step();
        if (!RenderTexture::screen().ReadPixelsBottomUp(f) || f.size() != size_t(kW) * kH * 4) {
            state.SkipWithError("the screen was not drawn at 720x1280");
            Engine::Shutdown();
            return;
        }
    }
    size_t moving = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4)
        if (std::abs(frames[0][i] - frames.back()[i]) + std::abs(frames[0][i + 1] - frames.back()[i + 1]) +
                std::abs(frames[0][i + 2] - frames.back()[i + 2]) > 24)
            ++moving;

    const auto k0 = std::chrono::steady_clock::now();
    {
        recording::MP4Recorder recorder(kW, kH, kFps, 0, 0, nullptr);
        for (int i = 0; i < kFrames; ++i)
            recorder.CommitFrame(frames[i % kDistinct].data(), true, static_cast<int64_t>(i) * 1000000000LL / kFps);
        recorder.Dispose();
        recording::MP4Recorder::WaitForWorkers(120);
    }
    const double kitSeconds = Since(k0);

    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kW) + "x" + std::to_string(kH) +
                            " -r " + std::to_string(kFps) +
                            " -i pipe:0 -vf vflip -sws_flags bilinear -c:v libx264 -preset veryfast -b:v 5909760 -g 90 -keyint_min 90 -bf 0"
                            " -x264-params scenecut=0 -threads 4 -pix_fmt yuv420p '" +
                            (out / "ffmpeg.mp4").string() + "'";
    const auto f0 = std::chrono::steady_clock::now();
    FILE* pipe = popen(cmd.c_str(), "w");
    bool piped = pipe != nullptr;
    for (int i = 0; piped && i < kFrames; ++i)
        piped = std::fwrite(frames[i % kDistinct].data(), 1, frames[i % kDistinct].size(), pipe) == frames[i % kDistinct].size();
    const int rc2 = pipe ? pclose(pipe) : -1;
    const double ffmpegSeconds = Since(f0);
    if (!piped || rc2 != 0) state.SkipWithError("the ffmpeg command line failed");

    const double clip = static_cast<double>(kFrames) / kFps;
    state.counters["scene_x_realtime"] = clip / sceneSeconds;
    state.counters["kit_x_realtime"] = clip / kitSeconds;
    state.counters["ffmpeg_x_realtime"] = clip / ffmpegSeconds;
    state.counters["kit_vs_ffmpeg"] = ffmpegSeconds / kitSeconds;
    state.counters["moving_px_share"] = static_cast<double>(moving) / (frames[0].size() / 4);
    Engine::SendApplicationQuit();
    Engine::Shutdown();
    ar::ArSession::Reset();
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace

BENCHMARK(RecordArScene)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten seconds of a scene recorded at 720x1280, 30 frames a second, with stereo sound: the sample female
// avatar template in front of a solid background, filmed by ReplayCamComponent (the AR scene is not used:
// its camera image and tracking would add their own cost). One run:
//   scene_x_realtime      10 s / wall time from StartRecording to the reported file (render, read-back,
//                         colour conversion, H.264 + AAC encode, mux; the engine steps as fast as it can)
//   kit_x_realtime        10 s / wall time of the kit's MP4 recorder alone on 300 captured frames (60
//                         distinct frames of the scene, looped; held in memory, rows bottom-up)
//   ffmpeg_x_realtime     10 s / wall time of the ffmpeg command line on the same 300 raw RGBA frames piped
//                         in, with the same settings (libx264 veryfast, 5909760 b/s, gop 90, no B-frames,
//                         no scene-cut keyframes, 4 threads, bilinear RGBA to YUV; vflip for the bottom-up rows)
//   kit_vs_ffmpeg         ffmpeg's wall time / the kit's (above 1: the kit is faster)
//   avatar_px_share       share of a captured frame's pixels that differ from the background (the scene is
//                         really drawn)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "avatar/AvatarBoot.h"
#include "media/MediaBoot.h"
#include "media/ReplayCamComponent.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavDecoder.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/FakeHost.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 720, kH = 1280, kFps = 30, kFrames = 300, kDistinct = 60;

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RecordScene(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / ("tavimo_screenrec_bench_" + std::to_string(getpid()));
    fs::create_directories(out);
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    App::SetPersistentDataPath(out.string());
    App::SetScreenSize(kW, kH);
    Engine::Boot();
    RegisterBuiltInShaders();
    AvatarBoot::Register();
    MediaBoot::Register();
    testhost::FakeHost host;
    if (!RenderDevice::Acquire()) {
        state.SkipWithError("no render device");
        return;
    }
    auto avatarTemplate = Resources::Load<GameObject>("Characters/FemaleCharacter");
    if (!avatarTemplate) {
        state.SkipWithError("no avatar template");
        return;
    }
    Instantiate(avatarTemplate.get());
    GameObject* camGo = GameObject::Create("RecordCamera");
    camGo->transform().SetPosition({0, 0.9f, 3.2f});
    camGo->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 40;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    cam->targetTexture = std::make_shared<RenderTexture>(kW, kH, 24);  // not the screen: only the recorder draws it
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    std::vector<float> sine;
    for (int f = 0; f < 48000 * 2; ++f) sine.insert(sine.end(), 2, 0.4f * std::sin(2 * 3.14159265f * 440 * f / 48000));
    music->clip = std::make_shared<AudioClip>();
    music->clip->format = "wav";
    music->clip->bytes = EncodeWav16(sine, 48000, 2);
    music->loop = true;
    music->Play();
    auto* rc = GameObject::Create("Recorder")->AddComponent<ReplayCamComponent>();
    rc->frameRate = kFps;

    double sceneSeconds = 0;
    std::string path;
    rc->handleEndRecording.Subscribe([&](std::string p) { path = p; });
    for (auto _ : state) {
        path.clear();
        const auto t0 = std::chrono::steady_clock::now();
        rc->StartRecording({Ref<Camera>(cam)}, Ref<AudioSource>(music), kW, kH);
        Engine::StepFrames(kFrames);
        rc->StopRecording();
        recording::MP4Recorder::WaitForWorkers(120);
        Engine::Step();
        sceneSeconds = Since(t0);
        if (path.empty()) state.SkipWithError("no file reported");
    }

    // The frames both encoders get.
    std::vector<std::vector<uint8_t>> frames(kDistinct);
    for (auto& f : frames) {
        Engine::Step();
        cam->Render();
        cam->targetTexture->ReadPixelsBottomUp(f);
    }
    const uint8_t bg[3] = {51, 102, 153};
    size_t drawn = 0;
    for (size_t i = 0; i < frames[0].size(); i += 4)
        if (std::abs(frames[0][i] - bg[0]) > 8 || std::abs(frames[0][i + 1] - bg[1]) > 8 || std::abs(frames[0][i + 2] - bg[2]) > 8) ++drawn;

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
    state.counters["avatar_px_share"] = static_cast<double>(drawn) / (frames[0].size() / 4);
    Engine::Shutdown();
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace

BENCHMARK(RecordScene)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 16:9 MP4 of the user's avatar (720x1280, 15 fps, no sound) as the host asks for one: the system boots into
// "Home" with the sample content, the host sends GifGenerator.Marge16_9MP4FromNative with the sample GIF pack
// gif_female_wave (a 2 s clip, three passes: 6 s of video, 90 frames), and the run ends when the host gets
// _unityReloadData(<folder>/share.mp4). One run:
//   movie_s_per_video_s   wall time from the request to the reported file / seconds of video (the avatar's
//                         assembly, the template camera's 1024x1024 render and the layout's 720x1280 render
//                         each frame, read-back, colour conversion, H.264 encode, mux, the copy)
//   kit_s_per_video_s     wall time of the kit's MP4 recorder alone on the same frames (decoded back from the
//                         movie, held in memory) / seconds of video
//   ffmpeg_s_per_video_s  wall time of the ffmpeg command line on the same raw RGBA frames piped in, with the
//                         same settings (libx264 veryfast, 5909760 b/s, gop 45, no B-frames, no scene-cut
//                         keyframes, 4 threads, bilinear RGBA to YUV) / seconds of video
//   kit_vs_ffmpeg         ffmpeg's wall time / the kit's (above 1: the kit is faster)
//   video_s               seconds of video in the movie (frames / 15)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boot/SystemBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/recording/MP4Recorder.h"
#include "platform/render/RenderDevice.h"
#include "tests/support/FakeHost.h"
#include "tests/support/MediaProbe.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 720, kH = 1280, kFps = 15;

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Make16By9Movie(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / ("tavimo_movie_bench_" + std::to_string(getpid()));
    const fs::path content = fs::path(TAVIMO_DATA_DIR) / "content";
    fs::remove_all(out);
    fs::create_directories(out / "user");
    fs::copy_file(content / "profiles" / "female.json", out / "user" / "Character.json");
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    App::SetPersistentDataPath(out.string());
    App::SetScreenSize(kW, kH);
    testhost::FakeHost host;
    host.answers["_getCurrentFeatureSaveBundleFolder"] = (content / "bundles").string();
    host.answers["_getCurrentUserInfoFolder"] = (out / "user").string();
    host.answers["_getRootUrl"] = "http://127.0.0.1:9/";  // no server: the version check fails at once
    host.answers["_getWaterMaskStatus"] = "0";
    host.answers["_getCurrentGifBundlePath"] = (content / "gif" / "female" / "gif_female_wave").string();
    host.answers["_getCurrentRenderGifSaveFolder"] = (out / "movies").string();
    host.answers["_getCurrentGifFrameRate"] = "15";
    host.answers["_getCurrentGifFrameWidth"] = host.answers["_getCurrentGifFrameHeight"] = "320";
    EngineConfig config;
    config.fixedDeltaTime = 1.0 / 30;
    if (!SystemBoot::Start(config) || !RenderDevice::Acquire()) {
        state.SkipWithError("the system did not boot with a render device");
        Engine::Shutdown();
        return;
    }
    Engine::StepFrames(10);
    const std::string file = (out / "movies" / "share.mp4").string();
    double movieSeconds = 0;
    for (auto _ : state) {
        const size_t before = host.CallsOf("_unityReloadData").size();
        const auto t0 = std::chrono::steady_clock::now();
        Engine::SendHostMessage("GifGenerator", "Marge16_9MP4FromNative", "gif_female_wave");
        bool done = false;
        while (!done && Since(t0) < 600) {
            Engine::Step();
            done = host.CallsOf("_unityReloadData").size() > before;
        }
        movieSeconds = Since(t0);
        if (!done || host.CallsOf("_unityReloadData").back().texts[0] != file) state.SkipWithError("no movie reported");
    }
    const auto probe = mediaprobe::Streams(file);
    const auto* video = mediaprobe::Stream(probe, "video");
    if (!video || (*video)["width"] != kW || (*video)["height"] != kH) {
        state.SkipWithError("the movie is not a 720x1280 video");
        Engine::Shutdown();
        return;
    }
    const int frameCount = std::stoi((*video)["nb_read_frames"].get<std::string>());
    const double videoSeconds = static_cast<double>(frameCount) / kFps;

    // The same frames for both encoders: the movie decoded back to RGBA rows, top-down.
    const fs::path raw = out / "frames.rgba";
    const std::string decode = "ffmpeg -v error -y -i " + testtext::Quote(file) + " -f rawvideo -pix_fmt rgba " + testtext::Quote(raw.string());
    std::vector<std::vector<uint8_t>> frames;
    if (std::system(decode.c_str()) == 0) {
        std::ifstream in(raw, std::ios::binary);
        std::vector<uint8_t> f(static_cast<size_t>(kW) * kH * 4);
        while (in.read(reinterpret_cast<char*>(f.data()), static_cast<std::streamsize>(f.size()))) frames.push_back(f);
    }
    if (static_cast<int>(frames.size()) != frameCount) state.SkipWithError("the movie's frames could not be read back");

    const auto k0 = std::chrono::steady_clock::now();
    {
        recording::MP4Recorder recorder(kW, kH, kFps, 0, 0, nullptr);
        for (size_t i = 0; i < frames.size(); ++i)
            recorder.CommitFrame(frames[i].data(), false, static_cast<int64_t>(i) * 1000000000LL / kFps);
        recorder.Dispose();
        recording::MP4Recorder::WaitForWorkers(120);
    }
    const double kitSeconds = Since(k0);

    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kW) + "x" + std::to_string(kH) + " -r " +
                            std::to_string(kFps) +
                            " -i pipe:0 -sws_flags bilinear -c:v libx264 -preset veryfast -b:v 5909760 -g 45 -keyint_min 45 -bf 0"
                            " -x264-params scenecut=0 -threads 4 -pix_fmt yuv420p -an " +
                            testtext::Quote((out / "ffmpeg.mp4").string());
    const auto f0 = std::chrono::steady_clock::now();
    FILE* pipe = popen(cmd.c_str(), "w");
    bool piped = pipe != nullptr;
    for (size_t i = 0; piped && i < frames.size(); ++i) piped = std::fwrite(frames[i].data(), 1, frames[i].size(), pipe) == frames[i].size();
    const int rc = pipe ? pclose(pipe) : -1;
    const double ffmpegSeconds = Since(f0);
    if (!piped || rc != 0) state.SkipWithError("the ffmpeg command line failed");

    state.counters["movie_s_per_video_s"] = movieSeconds / videoSeconds;
    state.counters["kit_s_per_video_s"] = kitSeconds / videoSeconds;
    state.counters["ffmpeg_s_per_video_s"] = ffmpegSeconds / videoSeconds;
    state.counters["kit_vs_ffmpeg"] = ffmpegSeconds / kitSeconds;
    state.counters["video_s"] = videoSeconds;
    Engine::SendApplicationQuit();
    Engine::Shutdown();
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace

BENCHMARK(Make16By9Movie)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GIF road's capture and the desktop host's GIF maker, at 512 and 1024:
//   RecorderPng     one CameraRecorder frame: render, transparency pass, read-back, PNG (the synchronous path);
//                   render_fps is render + read-back alone in the same run, ratio = PNG fps / render_fps
//   RecorderAsync   capture with the pass, raw rows handed to the background PNG writer (2 workers)
//   HostFramesGif   a folder of 30 frames to frames.gif (palette per set, one frame decoded at a time);
//                   sets_per_min and frames_per_s
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "host/gif/FrameGif.h"
#include "media/CameraRecorder.h"
#include "media/MediaBoot.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageSequenceWriter.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/RenderDevice.h"

using namespace platform;

namespace {

// What one picture size needs: the model, its draw call and a recorder. The recorder pointer is
// not owned here; the component belongs to the GameObject that Setup creates.
struct Stage {
    Model model;
    DrawItem item;
    Tavimo::GIF::CameraRecorder* recorder = nullptr;
};

// Builds the stage for a size once and hands the same one back later, so further runs at 512 do
// not pay for a new figure or camera. References stay valid because std::map does not move its
// entries when others are added. Engine and shader setup also runs once, and the benchmarks here
// leave the engine running because the cached stages live in it.
Stage& Setup(int size) {
    static std::map<int, Stage> stages;
    static bool booted = false;
    if (!booted) {
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        if (!Engine::booted()) Engine::Boot();
        RegisterBuiltInShaders();
        MediaBoot::Register();
        booted = true;
    }
    auto it = stages.find(size);
    if (it != stages.end()) return it->second;
    Stage& s = stages[size];
    s.model = BuildSkinnedFigure({.triangles = 20000, .bones = 4});
    s.item.mesh = s.model.meshes[0];
    s.item.materials = s.model.materials;
    // Poses the figure: joint b sits at height b, and each joint after the first is also turned 20
    // degrees about z. With the bind pose on the right, a vertex goes first from model space into
    // the joint's space, then out to its posed place.
    for (size_t b = 0; b < s.model.skins[0].joints.size(); ++b) {
        glm::mat4 world = glm::translate(glm::mat4(1), glm::vec3(0, static_cast<float>(b), 0));
        if (b >= 1) world = world * glm::rotate(glm::mat4(1), glm::radians(20.0f), glm::vec3(0, 0, 1));
        s.item.skinMatrices.push_back(world * s.model.meshes[0]->bindposes[b]);
    }
    s.item.blendShapeWeights = {50};
    GameObject* go = GameObject::Create("RecordCamera" + std::to_string(size));
    go->transform().SetPosition({0, 2, 7});
    go->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    s.recorder = go->AddComponent<Tavimo::GIF::CameraRecorder>();
    s.recorder->Init(size, size);
    return s;
}

// Gives the base rate that the ratio counters divide by. The read-back is inside the timed loop,
// so a frame counts once its pixels have arrived; 20 frames in 0.5 s give 40. Clearing the queue
// each round keeps one round's draw out of the next.
double RenderFps(Stage& s) {
    std::vector<uint8_t> px;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        Graphics::DrawMesh(s.item);
        s.recorder->recordCamera->Render();
        Graphics::ClearQueuedDraws();
        s.recorder->renderTexture->ReadPixelsBottomUp(px);
    }
    return 20 / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RecorderPng(benchmark::State& state) {
    Stage& s = Setup(static_cast<int>(state.range(0)));
    if (!RenderDevice::Acquire()) return state.SkipWithError("no render device");
    const double renderFps = RenderFps(s);
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Graphics::DrawMesh(s.item);
        auto png = s.recorder->GetEncodedPNG(true);
        Graphics::ClearQueuedDraws();
        if (png.empty()) return state.SkipWithError("capture failed");
        bytes = png.size();
    }
    const double fps = state.iterations() / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = fps;
    state.counters["render_fps"] = renderFps;
    // With 30 PNG frames a second against a render rate of 40, this is 0.75.
    state.counters["ratio"] = fps / renderFps;
    state.counters["bytes"] = static_cast<double>(bytes);
}

void RecorderAsync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Stage& s = Setup(size);
    if (!RenderDevice::Acquire()) return state.SkipWithError("no render device");
    const double renderFps = RenderFps(s);
    const auto folder = std::filesystem::temp_directory_path() / ("tavimo_bench_rec_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope ends the writer before the clock is read and the folder removed. WaitAll
        // takes in the frames still queued, so fps covers written files, not just frames handed
        // over.
        ImageSequenceWriter writer(2, 4);
        std::vector<uint8_t> px;
        for (auto _ : state) {
            Graphics::DrawMesh(s.item);
            const bool ok = s.recorder->CaptureBottomUp(true, px);
            Graphics::ClearQueuedDraws();
            if (!ok) return state.SkipWithError("capture failed");
            writer.EnqueueFrame(folder.string(), frame++, px, size, size);
        }
        if (!writer.WaitAll().ok()) state.SkipWithError("writes failed");
    }
    const double fps = frame / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = fps;
    state.counters["render_fps"] = renderFps;
    state.counters["ratio"] = fps / renderFps;
    std::filesystem::remove_all(folder);
}

void HostFramesGif(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    constexpr int kFrames = 30;
    Stage& s = Setup(size);
    if (!RenderDevice::Acquire()) return state.SkipWithError("no render device");
    const auto folder = std::filesystem::temp_directory_path() / ("tavimo_bench_gif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> px;
    for (int i = 0; i < kFrames; ++i) {
        // Weights run 0, 3, 6 and so on up to 87, so the frames have different shapes. The stage
        // is shared through Setup and keeps the last weight, so anything that draws this size
        // later starts from 87, not from the 50 set there.
        s.item.blendShapeWeights = {static_cast<float>(i * 3)};
        Graphics::DrawMesh(s.item);
        s.recorder->CaptureBottomUp(true, px);
        Graphics::ClearQueuedDraws();
        WriteRgbaPng((folder / (std::to_string(i) + ".png")).string(), px, size, size, true);
    }
    // The clock starts after the 30 PNG files are written, so only the step from folder to GIF
    // counts: 3 sets in 6 s give 30 sets a minute and 15 frames a second.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto report = tavimo_host::WriteFrameFolderGif(folder);
        if (!report.ok) return state.SkipWithError(report.error.c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["sets_per_min"] = 60.0 * state.iterations() / seconds;
    state.counters["frames_per_s"] = kFrames * state.iterations() / seconds;
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(RecorderPng)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
// Time spent in the PNG workers is missing from the main thread's CPU time, so the benchmark goes
// by real time.
BENCHMARK(RecorderAsync)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HostFramesGif)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Rendering throughput with one avatar (the built-in female sample through the scene's skinned renderers;
// the skinned test figure of about 20,000 triangles when the sample content is not built) at 512 and 1024:
//   RenderReadBack   render + read-back of one frame
//   PngEncode        PNG encoding of one read-back frame alone (fast settings)
//   FrameSequence    the frame-sequence path: render, read back, queue to the asynchronous writer (2 workers),
//                    files written to a temporary folder; reports fps and the ratio to RenderReadBack
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageSequenceWriter.h"
#include "platform/render/PngEncoder.h"
#include "platform/render/RenderDevice.h"

using namespace platform;

namespace {

// The cached setup for one image size. item is drawn when sceneAvatar is false; otherwise the
// camera finds the avatar's renderers in the scene and item stays unused. camera belongs to its
// GameObject, not to this struct.
struct Scene {
    Model model;
    DrawItem item;
    bool sceneAvatar = false;
    Camera* camera = nullptr;
};

// Returns the scene for an image size, building it on the first request. The benchmark library may
// enter a benchmark function several times while it settles the iteration count, so the boot, the
// avatar and the scenes are kept in statics. References handed out stay valid as sizes are added,
// because std::map does not move its elements.
Scene& Setup(int size) {
    static std::map<int, Scene> scenes;
    static bool booted = false;
    if (!booted) {
        App::SetInstallDataPath(TAVIMO_DATA_DIR);
        Engine::Boot();
        RegisterBuiltInShaders();
        booted = true;
    }
    auto it = scenes.find(size);
    if (it != scenes.end()) return it->second;
    Scene& s = scenes[size];
    static GameObject* avatar = nullptr;
    if (!avatar)
        if (auto tpl = Resources::Load<GameObject>("Characters/FemalePhotoCharacter")) avatar = Instantiate(tpl.get());
    s.sceneAvatar = avatar != nullptr;
    s.model = BuildSkinnedFigure({.triangles = 20000, .bones = 4});
    auto& m = s.model;
    s.item.mesh = m.meshes[0];
    s.item.materials = m.materials;
    // Poses the figure as a bent column: joint b sits at height b and joints from 1 up are turned
    // 20 degrees about z, so joint 2 is turned in place at (0, 2, 0). The bind pose stands last in
    // the product because it must act first, taking a vertex from mesh space into joint space.
    for (size_t b = 0; b < m.skins[0].joints.size(); ++b) {
        glm::mat4 world = glm::translate(glm::mat4(1), glm::vec3(0, static_cast<float>(b), 0));
        if (b >= 1) world = world * glm::rotate(glm::mat4(1), glm::radians(20.0f), glm::vec3(0, 0, 1));
        s.item.skinMatrices.push_back(world * m.meshes[0]->bindposes[b]);
    }
    s.item.blendShapeWeights = {50};
    GameObject* go = GameObject::Create("BenchCamera");
    go->transform().SetPosition(s.sceneAvatar ? Vector3{0, 0.6f, 2.6f} : Vector3{0, 2, 7});
    go->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    s.camera = go->AddComponent<Camera>();
    s.camera->clearFlags = CameraClearFlags::SolidColor;
    s.camera->backgroundColor = {1, 1, 1, 0};
    s.camera->fieldOfView = s.sceneAvatar ? 30 : 60;
    s.camera->targetTexture = std::make_shared<RenderTexture>(size, size, 24);
    return s;
}

// Draws one frame and reads it into px; false when either step fails. DrawMesh queues the figure,
// so it must come before Render, and the queue is emptied even after a failed render, or the next
// call would draw the figure twice.
bool RenderOnce(Scene& s, std::vector<uint8_t>& px) {
    if (!s.sceneAvatar) Graphics::DrawMesh(s.item);
    const bool ok = s.camera->Render();
    Graphics::ClearQueuedDraws();
    return ok && s.camera->targetTexture->ReadPixelsBottomUp(px);
}

void RenderReadBack(benchmark::State& state) {
    Scene& s = Setup(static_cast<int>(state.range(0)));
    std::vector<uint8_t> px;
    // This frame lies outside the timed loop: it finds out whether rendering works at all and
    // keeps first-use costs out of the measurement.
    if (!RenderOnce(s, px)) return state.SkipWithError(("no render device: " + RenderDevice::failureReason()).c_str());
    for (auto _ : state) {
        RenderOnce(s, px);
        benchmark::DoNotOptimize(px.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = GpuRenderer::stats().draws;  // submesh passes per frame, outlines included
}

void PngEncode(benchmark::State& state) {
    Scene& s = Setup(static_cast<int>(state.range(0)));
    std::vector<uint8_t> px;
    if (!RenderOnce(s, px)) return state.SkipWithError("no render device");
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = EncodeRgbaPng(px, s.camera->targetTexture->width(), s.camera->targetTexture->height(), true);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void FrameSequence(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Scene& s = Setup(size);
    std::vector<uint8_t> px;
    if (!RenderOnce(s, px)) return state.SkipWithError("no render device");
    // Render + read-back alone, for the ratio.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) RenderOnce(s, px);
    const double renderFps = 20 / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto folder = std::filesystem::temp_directory_path() / ("tavimo_bench_seq_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int frame = 0;
    // This clock runs until the writer has finished and been destroyed, so seqFps includes files
    // still being written when the loop ends. The fps counter uses the benchmark's own timer,
    // which stops with the loop, and can therefore be higher.
    const auto start = std::chrono::steady_clock::now();
    {
        ImageSequenceWriter writer(2, 4);
        for (auto _ : state) {
            RenderOnce(s, px);
            writer.EnqueueFrame(folder.string(), frame++, px, size, size);
        }
        if (!writer.WaitAll().ok()) state.SkipWithError("writes failed");
    }
    const double seqFps = frame / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["render_fps"] = renderFps;
    // 200 fps for rendering alone and 150 fps with the files give 0.75; a value near 1 means that
    // writing hardly holds up rendering.
    state.counters["ratio"] = seqFps / renderFps;
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(RenderReadBack)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PngEncode)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is used because the files are written on the writer's threads, which the main thread's
// CPU time would not show.
BENCHMARK(FrameSequence)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// Camera filters on a new photo's screen (720x1280, a full-screen picture drawn by one camera):
//   BM_CameraFilterFrame/0   render + read-back with no filter (the base the others are measured against)
//   BM_CameraFilterFrame/1   with a vintage look (FastVintageFilter, Nashville: a colour-table pass, trilinear)
//   BM_CameraFilterFrame/2   with a lo-fi palette (LoFiPaletteFilter, FinlalA: blocks and the nearest table cell)
//   BM_CameraFilterFrame/3   with the bloom (37 taps a pixel)
//   BM_CameraFilterFrame/4   with the comic book (posterise, edges, dots)
// Counter `ms` is the time of one frame; `vs_none` the frame time over BM_CameraFilterFrame/0's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFilters.h"
#include "platform/render/RenderDevice.h"

using namespace platform;

namespace {

constexpr int kW = 720, kH = 1280;
double baseMs = 0;

struct Stage {
    Camera* camera = nullptr;
    DrawItem picture;
};

Stage& Setup() {
    static Stage s;
    static bool ready = false;
    if (ready) return s;
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
    App::SetScreenSize(kW, kH);
    Engine::Boot();
    RegisterBuiltInShaders();
    RegisterCameraFilterTypes();
    GameObject* go = GameObject::Create("Camera");
    go->transform().SetPosition({0, 0, 5});
    go->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    s.camera = go->AddComponent<Camera>();
    s.camera->orthographic = true;
    s.camera->orthographicSize = 1;
    s.camera->clearFlags = CameraClearFlags::SolidColor;
    s.camera->targetTexture = std::make_shared<RenderTexture>(kW, kH, 24);
    auto tex = std::make_shared<Texture2D>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) tex->SetPixel(x, y, {uint8_t(x), uint8_t(y), uint8_t((x * y) / 256), 255});
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    mesh->normals.assign(4, glm::vec3(0, 0, 1));
    mesh->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->submeshes = {{0, 1, 2, 1, 3, 2}};
    mesh->RecalculateBounds();
    auto mat = std::make_shared<Material>("Unlit/Texture");
    mat->SetMainTexture(tex);
    s.picture.mesh = mesh;
    s.picture.materials = {mat};
    ready = true;
    return s;
}

void BM_CameraFilterFrame(benchmark::State& state) {
    Stage& s = Setup();
    if (!RenderDevice::Acquire()) {
        state.SkipWithError("no render device");
        return;
    }
    for (auto* f : s.camera->gameObject()->GetComponents<CameraFilter>()) DestroyImmediate(f);
    GameObject& go = *s.camera->gameObject();
    switch (state.range(0)) {
        case 1: go.AddComponent<FastVintageFilter>()->Filter = VintageLook::Nashville; break;
        case 2: go.AddComponent<LoFiPaletteFilter>()->Palette = LoFiPalette::FinlalA; break;
        case 3: go.AddComponent<BloomFilter>(); break;
        case 4: go.AddComponent<ComicBookFilter>(); break;
        default: break;
    }
    std::vector<uint8_t> px;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Graphics::DrawMesh(s.picture);
        s.camera->Render();
        Graphics::ClearQueuedDraws();
        s.camera->targetTexture->ReadPixelsBottomUp(px);
        benchmark::DoNotOptimize(px.data());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (state.range(0) == 0) baseMs = ms;
    state.counters["ms"] = ms;
    if (baseMs > 0) state.counters["vs_none"] = ms / baseMs;
}

}  // namespace

BENCHMARK(BM_CameraFilterFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

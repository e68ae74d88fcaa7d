#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/Pack.h"

using namespace platform;

namespace {
// A pack whose main asset is a skinned template of about 10,000 triangles and 60 bones.
const std::string& FigurePack() {
    static const std::string path = [] {
        auto p = (std::filesystem::temp_directory_path() / "tavimo_bench_figure.pack").string();
        PackWriter w;
        w.Add("Figure", AssetKind::GameObject, "figure.glb",
              ExportGlb(BuildSkinnedFigure({.name = "Figure", .triangles = 10000, .bones = 60})));
        w.WriteFile(p);
        return p;
    }();
    return path;
}
}  // namespace

// Opening a pack: the zip directory and the checked index.
static void BM_PackOpen(benchmark::State& state) {
    const auto& path = FigurePack();
    for (auto _ : state) {
        auto pack = AssetPack::OpenFile(path);
        benchmark::DoNotOptimize(pack);
        pack->Unload(true);
    }
}
BENCHMARK(BM_PackOpen)->Unit(benchmark::kMicrosecond);

// Opening the pack and loading its skinned model (inflate, glTF parse, checked import).
static void BM_PackLoadSkinnedModel(benchmark::State& state) {
    const auto& path = FigurePack();
    Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto pack = AssetPack::OpenFile(path);
        auto figure = pack->LoadAsset<ModelAsset>("Figure");
        if (!figure || figure->model.meshes[0]->triangleCount() < 9000) state.SkipWithError("bad model");
        pack->Unload(true);
    }
    Log::SetSink({});
}
BENCHMARK(BM_PackLoadSkinnedModel)->Unit(benchmark::kMillisecond);

// The same up to the object template (the model's nodes as objects with their renderer and clip player).
static void BM_PackLoadSkinnedTemplate(benchmark::State& state) {
    const auto& path = FigurePack();
    App::SetPersistentDataPath((std::filesystem::temp_directory_path() / "tavimo_bench_template").string());
    Engine::Boot();
    Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto pack = AssetPack::OpenFile(path);
        auto tmpl = pack->LoadTemplate("Figure");
        if (!tmpl) state.SkipWithError("bad template");
        pack->Unload(true);
    }
    Log::SetSink({});
    Engine::Shutdown();
}
BENCHMARK(BM_PackLoadSkinnedTemplate)->Unit(benchmark::kMillisecond);

#include "platform/assets/Renderers.h"

// Copying a skinned template of about 10,000 triangles and 60 bones into the scene (objects, renderer with
// its 60 bone references remapped, the clip player); the mesh itself is shared, not copied.
static void BM_InstantiateSkinnedTemplate(benchmark::State& state) {
    App::SetPersistentDataPath((std::filesystem::temp_directory_path() / "tavimo_bench_instantiate").string());
    Engine::Boot();
    Log::SetSink([](LogLevel, std::string_view) {});
    auto pack = AssetPack::OpenFile(FigurePack());
    auto tmpl = pack->LoadTemplate("Figure");
    if (!tmpl) state.SkipWithError("no template");
    for (auto _ : state) {
        GameObject* copy = Instantiate(tmpl.get(), Vector3{0, 0, 0}, Quaternion::identity());
        auto* r = copy->transform().Find("Body")->GetComponent<SkinnedMeshRenderer>();
        if (!r || r->bones.size() != 60) state.SkipWithError("bad copy");
        state.PauseTiming();
        DestroyImmediate(copy);
        state.ResumeTiming();
    }
    pack->Unload(true);
    Log::SetSink({});
    Engine::Shutdown();
}
BENCHMARK(BM_InstantiateSkinnedTemplate)->Unit(benchmark::kMicrosecond);

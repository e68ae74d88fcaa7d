#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/Log.h"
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

// Opening the pack and loading its skinned template (inflate, glTF parse, checked import).
static void BM_PackLoadSkinnedTemplate(benchmark::State& state) {
    const auto& path = FigurePack();
    Log::SetSink([](LogLevel, std::string_view) {});
    for (auto _ : state) {
        auto pack = AssetPack::OpenFile(path);
        auto figure = pack->LoadAsset<ModelAsset>("Figure");
        if (!figure || figure->model.meshes[0]->triangleCount() < 9000) state.SkipWithError("bad template");
        pack->Unload(true);
    }
    Log::SetSink({});
}
BENCHMARK(BM_PackLoadSkinnedTemplate)->Unit(benchmark::kMillisecond);

/*
 * Times three per-frame costs of the user interface: laying out a grid, finding what lies under a
 * screen point, and advancing tweens. Each benchmark boots the engine with a data folder of its
 * own, builds its objects outside the timed loop and shuts the engine down at the end. The layout
 * and hit-test runs share the same grid of toggles.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
using namespace platform::ui;

// A 1080 x 1920 canvas with a scroll content of `cells` thumbnail cells (image + toggle) in a grid.
RectTransform* BuildGrid(int cells) {
    App::SetScreenSize(1080, 1920);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {750, 1334};
    GameObject* content = GameObject::Create("Content", &canvas->transform());
    auto* r = content->AddComponent<RectTransform>();
    // Stretched across the top edge with the pivot there too, so the content grows downwards when
    // the fitter sets its height.
    r->anchorMin = {0, 1};
    r->anchorMax = {1, 1};
    r->pivot = {0.5f, 1};
    auto* grid = content->AddComponent<GridLayoutGroup>();
    // A row of n cells takes 150n - 10 units, so five take 740 of the 750 reference units.
    grid->cellSize = {140, 140};
    grid->spacing = {10, 10};
    content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    auto* group = content->AddComponent<ToggleGroup>();
    for (int i = 0; i < cells; ++i) {
        GameObject* cell = GameObject::Create("Cell", &content->transform());
        cell->AddComponent<RectTransform>();
        cell->AddComponent<Image>();
        auto* t = cell->AddComponent<Toggle>();
        // Switched off before joining the group, so no cell enters it as the selected one.
        t->isOn = false;
        t->SetGroup(group);
    }
    return r;
}

void BootForBench(const char* name) {
    App::SetPersistentDataPath((std::filesystem::temp_directory_path() / name).string());
    Engine::Boot();
}

}  // namespace

// Laying out a grid of 500 cells with its size fitter (what one frame's layout pass costs for it).
static void BM_LayoutGrid500(benchmark::State& state) {
    BootForBench("tavimo_bench_ui_layout");
    RectTransform* content = BuildGrid(500);
    for (auto _ : state) LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    Engine::Shutdown();
}
BENCHMARK(BM_LayoutGrid500)->Unit(benchmark::kMicrosecond);

// One hit test at a screen position over 500 raycast-target cells.
static void BM_HitTest500(benchmark::State& state) {
    BootForBench("tavimo_bench_ui_hit");
    RectTransform* content = BuildGrid(500);
    // No frame is stepped in this benchmark, so the cells get their grid positions from this call.
    LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Raycast({300, 1700}));
    Engine::Shutdown();
}
BENCHMARK(BM_HitTest500)->Unit(benchmark::kMicrosecond);

// 1,000 running tweens stepped through one frame.
static void BM_Frame1000Tweens(benchmark::State& state) {
    BootForBench("tavimo_bench_ui_tween");
    float sink = 0;
    // The very long duration keeps the tweens from finishing during the timed loop, which would
    // leave less work for later frames.
    for (int i = 0; i < 1000; ++i) Tween::To(0.0f, 1.0f, 1e6f, [&](float v) { sink += v; });
    Engine::Step();
    for (auto _ : state) Engine::Step();
    benchmark::DoNotOptimize(sink);
    Engine::Shutdown();
}
BENCHMARK(BM_Frame1000Tweens)->Unit(benchmark::kMicrosecond);

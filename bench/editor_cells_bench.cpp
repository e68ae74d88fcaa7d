/*
 * Times two costs of the editor's item grids: copying one cell from its built-in template, and
 * stepping a frame while a filled grid takes thumbnails from its queue. Both runs call Boot first
 * to get a running engine with registered cells, then shut it down again. The grid run also
 * replaces the shared ManifestAssets hooks with in-memory answers and resets them at the end.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "editor/CellTemplates.h"
#include "editor/ThumbnailToggle.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
using Utils::AssetManagement::LoadTask;
using Utils::AssetManagement::ManifestAssets;

// The data paths are set before Engine::Boot so the engine starts with them; name gives each
// benchmark its own temp folder.
void Boot(const char* name) {
    App::SetPersistentDataPath((std::filesystem::temp_directory_path() / name).string());
#ifdef TAVIMO_DATA_DIR
    App::SetInstallDataPath(TAVIMO_DATA_DIR);
#endif
    Engine::Boot();
    EditorCells::Register();
}

// Copies of the built-in item cell template under a grid (what a feature page does per list entry).
void BM_ItemCellFromTemplate(benchmark::State& state) {
    Boot("tavimo_bench_cells");
    auto t = Resources::LoadTemplate(EditorCells::FEATURE_ITEM_CELL_TEMPLATE);
    GameObject* grid = GameObject::Create("Grid");
    grid->AddComponent<ui::ToggleGroup>();
    for (auto _ : state) {
        GameObject* cell = Instantiate(t.get(), &grid->transform());
        benchmark::DoNotOptimize(cell);
        // Timing stops for the destroy, so the figure holds the copy alone and the grid has one
        // cell at a time.
        state.PauseTiming();
        DestroyImmediate(cell);
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(BM_ItemCellFromTemplate)->Unit(benchmark::kMicrosecond);

// One frame of a manifest grid of N cells while its thumbnails load (one per frame).
void BM_ManifestGridFrame(benchmark::State& state) {
    Boot("tavimo_bench_grid");
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.push_back("thumbnails/hair_" + std::to_string(i));
    ManifestAssets::getThumbnailIDs = [ids](const std::string&) { return ids; };
    ManifestAssets::hasLocalAsset = [](const std::string&) { return true; };
    auto texture = std::make_shared<Texture2D>(64, 64);
    // The task comes back already successful, with one shared texture for each id, so file reading
    // and decoding stay out of the frame time.
    ManifestAssets::loadThumbnail = [texture](const std::string& id) {
        auto task = std::make_shared<LoadTask>();
        task->meta.ID = id;
        task->success = true;
        task->asset = texture;
        return task;
    };
    // The whole built-in item cell (badge, progress fill, download button), as the editor's pages use it.
    auto cellTemplate = Resources::LoadTemplate(EditorCells::FEATURE_ITEM_CELL_TEMPLATE);
    if (!cellTemplate) return state.SkipWithError("no item cell template");
    GameObject* g = GameObject::Create("Grid");
    // Held inactive while the fields are set, so the grid has its prefab before it is switched on.
    g->SetActive(false);
    g->AddComponent<ui::ToggleGroup>()->allowSwitchOff = true;
    auto* grid = g->AddComponent<FeatureItemGrid>();
    grid->togglePrefab = cellTemplate;
    g->SetActive(true);
    Engine::StepFrames(2);
    for (auto _ : state) {
        // A drained queue is refilled off the clock with every created cell's icon; at one a
        // frame, 50 cells last 50 steps.
        if (grid->iconLoadQueue->empty()) {
            state.PauseTiming();
            for (auto& c : grid->createdGameObjects) grid->iconLoadQueue->push_back(c->GetComponent<Tavimo::UI::Icon>());
            state.ResumeTiming();
        }
        Engine::Step();
    }
    ManifestAssets::Reset();
    Engine::Shutdown();
}
BENCHMARK(BM_ManifestGridFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/Settings.h"

// One durable settings write (one SQLite transaction with a full sync).
static void BM_SettingsSetInt(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "tavimo_bench_settings";
    std::filesystem::remove_all(dir);
    platform::Settings::Open(dir / "prefs.db");
    int i = 0;
    for (auto _ : state) platform::Settings::SetInt("characterIsChange", ++i);
    platform::Settings::Close();
}
BENCHMARK(BM_SettingsSetInt);

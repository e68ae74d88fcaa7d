/*
 * Measures Engine::Step under a load of 1,000 objects, where each Spinner adds to its angle in
 * Update and also runs an endless Tick coroutine. The coroutines raise one shared counter, which
 * becomes the reported resumes per frame.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Task.h"

namespace {

struct Spinner : platform::Component {
    float angle = 0;
    void Update() override { angle += platform::Time::deltaTime(); }
    platform::Task Tick(int* counter) {
        for (;;) {
            ++*counter;
            co_await platform::WaitFrame();
        }
    }
};

}  // namespace

// One frame with 1,000 scene objects, each with a per-frame component, and 1,000 running tasks.
static void BM_FrameWith1000ObjectsAnd1000Tasks(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "tavimo_bench_frame";
    platform::App::SetPersistentDataPath(dir.string());
    platform::Engine::Boot();
    int counter = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* s = platform::GameObject::Create("spinner")->AddComponent<Spinner>();
        s->StartCoroutine(s->Tick(&counter));
    }
    platform::Engine::Step();
    // The step above lets the tasks start off the clock, and clearing drops those counts: 100
    // timed frames with 1,000 resumes each give 100,000 / 100 = 1,000.
    counter = 0;
    for (auto _ : state) platform::Engine::Step();
    // Measured, so a task that stopped resuming shows here.
    state.counters["task_resumes_per_frame"] = static_cast<double>(counter) / static_cast<double>(state.iterations());
    platform::Engine::Shutdown();
}
BENCHMARK(BM_FrameWith1000ObjectsAnd1000Tasks)->Unit(benchmark::kMicrosecond);

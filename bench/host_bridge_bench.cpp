#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/HomeNative.h"
#include "platform/NativePlugin.h"

// The cost of a bound host call itself, against an in-process host that does nothing.
namespace {
void Nothing(const char*) {}
char* Answer() {
    char* text = static_cast<char*>(std::malloc(32));
    std::strcpy(text, "http://127.0.0.1:8080/api/");
    return text;
}
void* Resolve(const char* name) {
    if (std::strcmp(name, "_toast") == 0) return reinterpret_cast<void*>(&Nothing);
    if (std::strcmp(name, "_getRootUrl") == 0) return reinterpret_cast<void*>(&Answer);
    return nullptr;
}
}  // namespace

// One text argument: a fresh buffer, the call, the release.
static void BM_HostCallTextArgument(benchmark::State& state) {
    platform::NativePlugin::Reset();
    platform::NativePlugin::SetResolver(&Resolve);
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) HomeNative::_toast(text);
    platform::NativePlugin::Reset();
}
BENCHMARK(BM_HostCallTextArgument)->Arg(16)->Arg(4096);

// One text result: the call, the copy, the free.
static void BM_HostCallTextResult(benchmark::State& state) {
    platform::NativePlugin::Reset();
    platform::NativePlugin::SetResolver(&Resolve);
    for (auto _ : state) benchmark::DoNotOptimize(HomeNative::_getRootUrl());
    platform::NativePlugin::Reset();
}
BENCHMARK(BM_HostCallTextResult);

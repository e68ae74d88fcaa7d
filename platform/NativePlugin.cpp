/*
 * Finds the address of a plug-in symbol by name, from an installed resolver or else from a shared
 * library opened with dlopen() on first need. The calls share one process-wide state behind one
 * mutex, which holds the path, the open handle, the override functions and the last error. A
 * change of path or resolver raises the generation, which tells callers that addresses they stored
 * may be stale.
 */
#include "platform/NativePlugin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

struct State {
    std::mutex mutex;
    std::string explicitPath;
    NativePlugin::Resolver resolver;
    NativePlugin::Releaser releaser = nullptr;
    void* handle = nullptr;
    std::string lastError;
    // Starts at 1, so a caller can use 0 for having cached nothing yet.
    unsigned generation = 1;
};

State& state() {
    static State s;
    return s;
}

// The caller must hold the mutex. An environment variable that is set but empty counts as unset.
std::string PathLocked(const State& s) {
    if (!s.explicitPath.empty()) return s.explicitPath;
    if (const char* env = std::getenv(NativePlugin::kEnvironmentVariable); env && *env) return env;
    return NativePlugin::DefaultPath();
}

void CloseLocked(State& s) {
    if (s.handle) dlclose(s.handle);
    s.handle = nullptr;
}

}  // namespace

void NativePlugin::SetPath(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (path == s.explicitPath) return;
    s.explicitPath = path;
    // Addresses from the old library may dangle once it is closed, so the generation must rise
    // too.
    CloseLocked(s);
    ++s.generation;
}

std::string NativePlugin::Path() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return PathLocked(s);
}

std::string NativePlugin::DefaultPath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A bare file name has no slash, so dlopen() looks for it along the loader's search path.
    if (ec) return kDefaultFileName;
    return (exe.parent_path() / kDefaultFileName).string();
}

void* NativePlugin::Resolve(const char* name) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (!name || !*name) {
        s.lastError = "empty symbol name";
        return nullptr;
    }
    if (s.resolver) {
        Resolver resolver = s.resolver;  // a copy, so the resolver may itself call back in
        // The mutex is not recursive: a resolver that calls Resolve() or LastError() would
        // deadlock if it were still held.
        lock.unlock();
        void* address = resolver(name);
        lock.lock();
        s.lastError = address ? "" : std::string("resolver has no symbol ") + name;
        return address;
    }
    if (!s.handle) {
        const std::string path = PathLocked(s);
        // RTLD_NOW makes unresolved functions fail here rather than at a first call, and
        // RTLD_LOCAL keeps the library's symbols out of other libraries' lookups.
        s.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!s.handle) {
            const char* why = dlerror();
            s.lastError = "cannot open host plug-in " + path + ": " + (why ? why : "unknown error");
            return nullptr;
        }
    }
    // Clears any older error, so that dlerror() below speaks of this lookup only.
    dlerror();
    void* address = dlsym(s.handle, name);
    if (!address) {
        const char* why = dlerror();
        s.lastError = why ? why : std::string("no symbol ") + name;
        return nullptr;
    }
    s.lastError.clear();
    return address;
}

std::string NativePlugin::LastError() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastError;
}

void NativePlugin::SetResolver(Resolver resolver) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.resolver = std::move(resolver);
    ++s.generation;
}

void NativePlugin::ReleaseText(void* text) {
    if (!text) return;
    // Copied out so the releaser runs without the lock and may call back in.
    Releaser releaser;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        releaser = s.releaser;
    }
    if (releaser) releaser(text);
    else std::free(text);
}

void NativePlugin::SetReleaser(Releaser releaser) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.releaser = releaser;
}

bool NativePlugin::IsOpen() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.handle != nullptr;
}

void NativePlugin::Reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
    s.explicitPath.clear();
    s.resolver = nullptr;
    s.releaser = nullptr;
    s.lastError.clear();
    // Counts on instead of restarting at 1, so addresses cached before the reset no longer match.
    ++s.generation;
}

unsigned NativePlugin::Generation() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

}  // namespace platform

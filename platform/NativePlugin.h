#pragma once
// NativePlugin: the host app's native plug-in library, opened once and asked for exported symbols by name.
//
// Where the library is: SetPath() when given, else the environment variable TAVIMO_PLUGIN, else
// "libTavimoUnityPlugin.so" in the folder of the running executable. The library is opened on the first
// Resolve(); a failed open is not remembered, so a later Resolve() tries again. Tests may swap in an
// in-process resolver with SetResolver(); it then answers every lookup and the library is not opened.
// Every change of path or resolver bumps Generation(), which callers that cache symbols compare against.
// Main thread only, like every host call; the lock only keeps a stray caller from corrupting the state.
#include <functional>
#include <string>

namespace platform {

class NativePlugin {
public:
    // Answers the address of an exported name, or null when there is none.
    using Resolver = std::function<void*(const char* name)>;

    static constexpr const char* kEnvironmentVariable = "TAVIMO_PLUGIN";
    static constexpr const char* kDefaultFileName = "libTavimoUnityPlugin.so";

    // An empty path goes back to the environment variable and the default.
    static void SetPath(const std::string& path);
    // The path the library is (or would be) opened from.
    static std::string Path();
    // "libTavimoUnityPlugin.so" beside the running executable.
    static std::string DefaultPath();

    // The address of `name`, or null when the library cannot be opened or has no such export
    // (LastError() then says why).
    static void* Resolve(const char* name);
    static std::string LastError();

    // An empty resolver goes back to the library.
    static void SetResolver(Resolver resolver);

    // Texts the plug-in hands out are malloc'd and released here, with free() unless a test has put a
    // releaser of its own in place (an empty one goes back to free()).
    using Releaser = void (*)(void* text);
    static void ReleaseText(void* text);
    static void SetReleaser(Releaser releaser);

    // True once the library has been opened (never true while a resolver is set).
    static bool IsOpen();

    // Closes the library and forgets path, resolver and releaser.
    static void Reset();

    static unsigned Generation();
};

}  // namespace platform

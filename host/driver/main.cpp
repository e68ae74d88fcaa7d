// tavimo_host: the desktop host. Boots the system with the host plug-in, runs frames and plays a script of
// host messages and waits, printing every host call as it happens.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "frame/HomeNative.h"
#include "host/driver/GifWatchTarget.h"
#include "host/driver/HostLink.h"
#include "host/driver/Runner.h"
#include "host/driver/Script.h"
#include "host/driver/SystemTarget.h"
#include "host/server/ContentServer.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/NativePlugin.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The defaults and exit codes told here are set elsewhere in this file (Options, Parse and the
// catch blocks in main), so a change to one needs the same change in the other.
constexpr const char* kUsage = R"(usage: tavimo_host [options]

Boots the system with the host plug-in, prints every host call as it happens
(host: _name("arg", ...) -> "result") and plays a script of host messages and waits.

  --script FILE             play FILE (JSON; format in host/driver/Script.h) after boot
  --config FILE             host plug-in configuration (JSON; keys in host/plugin/TavimoHostControl.h)
  --frames N                without a script: frames to run after boot (default 30)
  --frames-per-second N     frame rate of the fixed step (default 30)
  --real-time               pace frames to the wall clock; engine time then follows it
  --data-root DIR           folder for the app's data and the host's folders
                            (default: a fresh temporary folder, removed at exit)
  --install-data DIR        the app's install data (built-in resources, scenes)
                            (default: the build's data folder)
  --keep-data               keep the temporary data folder and print where it is
  --output DIR              where script steps write their pictures (${output}; default:
                            tavimo-output in the current folder)
  --content DIR             serve DIR with the local content server on a loopback port and
                            make it the API root (default: <install data>/content when it exists)
  --no-server               do not start the content server
  --plugin FILE             host plug-in library (default: $TAVIMO_PLUGIN, else
                            libTavimoUnityPlugin.so beside this program)
  --verbose                 engine log from the information level on, and each script step
  --help                    this text

Exit code: 0 when the run ends as the script says, 1 when a step or the boot fails,
2 for a bad command line or script. A failure prints one line: tavimo_host: <reason>.
)";

// An empty optional means the option was not given, which main treats differently from a given
// value: a missing default content folder only means no server, but a missing folder named with
// --content is an error.
struct Options {
    std::optional<std::string> script, config, dataRoot, plugin, content;
    std::string output = "tavimo-output";
    bool server = true;
    std::string installData = TAVIMO_DATA_DIR;
    int frames = 30;
    double fps = 30;
    bool realTime = false, keepData = false, verbose = false;
};

// Marks mistakes in the command line or configuration. Inside main's second try block the type
// alone decides between exit code 2 and the 1 of other failures.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts the text only when strtod consumes all of it and the value lies within min and max, both
// included. "30fps" stops at the "f" and is refused, as is an empty text. The range test is
// written as a negated "inside", so NaN, which fails every comparison, is refused too.
double Number(const std::string& option, const char* text, double min, double max) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!*text || *end || !(value >= min && value <= max))
        throw UsageError(option + " wants a number from " + std::to_string(static_cast<long>(min)) + " to " +
                         std::to_string(static_cast<long>(max)) + ", not \"" + text + "\"");
    return value;
}

// Reads the options from left to right; when one is repeated, the last value wins.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. With "--frames 5" at positions 1 and 2, i becomes 2 here and the loop goes on at
        // 3. Call it once per option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) throw UsageError(a + " wants a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            // Leaves at once, before a data folder exists; arguments after --help are not looked
            // at.
            std::exit(0);
        } else if (a == "--script") o.script = value();
        else if (a == "--config") o.config = value();
        else if (a == "--data-root") o.dataRoot = value();
        else if (a == "--plugin") o.plugin = value();
        else if (a == "--content") o.content = fs::absolute(value()).string();
        else if (a == "--no-server") o.server = false;
        else if (a == "--output") o.output = value();
        else if (a == "--install-data") o.installData = fs::absolute(value()).string();
        else if (a == "--frames") {
            // The upper limit fits an int, so the casts below are well defined. 2.5 becomes 2,
            // differs from the number given, and is refused.
            const double n = Number(a, value(), 0, 10'000'000);
            if (n != static_cast<int>(n)) throw UsageError("--frames wants a whole number");
            o.frames = static_cast<int>(n);
        } else if (a == "--frames-per-second") o.fps = Number(a, value(), 1, 1000);
        else if (a == "--real-time") o.realTime = true;
        else if (a == "--keep-data") o.keepData = true;
        else if (a == "--verbose") o.verbose = true;
        else throw UsageError("unknown option " + a + " (see --help)");
    }
    return o;
}

json ReadJsonFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError(std::string("cannot read ") + what + " " + path);
    try {
        // A syntax error leaves as a UsageError that names the file and what it was meant to be.
        return json::parse(in);
    } catch (const json::exception& e) {
        throw UsageError(std::string(what) + " " + path + " is not JSON: " + e.what());
    }
}

// The listener for host calls. The flush after each line lets a program reading through a pipe see
// the call when it happens, not when a buffer fills.
void PrintLine(const char* line, void*) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Flushes standard output first, so the reason comes after the host lines when both streams go to
// the same place. Returns the code so that main can return the call itself.
int Fail(int code, const std::string& reason) {
    std::fflush(stdout);
    std::cerr << "tavimo_host: " << reason << std::endl;
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    driver::Script script;
    json hostConfig = json::object();
    // The script and the configuration are read before any folder is made, so a mistake in them
    // ends the run with code 2 and leaves nothing on disk. Every exception here counts as a bad
    // command line or script, whatever its type.
    try {
        options = Parse(argc, argv);
        if (options.script) script = driver::LoadScript(*options.script);
        if (options.config) {
            hostConfig = ReadJsonFile(*options.config, "host configuration");
            // Keys are added to this value further down, which works only on a JSON object.
            if (!hostConfig.is_object()) throw UsageError("host configuration " + *options.config + " is not a JSON object");
        }
    } catch (const std::exception& e) {
        return Fail(2, e.what());
    }

    // Data root: the app's private folder and, unless the configuration says otherwise, the host's folders.
    bool removeRoot = false;
    fs::path root;
    if (options.dataRoot) {
        // A folder named by the user is kept at the end; removeRoot stays false on this path.
        root = fs::absolute(*options.dataRoot);
    } else {
        std::string pattern = (fs::temp_directory_path() / "tavimo_host-XXXXXX").string();
        // mkdtemp replaces the six X characters inside pattern itself, so the string holds the
        // real folder name afterwards.
        if (!mkdtemp(pattern.data())) return Fail(1, "cannot make a temporary data folder");
        root = pattern;
        removeRoot = !options.keepData;
        if (options.keepData) std::cerr << "tavimo_host: data in " << root.string() << std::endl;
    }
    std::error_code ec;
    // A folder that already exists is no error, so the same data root can serve several runs.
    fs::create_directories(root / "app", ec);
    if (ec) return Fail(1, "cannot make the data folder " + (root / "app").string() + ": " + ec.message());
    // Removes the temporary folder on every return from here on. It is declared outside the try
    // block below, so the engine, the server and the host link are destroyed before their files
    // go. Removal errors are dropped, since a destructor must not throw.
    struct Cleanup {
        fs::path root;
        bool remove;
        ~Cleanup() {
            std::error_code ignored;
            if (remove) fs::remove_all(root, ignored);
        }
    } cleanup{root, removeRoot};

    // The console level and the folders are set before the boot, which already loads a scene.
    platform::Log::SetConsoleLevel(options.verbose ? platform::LogLevel::Info : platform::LogLevel::Warning);
    platform::App::SetPersistentDataPath((root / "app").string());
    platform::App::SetInstallDataPath(options.installData);
    platform::App::SetStreamingAssetsPath((fs::path(options.installData) / "streaming").string());

    try {
        if (options.plugin) platform::NativePlugin::SetPath(*options.plugin);
        driver::HostLink host;
        host.Reset();
        // Fills in the host's folder only where the configuration has no "root" of its own.
        // Without --config the object starts empty, so this always applies then.
        if (!hostConfig.contains("root")) hostConfig["root"] = (root / "host").string();

        // The content server runs in-process on loopback; its URL is the API root unless the configuration
        // names one.
        std::unique_ptr<tavimo_host::ContentServer> server;
        std::string servedContent;
        if (options.server) {
            const fs::path content = options.content ? fs::path(*options.content) : fs::path(options.installData) / "content";
            // Only a folder that was asked for must exist. When the default one is missing, no
            // server starts and ${content} expands to an empty text.
            if (options.content && !fs::is_directory(content)) throw UsageError("no content folder " + content.string());
            if (fs::is_directory(content)) {
                server = std::make_unique<tavimo_host::ContentServer>(content);
                if (!server->Start(0)) throw std::runtime_error("the content server could not bind a loopback port");
                // The URL is read after a successful start. A "rootUrl" from the configuration
                // stays in force, and the server runs all the same.
                if (!hostConfig.contains("rootUrl")) hostConfig["rootUrl"] = server->url();
                servedContent = content.string();
                if (options.verbose) std::cerr << "tavimo_host: content server " << server->url() << " serves " << content.string() << std::endl;
            }
        }

        try {
            host.Configure(hostConfig);
        } catch (const std::exception& e) {
            // A configuration the host refuses is the user's mistake, so it becomes exit code 2
            // rather than 1.
            throw UsageError(e.what());
        }
        // Read back from the host, because the keys used below need not be in the user's file.
        const json effective = host.Config();
        platform::App::SetDeviceUniqueIdentifier(effective["did"].get<std::string>());
        // Installed before the boot, so calls made while the system starts are printed too.
        host.SetListener(&PrintLine, nullptr);

        // The folder values for ${name} in script texts. Each configuration value must be a JSON
        // text; another type throws during the conversion and the run ends with code 1.
        const std::map<std::string, std::string> folders = {
            {"root", effective["root"]},
            {"userInfo", effective["userInfoFolder"]},
            {"bundleFolder", effective["featureBundleFolder"]},
            {"gifSave", effective["gifSaveFolder"]},
            {"homeAction", effective["homeActionPath"]},
            {"film", effective["filmPath"]},
            {"doubleLens", effective["doubleLensBundlePath"]},
            {"gifBundle", effective["gifBundlePath"]},
            {"persistent", platform::App::persistentDataPath()},
            {"data", options.installData},
            {"rootUrl", effective["rootUrl"]},
            {"content", servedContent},
            {"source", TAVIMO_SOURCE_DIR},
            {"output", fs::absolute(options.output).lexically_normal().string()},
        };

        // Declared after host and server, so when an exception unwinds this block the engine is
        // shut down first, while both still exist.
        driver::SystemTarget target(options.fps, options.realTime);
        // The handler only sets a flag. The next Step throws, the last catch below reports it, and
        // the run ends with code 1 after the normal clean-up.
        std::signal(SIGINT, [](int) { driver::SystemTarget::Interrupt(); });
        std::signal(SIGTERM, [](int) { driver::SystemTarget::Interrupt(); });
        target.Boot();
        // Wraps target, so frames must be run through watched from here on. The frame rate is
        // passed as text: a JSON text as it is, since dump would put quotes around it, and another
        // value through dump, so 12 becomes "12". A missing key gives "15".
        driver::GifWatchTarget watched(target, host,
                                       tavimo_host::ReloadWatch::ParseFrameRate(
                                           effective.contains("gifFrameRate") && effective["gifFrameRate"].is_string()
                                               ? effective["gifFrameRate"].get<std::string>()
                                               : effective.value("gifFrameRate", json(15)).dump()));
        if (options.script) {
            driver::Runner runner(watched, host, folders, options.verbose);
            runner.Run(script);
        } else {
            // Steps through watched, as the runner does, so both ways of running get the same GIF
            // handling.
            for (int i = 0; i < options.frames; ++i) watched.Step();
        }
        // The listener goes first, so host calls made while the engine quits are not printed. The
        // engine stops before the server, which can then still answer it until the end.
        host.SetListener(nullptr, nullptr);
        target.Shutdown();
        if (server) server->Stop();
    } catch (const UsageError& e) {
        // Must stand before the std::exception handler, which would also match a UsageError and
        // return 1.
        return Fail(2, e.what());
    } catch (const HostFunctionMissing& e) {
        // Adds the plug-in loader's last error, because the missing function's name alone does not
        // tell why it could not be found.
        return Fail(1, std::string(e.what()) + " (" + platform::NativePlugin::LastError() + ")");
    } catch (const std::exception& e) {
        return Fail(1, e.what());
    }
    std::fflush(stdout);
    return 0;
}

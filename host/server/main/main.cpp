// tavimo_content_server: serves a content folder (API replies, packs, icons) on a loopback port.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/server/ContentServer.h"

namespace {
// One text serves `--help` on stdout and, on stderr, a missing value, an unknown option or a
// missing `--root`, so a new option has to be described here as well as parsed in main.
const char* kUsage =
    "usage: tavimo_content_server --root DIR [--port N] [--host ADDR] [--faults FILE]\n"
    "\n"
    "Serves DIR over HTTP: API calls (any path ending in v1/<name>) from DIR/api/v1/<name>.json, wrapped as\n"
    "{\"code\":200,\"data\":...,\"err_msg\":\"\"} (DIR/api/v1/<name>/<field>_<value>.json picks by a request field;\n"
    "a .reply.json file is sent verbatim), and every other file by GET with Range support.\n"
    "\n"
    "  --root DIR     content folder (required)\n"
    "  --port N       port to listen on; 0 (default) picks a free one\n"
    "  --host ADDR    address to bind, default 127.0.0.1\n"
    "  --faults FILE  fault switches, reread when the file changes:\n"
    "                 {\"faults\":[{\"prefix\":\"/files/\",\"status\":500,\"body\":\"...\"},\n"
    "                             {\"prefix\":\"/a.bin\",\"stallAfter\":4096,\"stallMs\":10000},\n"
    "                             {\"prefix\":\"/b.bin\",\"dropAfter\":1000},\n"
    "                             {\"prefix\":\"/c.bin\",\"noContentLength\":true},\n"
    "                             {\"prefix\":\"/d.bin\",\"bytesPerSecond\":20000}]}\n"
    "                 The same text POSTed to /_control/faults replaces them; GET there lists them.\n"
    "  --help         this text\n"
    "\n"
    "Prints \"listening on <url>\" once ready; stops on SIGINT or SIGTERM.\n";
}  // namespace

// Exit codes are 2 for a bad command line, 1 when the faults file cannot be loaded or the address
// cannot be bound, and 0 after `--help` or a stop signal. Options are handled left to right, so a
// repeated option keeps its last value.
int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1", faults;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` past the value so that the loop does not read it as an option. A missing value
        // ends the process here, so the branches below need no check of their own.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--root") {
            root = next();
        } else if (a == "--port") {
            std::string v = next();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // `*end` is nonzero when text follows the number, so "80a" is refused, while "-1" and
            // "65536" fail the range test. A number too large for long also fails it, because
            // strtol then returns the largest or smallest long.
            if (!end || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "bad port: %s\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--host") {
            host = next();
        } else if (a == "--faults") {
            faults = next();
        } else {
            std::fprintf(stderr, "unknown option: %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "--root is required\n%s", kUsage);
        return 2;
    }

    // Block the stop signals before any thread starts, then wait for one here.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A new thread inherits this mask, so the server's threads do not take the signals either.
    // Without the block, SIGINT would end the process by its default action and Stop would not
    // run.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    tavimo_host::ContentServer server(root);
    // Faults are loaded before Start so that the very first request already meets them.
    if (!faults.empty()) {
        std::string error;
        if (!server.WatchFaultsFile(faults, &error)) {
            std::fprintf(stderr, "faults: %s\n", error.c_str());
            return 1;
        }
    }
    if (!server.Start(port, host)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    // The address is asked for only after Start, since with port 0 the real port is not known
    // until the socket is bound.
    std::printf("listening on %s\n", server.url().c_str());
    // Stdout to a pipe is buffered in full, so without the flush a parent process waiting for this
    // line would not see it while main sleeps below.
    std::fflush(stdout);
    int sig = 0;
    // A signal that came after the block above is still pending and makes this return at once.
    sigwait(&set, &sig);
    server.Stop();
    return 0;
}

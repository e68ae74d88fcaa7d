/*
 * Scans recorded host calls for announced frame folders and writes a GIF for each through
 * WriteFrameFolderGif, handing the report to the listener as well as to the caller.
 */
#include "host/gif/ReloadWatch.h"

#include <cstdlib>

namespace tavimo_host {

ReloadWatch::ReloadWatch(FrameGifOptions options, Listener listener)
    : options_(std::move(options)), listener_(std::move(listener)) {}

std::vector<FrameGifReport> ReloadWatch::Look(const nlohmann::json& calls) {
    std::vector<FrameGifReport> reports;
    if (!calls.is_array()) return reports;
    for (const auto& call : calls) {
        // Counts skipped entries too, so seen() stays usable as the index of the next call to
        // fetch.
        ++seen_;
        if (!call.is_object() || call.value("name", "") != "_unityReloadData") continue;
        const auto args = call.find("args");
        if (args == call.end() || !args->is_array() || args->empty() || !(*args)[0].is_string()) continue;
        const std::string folder = (*args)[0].get<std::string>();
        if (folder.empty()) continue;
        reports.push_back(WriteFrameFolderGif(folder, options_));
        if (listener_) listener_(folder, reports.back());
    }
    return reports;
}

double ReloadWatch::ParseFrameRate(const std::string& text, double fallback) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The test of *end rejects trailing text: "15fps" gives the fallback, as does NaN.
    if (text.empty() || end == text.c_str() || *end != '\0' || !(value > 0) || value > 100) return fallback;
    return value;
}

}  // namespace tavimo_host

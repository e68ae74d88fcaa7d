/*
 * Builds a file name from the current UTC second and a counter shared by the whole process, trying
 * further numbers until the name is unused.
 */
#include "platform/recording/RecordingFiles.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/App.h"

namespace platform::recording::detail {

std::string NewRecordingPath(const std::string& extension) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(App::persistentDataPath()) / "recordings";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    // Atomic, so threads asking within the same second get different numbers. It keeps counting
    // across seconds and extensions.
    static std::atomic<int> counter{0};
    for (;;) {
        const fs::path p = folder / ("recording_" + std::string(stamp) + "_" + std::to_string(counter++) + extension);
        if (!fs::exists(p, ec)) return p.string();
    }
}

}  // namespace platform::recording::detail

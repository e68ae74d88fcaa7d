#pragma once
// The engine log: three levels and one replaceable sink. Nothing is written to files.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Replaces the sink and returns the previous one. An empty sink restores the console sink.
    static Sink SetSink(Sink sink);
    // The console sink (stderr) drops lines below this level. Default: Warning.
    static void SetConsoleLevel(LogLevel level);
    static const char* LevelName(LogLevel level);
};

// Collects every log line while it lives (tests). Lines still reach the previous sink when `passThrough`.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool passThrough = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // How many lines contain `fragment` (at `level`, or at any level when none is given).
    int Count(std::string_view fragment) const;
    int Count(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace platform

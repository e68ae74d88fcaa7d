/*
 * Routes each log line to one replaceable sink, or to stderr when none is set. LogCapture installs
 * itself as that sink, records lines under its own mutex and puts the previous sink back when it
 * ends, so nested captures must end in reverse order.
 */
#include "platform/Log.h"

#include <cstdio>

namespace platform {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& ConsoleLevel() {
    static LogLevel level = LogLevel::Warning;
    return level;
}

void ConsoleWrite(LogLevel level, std::string_view message) {
    // The threshold applies to console output alone; an installed sink receives every level.
    if (level < ConsoleLevel()) return;
    // The explicit length is needed because a string_view may lack a terminating zero.
    std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    Sink sink;
    {
        // Copied under the lock but called after it is released, so a sink can itself log or call
        // SetSink without deadlock.
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) sink(level, message);
    else ConsoleWrite(level, message);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetConsoleLevel(LogLevel level) { ConsoleLevel() = level; }

LogCapture::LogCapture(bool passThrough) {
    // The sink holds `this`, so the capture must stay at its address while installed.
    previous_ = Log::SetSink([this, passThrough](LogLevel level, std::string_view text) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(text)});
        }
        if (passThrough) {
            if (previous_) previous_(level, text);
            else ConsoleWrite(level, text);
        }
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Counts lines, not occurrences; an empty fragment matches every line.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace platform

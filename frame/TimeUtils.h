#pragma once
// Wall-clock times as the system's texts and stamps need them, and the time helpers built on them.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace QFrame {

// A calendar time in 100-nanosecond ticks since 0001-01-01 00:00, without a zone: "local" or "universal"
// is a matter of which constructor made it.
class DateTime {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10000;
    static constexpr std::int64_t kTicksPerSecond = 10000000;
    static constexpr std::int64_t kTicksPerDay = 864000000000;
    static constexpr std::int64_t kUnixEpochTicks = 621355968000000000;  // 1970-01-01 00:00

    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    // Out-of-range fields are the caller's bug; they are not normalised.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    static DateTime Now();     // local wall clock
    static DateTime UtcNow();  // universal time
    // The local wall-clock time (this machine's zone) and the universal time of an instant.
    static DateTime LocalFrom(std::chrono::system_clock::time_point instant);
    static DateTime UtcFrom(std::chrono::system_clock::time_point instant);

    std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    DateTime AddTicks(std::int64_t t) const { return DateTime(ticks_ + t); }
    DateTime AddMilliseconds(double ms) const { return AddTicks(static_cast<std::int64_t>(ms * kTicksPerMillisecond)); }
    DateTime AddSeconds(double s) const { return AddTicks(static_cast<std::int64_t>(s * kTicksPerSecond)); }
    DateTime AddMinutes(double m) const { return AddSeconds(m * 60); }
    auto operator<=>(const DateTime&) const = default;

    // Patterns of the pieces "yyyy", "MM", "dd", "HH", "mm", "ss", "fff"; every other character is copied.
    std::string ToString(std::string_view pattern) const;

private:
    std::int64_t ticks_ = 0;
};

class TimeUtils {
public:
    // Milliseconds from the epoch (1970-01-01 00:00 universal time, taken as local time) to `time`.
    static std::int64_t ConvertDateTimeToInt(const DateTime& time);
    // The millisecond stamp of `time` in decimal, cut to its first `length` characters.
    // Throws std::out_of_range when the stamp is shorter than `length`.
    static std::string GetTimeStamp(const DateTime& time, int length);
    // The local epoch plus `timeStamp` milliseconds (a decimal text). Throws std::invalid_argument on a bad text.
    static DateTime ConvertStringToDateTime(const std::string& timeStamp);
    static DateTime GetDateTimeFrom1970Ticks(std::int64_t curSeconds);
    // Whether the time `time` seconds after the local epoch lies strictly within `interval` minutes of now.
    static bool IsTime(std::int64_t time, double interval);
    // Whether the first eight digits of the current millisecond stamp equal `time`.
    static bool IsTime(const std::string& time);

    // The local epoch: 1970-01-01 00:00 universal time in this machine's local time.
    static DateTime LocalEpoch();
};

}  // namespace QFrame

/*
 * Converts between calendar fields, system clock instants and a single count of 100-nanosecond
 * ticks. Calendar fields pass through a day number relative to 1970-01-01, and the time of day is
 * the remainder within that day; both round downwards so that times before 1970 work. Local time
 * is universal time with the zone offset added to the ticks, after which nothing in the value
 * records the zone. The stamp helpers measure from LocalEpoch, so they expect local times.
 */
#include "frame/TimeUtils.h"

#include <ctime>
#include <stdexcept>

#include <fmt/format.h>

namespace QFrame {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the previous year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
    // so 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first: -1 falls in era -1
    // with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

// Inverse of DaysFromCivil. Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which is January
// 1; the closing m <= 2 test turns March-based 1969 back into 1970.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds down where plain division would round towards zero: one tick before 1970 is day -1,
// 1969-12-31, not day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Civil CivilOf(std::int64_t ticks) {
    return CivilFromDays(FloorDiv(ticks - DateTime::kUnixEpochTicks, DateTime::kTicksPerDay));
}
std::int64_t TicksOfDay(std::int64_t ticks) {
    // The remainder takes the sign of the dividend; adding a day maps -1 to the last tick of the
    // previous day, matching FloorDiv.
    std::int64_t r = (ticks - DateTime::kUnixEpochTicks) % DateTime::kTicksPerDay;
    return r < 0 ? r + DateTime::kTicksPerDay : r;
}

// Offset of local time from universal time at an instant, in seconds.
long LocalOffsetSeconds(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // Seconds east of universal time, including any daylight saving in force at that instant.
    return tm.tm_gmtoff;
}

std::int64_t UnixTicks(std::chrono::system_clock::time_point instant) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(instant.time_since_epoch()).count() / 100;
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::int64_t t = kUnixEpochTicks + days * kTicksPerDay;
    // Widening the hour first makes the multiplication by ticks 64-bit; in int it would overflow.
    t += (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
    t += static_cast<std::int64_t>(millisecond) * kTicksPerMillisecond;
    return DateTime(t);
}

DateTime DateTime::UtcFrom(std::chrono::system_clock::time_point instant) {
    return DateTime(kUnixEpochTicks + UnixTicks(instant));
}

DateTime DateTime::LocalFrom(std::chrono::system_clock::time_point instant) {
    // Whole seconds serve only to look up the offset; the fraction survives because UtcFrom takes
    // the full instant.
    std::time_t secs = std::chrono::system_clock::to_time_t(instant);
    return UtcFrom(instant).AddTicks(static_cast<std::int64_t>(LocalOffsetSeconds(secs)) * kTicksPerSecond);
}

DateTime DateTime::Now() { return LocalFrom(std::chrono::system_clock::now()); }
DateTime DateTime::UtcNow() { return UtcFrom(std::chrono::system_clock::now()); }

int DateTime::Year() const { return static_cast<int>(CivilOf(ticks_).y); }
int DateTime::Month() const { return static_cast<int>(CivilOf(ticks_).m); }
int DateTime::Day() const { return static_cast<int>(CivilOf(ticks_).d); }
int DateTime::Hour() const { return static_cast<int>(TicksOfDay(ticks_) / (3600 * kTicksPerSecond)); }
// At 3725 seconds into the day, Hour gives 1, Minute 62 % 60 = 2 and Second 5.
int DateTime::Minute() const { return static_cast<int>(TicksOfDay(ticks_) / (60 * kTicksPerSecond) % 60); }
int DateTime::Second() const { return static_cast<int>(TicksOfDay(ticks_) / kTicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(TicksOfDay(ticks_) / kTicksPerMillisecond % 1000); }

std::string DateTime::ToString(std::string_view pattern) const {
    std::string out;
    // Matching is case-sensitive, "MM" being the month and "mm" the minute. There is no escape, so
    // a piece inside literal words is replaced too.
    auto starts = [&](std::size_t i, std::string_view piece) { return pattern.substr(i, piece.size()) == piece; };
    for (std::size_t i = 0; i < pattern.size();) {
        if (starts(i, "yyyy")) { out += fmt::format("{:04}", Year()); i += 4; }
        else if (starts(i, "fff")) { out += fmt::format("{:03}", Millisecond()); i += 3; }
        else if (starts(i, "MM")) { out += fmt::format("{:02}", Month()); i += 2; }
        else if (starts(i, "dd")) { out += fmt::format("{:02}", Day()); i += 2; }
        else if (starts(i, "HH")) { out += fmt::format("{:02}", Hour()); i += 2; }
        else if (starts(i, "mm")) { out += fmt::format("{:02}", Minute()); i += 2; }
        else if (starts(i, "ss")) { out += fmt::format("{:02}", Second()); i += 2; }
        else { out.push_back(pattern[i]); ++i; }
    }
    return out;
}

// Uses the offset in force in 1970, not today's; conversions to and from stamps share it, so it
// cancels on a round trip.
DateTime TimeUtils::LocalEpoch() { return DateTime::LocalFrom(std::chrono::system_clock::time_point{}); }

std::int64_t TimeUtils::ConvertDateTimeToInt(const DateTime& time) {
    return (time.Ticks() - LocalEpoch().Ticks()) / DateTime::kTicksPerMillisecond;
}

std::string TimeUtils::GetTimeStamp(const DateTime& time, int length) {
    std::string stamp = std::to_string(ConvertDateTimeToInt(time));
    // The negative test must precede the cast, which would turn -1 into a huge size. A minus sign
    // counts as a character.
    if (length < 0 || static_cast<std::size_t>(length) > stamp.size())
        throw std::out_of_range("GetTimeStamp length " + std::to_string(length) + " is longer than the stamp");
    return stamp.substr(0, static_cast<std::size_t>(length));
}

DateTime TimeUtils::ConvertStringToDateTime(const std::string& timeStamp) {
    std::size_t used = 0;
    long long ms = 0;
    try {
        ms = std::stoll(timeStamp, &used);
    } catch (const std::exception&) {
        throw std::invalid_argument("bad time stamp '" + timeStamp + "'");
    }
    // stoll stops at the first non-digit, so "12x" would otherwise pass as 12.
    if (used != timeStamp.size()) throw std::invalid_argument("bad time stamp '" + timeStamp + "'");
    return LocalEpoch().AddTicks(ms * DateTime::kTicksPerMillisecond);
}

DateTime TimeUtils::GetDateTimeFrom1970Ticks(std::int64_t curSeconds) {
    return LocalEpoch().AddTicks(curSeconds * DateTime::kTicksPerSecond);
}

bool TimeUtils::IsTime(std::int64_t time, double interval) {
    DateTime t = GetDateTimeFrom1970Ticks(time);
    // One reading of the clock serves both bounds. An interval of zero or less never matches.
    DateTime now = DateTime::Now();
    return t > now.AddMinutes(-interval) && t < now.AddMinutes(interval);
}

bool TimeUtils::IsTime(const std::string& time) {
    // Of a 13-digit stamp, eight digits leave out the last five, so a text matches for a fixed
    // window of 100 seconds.
    return GetTimeStamp(DateTime::Now(), 8) == time;
}

}  // namespace QFrame

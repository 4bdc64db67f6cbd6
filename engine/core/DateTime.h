#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A calendar date and time as ticks (100-nanosecond intervals since 0001-01-01 00:00:00), the form
// the saved game state keeps. Proleptic Gregorian calendar, no leap seconds.
struct DateTime {
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;
    // Ticks at 1970-01-01 00:00:00.
    static constexpr int64_t UnixEpochTicks = 621355968000000000LL;

    int64_t ticks = 0;

    static DateTime FromTicks(int64_t t) { return DateTime{t}; }
    static DateTime FromUnixMilliseconds(int64_t ms) { return DateTime{UnixEpochTicks + ms * TicksPerMillisecond}; }
    // Throws ArgumentOutOfRangeError for a date that does not exist.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    // The current time of the running world's clock.
    static DateTime UtcNow();
    static DateTime Now();

    int64_t ToUnixMilliseconds() const { return (ticks - UnixEpochTicks) / TicksPerMillisecond; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks / TicksPerMillisecond) % 1000); }
    int DayOfYear() const;

    DateTime AddSeconds(double seconds) const {
        return DateTime{ticks + static_cast<int64_t>(seconds * TicksPerSecond)};
    }
    double SecondsSince(const DateTime& earlier) const {
        return static_cast<double>(ticks - earlier.ticks) / TicksPerSecond;
    }

    // Custom patterns with the usual letters: yyyy yy MM M dd d HH H hh h mm m ss s fff ff f tt,
    // anything else copied; text in single quotes is literal. The empty pattern gives the general
    // form of our one English culture, "M/d/yyyy h:mm:ss tt".
    std::string ToString(std::string_view pattern = {}) const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

}  // namespace engine

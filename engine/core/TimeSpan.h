#pragma once

#include <cstdint>
#include <string>

#include "engine/core/DateTime.h"

namespace engine {

// A length of time in ticks (100 ns), as repeat intervals are given.
struct TimeSpan {
    int64_t ticks = 0;

    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan{t}; }
    static constexpr TimeSpan FromSeconds(double s) {
        return TimeSpan{static_cast<int64_t>(s * DateTime::TicksPerSecond)};
    }
    static constexpr TimeSpan FromMinutes(double m) {
        return TimeSpan{static_cast<int64_t>(m * DateTime::TicksPerMinute)};
    }
    static constexpr TimeSpan FromHours(double h) { return TimeSpan{static_cast<int64_t>(h * DateTime::TicksPerHour)}; }
    static constexpr TimeSpan FromDays(double d) { return TimeSpan{static_cast<int64_t>(d * DateTime::TicksPerDay)}; }

    double TotalSeconds() const { return static_cast<double>(ticks) / DateTime::TicksPerSecond; }

    // The short general form of our one English culture: [-][d:]h:mm:ss[.FFFFFFF], the days only
    // when there are any, the fraction only when it is not zero (trailing zeros dropped).
    std::string ToString() const;

    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
    friend auto operator<=>(const TimeSpan&, const TimeSpan&) = default;
};

}  // namespace engine

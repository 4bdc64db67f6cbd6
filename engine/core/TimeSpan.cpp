/*
 * Writes a span as sign, days, hours, minutes, seconds and fraction, leaving out the days and the
 * fraction when they are zero.
 */
#include "engine/core/TimeSpan.h"

#include <fmt/format.h>

namespace engine {

std::string TimeSpan::ToString() const {
    // Work on the magnitude as unsigned: the most negative span has no positive twin.
    const bool negative = ticks < 0;
    const uint64_t t = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    const uint64_t days = t / DateTime::TicksPerDay;
    const uint64_t hours = t / DateTime::TicksPerHour % 24;
    const uint64_t minutes = t / DateTime::TicksPerMinute % 60;
    const uint64_t seconds = t / DateTime::TicksPerSecond % 60;
    const uint64_t fraction = t % DateTime::TicksPerSecond;
    std::string out = negative ? "-" : "";
    if (days != 0) out += fmt::format("{}:", days);
    out += fmt::format("{}:{:02}:{:02}", hours, minutes, seconds);
    if (fraction != 0) {
        // Padding to seven digits keeps the leading zeros: a fraction of 500000 becomes 0500000,
        // then .05 once trimmed. The trimming stops because a nonzero fraction has a nonzero
        // digit.
        std::string digits = fmt::format("{:07}", fraction);
        while (digits.back() == '0') digits.pop_back();
        out += "." + digits;
    }
    return out;
}

}  // namespace engine

/*
 * Converts between tick counts and calendar fields, and formats them as text. A DateTime stores
 * only ticks, so the date getters and ToString() divide by TicksPerDay and pass the day number to
 * CivilFromDays(), while FromParts() goes the other way through DaysFromCivil(). The two helpers
 * must stay exact inverses, sharing the same day offsets. UtcNow() and Now() need a current world,
 * whose clock they read.
 */
#include "engine/core/DateTime.h"

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Days since 0001-01-01 for a proleptic Gregorian date, and back (Howard Hinnant's algorithms
// shifted from 1970 to year 1).
constexpr int64_t DaysFromUnixEpochTo0001 = 719162;

// Counts years from March so that a leap day falls at the end of its year, and groups them into
// 400-year eras of 146097 days. For 0001-01-01 the year becomes 0 and doy 306, giving 306 - 719468
// + 719162 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + DaysFromUnixEpochTo0001;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    int64_t z = days - DaysFromUnixEpochTo0001 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the era's last day, doe 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the final correction it would reach 400, a year
    // outside the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 is January and 11 February; those two belong to the
    // next calendar year, which the year line adds back.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // The month test must come before DaysInMonth(), which uses the month as an array index;
    // short-circuiting stops a bad month there. 2023-02-29 fails because that month has 28 days.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeError(
            fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} is not a valid date and time", year, month, day,
                        hour, minute, second, millisecond));
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime{days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute + second * TicksPerSecond +
                    millisecond * TicksPerMillisecond};
}

DateTime DateTime::UtcNow() { return DateTime{World::Current().GetClock().UtcTicks()}; }

// The result carries no zone mark, so comparing it with a UtcNow() value includes the local
// offset.
DateTime DateTime::Now() {
    const Clock& c = World::Current().GetClock();
    return DateTime{c.UtcTicks() + c.LocalOffsetTicks()};
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(ticks / TicksPerDay, y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(ticks / TicksPerDay, y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(ticks / TicksPerDay, y, m, d);
    return d;
}
int DateTime::DayOfYear() const {
    const int y = Year();
    // Days since January 1 of the same year, plus one so that January 1 is day 1.
    return static_cast<int>(ticks / TicksPerDay - DaysFromCivil(y, 1, 1)) + 1;
}

std::string DateTime::ToString(std::string_view pattern) const {
    if (pattern.empty()) pattern = "M/d/yyyy h:mm:ss tt";
    int y, mo, d;
    CivilFromDays(ticks / TicksPerDay, y, mo, d);
    const int h = Hour();
    std::string out;
    std::size_t i = 0;
    // Length of the run of the same letter starting at i; the run length selects the field's
    // width.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        const std::size_t n = run(c);
        switch (c) {
            // One or two letters give the last two digits, 2026 as "26"; longer runs pad the full
            // year, so "yyyy" prints year 33 as "0033".
            case 'y': out += n <= 2 ? fmt::format("{:02}", y % 100) : fmt::format("{:0{}}", y, n); break;
            case 'M': out += fmt::format("{:0{}}", mo, n >= 2 ? 2 : 1); break;
            case 'd': out += fmt::format("{:0{}}", d, n >= 2 ? 2 : 1); break;
            case 'H': out += fmt::format("{:0{}}", h, n >= 2 ? 2 : 1); break;
            // Hours 0 and 12 both print as 12, and 13 as 1.
            case 'h': out += fmt::format("{:0{}}", h % 12 == 0 ? 12 : h % 12, n >= 2 ? 2 : 1); break;
            case 'm': out += fmt::format("{:0{}}", Minute(), n >= 2 ? 2 : 1); break;
            case 's': out += fmt::format("{:0{}}", Second(), n >= 2 ? 2 : 1); break;
            case 'f': {
                const int64_t fraction = ticks % TicksPerSecond;  // seven digits
                std::string digits = fmt::format("{:07}", fraction);
                // Cuts digits off without rounding: 2,590,000 ticks are "2590000", so "ff" gives
                // "25".
                out += digits.substr(0, n > 7 ? 7 : n);
                break;
            }
            case 't': out += n >= 2 ? (h < 12 ? "AM" : "PM") : (h < 12 ? "A" : "P"); break;
            default: out.append(n, c); break;
        }
        i += n;
    }
    return out;
}

}  // namespace engine

/*
 * Supplies time from the operating system or from a manually advanced counter. SystemClock
 * measures elapsed time with the steady clock, so changes to the wall clock do not disturb it, and
 * reads UTC separately.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/DateTime.h"

namespace engine {

namespace {
int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SystemClock::SystemClock() : _start(SteadyNanos()) {}

double SystemClock::MonotonicSeconds() const { return static_cast<double>(SteadyNanos() - _start) * 1e-9; }

int64_t SystemClock::UtcTicks() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
    return DateTime::UnixEpochTicks + ns / 100;
}

int64_t SystemClock::LocalOffsetTicks() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC: two hours ahead gives 7200 s, or 72,000,000,000 ticks.
    return static_cast<int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
}

int64_t ManualClock::UtcTicks() const {
    return _utcBaseTicks + std::llround(_seconds * static_cast<double>(DateTime::TicksPerSecond));
}

// Solves for the base that makes UtcTicks() return the given ticks now; both sides round _seconds
// identically, so the terms cancel exactly.
void ManualClock::SetUtcTicks(int64_t ticks) {
    _utcBaseTicks = ticks - std::llround(_seconds * static_cast<double>(DateTime::TicksPerSecond));
}

}  // namespace engine

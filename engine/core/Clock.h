#pragma once

#include <cstdint>

namespace engine {

// Where the engine reads time. The frame loop only ever asks the clock, so tests and replays swap
// in a manual clock and get the same frames every run.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start, never going backwards.
    virtual double MonotonicSeconds() const = 0;
    // The current UTC time in ticks: 100-nanosecond intervals since 0001-01-01 00:00:00.
    virtual int64_t UtcTicks() const = 0;
    // Local time minus UTC, in ticks.
    virtual int64_t LocalOffsetTicks() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    double MonotonicSeconds() const override;
    int64_t UtcTicks() const override;
    int64_t LocalOffsetTicks() const override;

private:
    int64_t _start;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    // 2026-01-01 00:00:00 UTC: far enough from tick 0 that "not set" time stamps stay distinct.
    static constexpr int64_t DefaultUtcTicks = 639028224000000000LL;

    double MonotonicSeconds() const override { return _seconds; }
    int64_t UtcTicks() const override;
    int64_t LocalOffsetTicks() const override { return _localOffsetTicks; }

    // Moves both the monotonic clock and the wall clocks.
    void Advance(double seconds) { _seconds += seconds; }
    void SetUtcTicks(int64_t ticks);
    void SetLocalOffsetTicks(int64_t ticks) { _localOffsetTicks = ticks; }

private:
    // The wall clock is derived from the total advanced time rather than summed step by step, so
    // sixty frames of 1/60 s make exactly one second of UTC time too.
    double _seconds = 0;
    int64_t _utcBaseTicks = DefaultUtcTicks;
    int64_t _localOffsetTicks = 0;
};

}  // namespace engine

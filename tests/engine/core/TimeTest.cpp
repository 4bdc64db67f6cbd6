/*
 * Checks scaled, unscaled and fixed-step time as a test world advances by chosen amounts, then the
 * wall clock and the calendar arithmetic and formatting of DateTime. Time is read through static
 * calls, so each test that steps builds its own TestWorld first.
 */
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/core/DateTime.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {
class FixedCounter : public Component {
public:
    int fixed = 0;
    // Starts at -1, which no frame can report, so a hook that never ran is noticed.
    float lastFrameDelta = -1;
    float deltaInFixed = -1;
    void OnFixedStep() override {
        ++fixed;
        // Inside a fixed step DeltaTime reads the fixed step length, not that of the frame.
        deltaInFixed = Time::DeltaTime();
    }
    void OnFrame() override { lastFrameDelta = Time::DeltaTime(); }
};
}  // namespace

TEST(TimeTest, ScaledAndUnscaledTimeUnderTimeScale) {
    TestWorld w;
    w.Step(0.1);  // first frame reads no elapsed time
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::FrameCount(), 1);

    Time::SetTimeScale(0.5f);
    w.Step(0.1);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // Only the second frame counts here, 0.1 s at half speed = 0.05. The unscaled total below
    // includes the first frame as well: 0.1 + 0.1 = 0.2.
    EXPECT_NEAR(Time::GameTime(), 0.05, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2, 1e-9);

    Time::SetTimeScale(0);
    // At scale 0 game time stands still while unscaled time goes on, 0.2 + 1.0 = 1.2.
    w.StepSeconds(1.0);
    EXPECT_NEAR(Time::GameTime(), 0.05, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 1.2, 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.2, 1e-9);

    // A long hitch is clamped in scaled time only.
    Time::SetTimeScale(1);
    w.Step(2.0);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 2.0f);

    EXPECT_THROW(Time::SetTimeScale(-1), ArgumentOutOfRangeError);
    // NaN needs its own case, because a plain "less than zero" comparison is false for it.
    EXPECT_THROW(Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN()), ArgumentOutOfRangeError);
    EXPECT_THROW(Time::SetFixedDeltaTime(0), ArgumentOutOfRangeError);
}

TEST(TimeTest, FixedStepsCatchUpWithScaledTime) {
    TestWorld w;
    auto& c = w.Create().AddComponent<FixedCounter>();
    // Spends the first frame, which reads no elapsed time, so the 60 frames below add up to one
    // full second.
    w.Step();
    // Frames of 1/60 s with 0.02 s fixed steps: 50 steps per 60 frames.
    w.StepFrames(60);
    // 1 s / 0.02 s = 50, but rounding in the sum of the frames may leave the last step not yet
    // due.
    EXPECT_GE(c.fixed, 49);
    EXPECT_LE(c.fixed, 50);
    EXPECT_FLOAT_EQ(c.deltaInFixed, 0.02f);
    EXPECT_NEAR(c.lastFrameDelta, 1.0 / 60.0, 1e-6);

    // Time stopped: no fixed steps.
    Time::SetTimeScale(0);
    const int before = c.fixed;
    w.StepFrames(30);
    EXPECT_EQ(c.fixed, before);
}

TEST(TimeTest, WallClocksComeFromTheInjectedClock) {
    TestWorld w;
    w.GetClock().SetUtcTicks(DateTime::FromParts(2026, 12, 23, 4, 5, 6).ticks);
    // Local time is UTC plus this offset, so hour 4 reads as 6.
    w.GetClock().SetLocalOffsetTicks(2 * DateTime::TicksPerHour);
    EXPECT_EQ(DateTime::UtcNow().ToString("yyyy-MM-dd HH:mm:ss"), "2026-12-23 04:05:06");
    EXPECT_EQ(DateTime::Now().Hour(), 6);
    // Stepping the world also moves the wall clock: 06 s + 1.5 s = 07.500.
    w.Step(1.5);
    EXPECT_EQ(DateTime::UtcNow().ToString("HH:mm:ss.fff"), "04:05:07.500");
}

TEST(DateTimeTest, CalendarAndFormats) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* pattern;
        const char* expected;
    };
    // The rows include the first representable year, a leap day, midnight shown as 12 AM, and
    // quoted text that is copied as it stands.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, "yyyy-MM-dd", "0001-01-01"},
        {2024, 2, 29, 13, 7, 9, "", "2/29/2024 1:07:09 PM"},
        {2000, 12, 31, 0, 0, 0, "", "12/31/2000 12:00:00 AM"},
        {1970, 1, 1, 23, 59, 59, "dd.MM.yy H:m:s 'at' tt", "01.01.70 23:59:59 at PM"},
    };
    for (const auto& c : cases) {
        const DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.ToString(c.pattern), c.expected);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
    }
    // Ticks count from the first day of year 1.
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).ticks, 0);
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).ticks, DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1'000).ToUnixMilliseconds(), 1'000);
    // 2023 is no leap year, so February 29 is rejected and not rolled over to March.
    EXPECT_THROW(DateTime::FromParts(2023, 2, 29), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::FromParts(2023, 13, 1), ArgumentOutOfRangeError);
}

#include "engine/platform/FrameLimiter.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FrameLimiterTest, WaitsOutTheRestOfEachFramePeriodWithoutDrifting) {
    FrameLimiter limiter;
    EXPECT_EQ(limiter.Wait(1.0), 0.0) << "no target: no waiting";
    limiter.SetTarget(50);  // 20 ms frames
    EXPECT_EQ(limiter.Wait(0.000), 0.0);
    // Frames of 5 ms wait 15 ms; a slow frame of 30 ms waits nothing, and the next catches up
    // to the schedule instead of starting a new one.
    EXPECT_NEAR(limiter.Wait(0.005), 0.015, 1e-9);
    EXPECT_NEAR(limiter.Wait(0.045), 0.000, 1e-9);
    EXPECT_NEAR(limiter.Wait(0.050), 0.010, 1e-9);
    // Far behind (a hitch of a second): start over rather than racing.
    EXPECT_EQ(limiter.Wait(1.5), 0.0);
    EXPECT_NEAR(limiter.Wait(1.505), 0.015, 1e-9);
    limiter.SetTarget(0);
    EXPECT_EQ(limiter.Wait(2.0), 0.0);
}

}  // namespace
}  // namespace engine

/*
 * Checks the scalar math helpers: wrapping, angles, interpolation, rounding, integer powers,
 * comparison and smooth damping. The simpler helpers are compared with tables or single values,
 * with emphasis on negatives, range ends, empty ranges and values that do not fit an int. The
 * smooth-damp tests work differently: the caller owns the velocity, which each call reads and
 * updates, so loops must pass the same variable back in with the latest position. They compare the
 * result with hand-computed steps and the exact spring solution, then check limits such as no
 * overshoot and a maximum speed.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// One input with both expected results: Repeat has period length, while PingPong rises and falls
// over twice the length.
struct WrapCase {
    float t;
    float length;
    float repeat;
    float pingPong;
};

// Negative inputs tell flooring from truncation. For t = -4 and length 3, Repeat adds two lengths
// and gives 2. PingPong first wraps to the period 6, also giving 2, which is still on the rising
// half. For -6.5 the wrapped value is 5.5, on the falling half, so the result is 6 - 5.5 = 0.5.
TEST(MathWrap, RepeatAndPingPongHandleNegativesAndMultiples) {
    const WrapCase cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},  {1.0f, 3.0f, 1.0f, 1.0f},  {3.0f, 3.0f, 0.0f, 3.0f},     {4.0f, 3.0f, 1.0f, 2.0f},
        {6.0f, 3.0f, 0.0f, 0.0f},  {7.5f, 3.0f, 1.5f, 1.5f},  {-1.0f, 3.0f, 2.0f, 1.0f},    {-3.0f, 3.0f, 0.0f, 3.0f},
        {-4.0f, 3.0f, 2.0f, 2.0f}, {-6.5f, 3.0f, 2.5f, 0.5f}, {-0.25f, 1.0f, 0.75f, 0.25f},
    };
    for (const WrapCase& c : cases) {
        EXPECT_NEAR(Math::Repeat(c.t, c.length), c.repeat, 1e-6f) << "Repeat(" << c.t << ", " << c.length << ")";
        EXPECT_NEAR(Math::PingPong(c.t, c.length), c.pingPong, 1e-6f) << "PingPong(" << c.t << ", " << c.length << ")";
    }
}

TEST(MathWrap, RepeatNeverReturnsTheLengthItself) {
    // -1e-8 + 360 rounds to exactly 360 in float; the result must still lie in [0, 360).
    for (float t : {-1e-8f, -1e-6f, -360.00001f, 719.99999f}) {
        const float r = Math::Repeat(t, 360.0f);
        EXPECT_GE(r, 0.0f) << t;
        EXPECT_LT(r, 360.0f) << t;
    }
    // A zero length has no range to wrap into; the result is 0, not the NaN that dividing by the
    // length would bring.
    EXPECT_EQ(Math::Repeat(5.0f, 0.0f), 0.0f);
}

TEST(MathAngles, DeltaLerpAndMoveTowardsTakeTheShortWayRound) {
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(0.0f, 180.0f), 180.0f);
    // Half a turn is equally short both ways. The result range is open at -180 and closed at 180,
    // so both directions report +180.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(0.0f, -180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(720.0f, -30.0f), -30.0f);

    // The result is start plus a share of the signed difference, 350 + 0.5 * 20, and is not
    // wrapped back below 360.
    EXPECT_FLOAT_EQ(Math::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Math::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped

    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The remaining turn of 20 is less than the allowed 50, so the target comes back as it was
    // passed in, 10 and not 370.
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathInterpolation, LerpsClampAndInverseLerpOfEmptyRangeIsZero) {
    EXPECT_FLOAT_EQ(Math::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Math::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // A descending range works with the same formula: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Math::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    // Both ends are equal, so the usual formula would be 0 / 0; the defined answer is 0.
    EXPECT_EQ(Math::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
}

TEST(MathInterpolation, SmoothStepIsHermiteOnClampedT) {
    EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f);  // 3/16 - 2/64
    // The curve is symmetric about the middle, so this is 1 - 0.15625.
    EXPECT_FLOAT_EQ(Math::SmoothStep(0.0f, 1.0f, 0.75f), 0.84375f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(2.0f, 4.0f, 7.0f), 4.0f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(2.0f, 4.0f, -7.0f), 2.0f);
}

TEST(MathRounding, RoundGoesHalfToEvenAndIntConversionsSaturate) {
    // Ties go to the even neighbour, so 0.5 and 2.5 round down while 1.5 and 3.5 round up. The
    // values next to 2.5 show that the rule covers exact ties only. -0.5 may give negative zero,
    // which compares equal to 0.
    const std::pair<float, float> cases[] = {{0.5f, 0.0f},    {1.5f, 2.0f},   {2.5f, 2.0f},   {3.5f, 4.0f},
                                             {-0.5f, 0.0f},   {-1.5f, -2.0f}, {-2.5f, -2.0f}, {2.4999f, 2.0f},
                                             {2.5001f, 3.0f}, {-2.6f, -3.0f}};
    for (const auto& [v, expected] : cases) {
        EXPECT_EQ(Math::Round(v), expected) << v;
        EXPECT_EQ(Math::RoundToInt(v), static_cast<int>(expected)) << v;
    }
    EXPECT_EQ(Math::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Math::CeilToInt(-0.5f), 0);
    // Converting a float outside the int range with a plain cast is undefined in C++, so the
    // helpers must clamp first. NaN has no nearest int and maps to 0.
    EXPECT_EQ(Math::FloorToInt(1e20f), INT_MAX);
    EXPECT_EQ(Math::CeilToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Math::RoundToInt(std::nanf("")), 0);
}

TEST(MathIntegers, PowersOfTwo) {
    // Inputs below 1 give 1, and a power of two returns itself. Above 1 << 30 the next power would
    // not fit a signed int, so the result is 0.
    const std::pair<int, int> next[] = {
        {-5, 1},           {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {(1 << 30) - 1, 1 << 30},
        {(1 << 30) + 1, 0}};
    for (const auto& [v, expected] : next) EXPECT_EQ(Math::NextPowerOfTwo(v), expected) << v;
    EXPECT_TRUE(Math::IsPowerOfTwo(1));
    EXPECT_TRUE(Math::IsPowerOfTwo(1024));
    EXPECT_FALSE(Math::IsPowerOfTwo(0));
    EXPECT_FALSE(Math::IsPowerOfTwo(-8));
    EXPECT_FALSE(Math::IsPowerOfTwo(12));
}

TEST(MathCompare, ApproximatelyIsRelativeWithAFloorNearZero) {
    EXPECT_TRUE(Math::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Math::Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(Math::Approximately(0.0f, 1e-5f));
    // The tolerance grows with the operands: a gap of about 1e-4 is accepted at 1000, although
    // 1e-5 is rejected next to 0.
    EXPECT_TRUE(Math::Approximately(1000.0f, 1000.0001f));
    EXPECT_FALSE(Math::Approximately(1000.0f, 1000.01f));
    // Zero of either sign counts as positive, so Sign has no zero result that callers need to
    // handle.
    EXPECT_EQ(Math::Sign(0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-3.0f), -1.0f);
}

// --- Smooth-damp ---------------------------------------------------------------------------

constexpr float Unlimited = Math::Infinity;

TEST(MathSmoothDamp, FirstStepMatchesHandComputedValues) {
    // current 0, target 10, smooth time 1, step 0.02: omega 2, x 0.04,
    // k = 1 / (1 + 0.04 + 0.48 * 0.0016 + 0.235 * 0.000064) = 0.9608150;
    // temp = (0 + 2 * -10) * 0.02 = -0.4; velocity = 0.8 k; output = 10 - 10.4 k.
    float velocity = 0.0f;
    // The velocity argument is both input and output, so the two checks below cover one call.
    const float out = Math::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, Unlimited, 0.02f);
    EXPECT_NEAR(out, 0.00752357f, 2e-6f);
    EXPECT_NEAR(velocity, 0.76865203f, 2e-6f);
}

TEST(MathSmoothDamp, FollowsTheCriticallyDampedSpring) {
    // x(t) = T (1 - (1 + w t) e^(-w t)), v(t) = T w^2 t e^(-w t) with w = 2 / smoothTime.
    float current = 0.0f;
    float velocity = 0.0f;
    // Fifty steps of 0.02 add up to t = 1, so w t = 2. The spring is then at about 5.94 with a
    // speed of about 5.41.
    for (int i = 0; i < 50; ++i) current = Math::SmoothDamp(current, 10.0f, velocity, 1.0f, Unlimited, 0.02f);
    EXPECT_NEAR(current, 10.0f * (1.0f - 3.0f * std::exp(-2.0f)), 0.01f);
    EXPECT_NEAR(velocity, 40.0f * std::exp(-2.0f), 0.01f);
}

TEST(MathSmoothDamp, ConvergesWithoutOvershootForAnyStep) {
    for (float dt : {0.001f, 1.0f / 60.0f, 0.1f, 0.5f, 3.0f}) {
        for (float target : {10.0f, -10.0f}) {
            float current = 0.0f;
            float velocity = 0.0f;
            float previous = current;
            // Stops once the target is reached exactly; the cap keeps the loop finite if the value
            // settles a rounding step short. Comparing magnitudes lets the same checks serve both
            // target signs, since the motion starts at 0.
            for (int i = 0; i < 100000 && current != target; ++i) {
                current = Math::SmoothDamp(current, target, velocity, 0.3f, Unlimited, dt);
                ASSERT_LE(std::fabs(current), std::fabs(target)) << "overshot, dt " << dt;
                ASSERT_GE(std::fabs(current), std::fabs(previous)) << "moved back, dt " << dt;
                previous = current;
            }
            EXPECT_NEAR(current, target, 1e-4f) << "dt " << dt;
        }
    }
}

TEST(MathSmoothDamp, OvershootSnapsToTargetAndZeroesVelocity) {
    float velocity = 100.0f;  // far too fast: this step would carry past the target
    const float out = Math::SmoothDamp(9.9f, 10.0f, velocity, 0.3f, Unlimited, 0.02f);
    EXPECT_EQ(out, 10.0f);
    EXPECT_EQ(velocity, 0.0f);

    // Repeats the case downwards, because the overshoot test has to depend on the side the value
    // comes from.
    velocity = -100.0f;
    EXPECT_EQ(Math::SmoothDamp(-9.9f, -10.0f, velocity, 0.3f, Unlimited, 0.02f), -10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

// A smooth time of 0 would mean dividing by zero when forming omega. Values below 0.0001 must
// behave exactly like 0.0001, and the step is a tenth of that so the result still lies strictly
// between start and target.
TEST(MathSmoothDamp, NonPositiveSmoothTimeActsAsTheMinimum) {
    float vMin = 0.0f, vZero = 0.0f, vNegative = 0.0f;
    const float outMin = Math::SmoothDamp(0.0f, 10.0f, vMin, 0.0001f, Unlimited, 0.00001f);
    const float outZero = Math::SmoothDamp(0.0f, 10.0f, vZero, 0.0f, Unlimited, 0.00001f);
    const float outNegative = Math::SmoothDamp(0.0f, 10.0f, vNegative, -1.0f, Unlimited, 0.00001f);
    ASSERT_TRUE(std::isfinite(outZero));
    ASSERT_TRUE(std::isfinite(vZero));
    EXPECT_EQ(outZero, outMin);
    EXPECT_EQ(vZero, vMin);
    EXPECT_EQ(outNegative, outMin);
    EXPECT_GT(outZero, 0.0f);
    EXPECT_LT(outZero, 10.0f);
}

TEST(MathSmoothDamp, MaxSpeedLimitsEveryStep) {
    float current = 0.0f;
    float velocity = 0.0f;
    const float dt = 0.02f;
    for (int i = 0; i < 500; ++i) {
        const float next = Math::SmoothDamp(current, 100.0f, velocity, 1.0f, 2.0f, dt);
        // Rounding errors in the positions are divided by dt, which enlarges them fiftyfold, hence
        // the small allowance on the limit.
        ASSERT_LE((next - current) / dt, 2.0f + 1e-4f) << "step " << i;
        current = next;
    }
    // 500 steps of 0.02 last 10 seconds, so the speed limit of 2 allows at most about 20 units.
    EXPECT_GT(current, 15.0f);  // it does travel, close to the limit, once up to speed
}

TEST(MathSmoothDamp, ZeroStepLeavesTheValueAlone) {
    float velocity = 3.0f;
    // With no elapsed time, a velocity computed as distance over time would be 0 / 0, so the step
    // must leave both value and velocity as they were.
    EXPECT_EQ(Math::SmoothDamp(2.0f, 10.0f, velocity, 0.5f, Unlimited, 0.0f), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(MathSmoothDamp, AngleVersionTurnsTheShortWay) {
    float velocity = 0.0f;
    float angle = 350.0f;
    for (int i = 0; i < 200; ++i) angle = Math::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Unlimited, 0.02f);
    // Approached 370 (== 10) through 360, never down through 180.
    EXPECT_NEAR(angle, 370.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the easing functions in two ways: sweeps over the whole Ease range look for properties
 * shared by the ordinary curves, and tables hold single values worked out from the formulas. The
 * sweeps cast consecutive integers to Ease, so a new entry between the two ends is picked up
 * without touching the tests. The last test ties each entry to its name and fixes some numeric
 * positions, since those are stored in files.
 */
#include "engine/math/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

// The two ends of the sweeps, both included. An entry placed outside them would not be tested.
constexpr int FirstEase = static_cast<int>(Ease::Unset);
constexpr int LastEase = static_cast<int>(Ease::InternalCustom);

// These two are left out of the curve checks. InternalZero, for one, is 1 even at t = 0 and so
// cannot start at zero.
bool IsInternal(Ease e) { return e == Ease::InternalZero || e == Ease::InternalCustom; }

TEST(EaseEnds, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = FirstEase; i <= LastEase; ++i) {
        const Ease e = static_cast<Ease>(i);
        if (IsInternal(e)) continue;
        EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-6f) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-6f) << EaseName(e);
    }
}

TEST(EaseEnds, CurvesAreContinuousAndFiniteAcrossTheRange) {
    // A wrong piece of a piecewise formula shows up as a jump (InOut halves, bounce arcs). The
    // bound allows the steepest honest slopes: InCirc's square root at t = 1, elastic wobbles.
    for (int i = FirstEase; i <= LastEase; ++i) {
        const Ease e = static_cast<Ease>(i);
        if (IsInternal(e)) continue;
        float previous = EvaluateEase(e, 0.0f);
        // Steps of 0.0005. InCirc's last one is the steepest named above: sqrt(1 - 0.9995^2) is
        // about 0.032, which stays under the bound of 0.04.
        for (int step = 1; step <= 2000; ++step) {
            const float v = EvaluateEase(e, step / 2000.0f);
            ASSERT_TRUE(std::isfinite(v)) << EaseName(e);
            // Fatal, so that a broken curve is reported once and not for up to 2000 steps.
            ASSERT_LT(std::fabs(v - previous), 0.04f) << EaseName(e) << " jumps at t = " << step / 2000.0f;
            previous = v;
        }
    }
}

TEST(EaseValues, KnownPoints) {
    // Bounce gets one point in each of several arcs, because each arc has its own offset. For the
    // second, 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.015625 + 0.75 = 0.765625.
    struct Case {
        Ease ease;
        float t;
        float value;
    };
    const Case cases[] = {
        {Ease::OutBounce, 0.2f, 0.3025f},    // 7.5625 t^2
        {Ease::OutBounce, 0.5f, 0.765625f},  // second arc
        {Ease::OutBounce, 0.9f, 0.988125f},  // third arc
        {Ease::InBounce, 0.5f, 0.234375f},   // 1 - OutBounce(0.5)
        {Ease::InBack, 0.5f, -0.0876975f},   // 0.25 * (2.70158 * 0.5 - 1.70158)
        {Ease::InBack, 0.25f, -0.0641366f}, {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuart, 0.5f, 0.0625f},     {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InOutQuint, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutCirc, 0.5f, 0.8660254f},  {Ease::Linear, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.value, 1e-5f) << EaseName(c.ease) << " " << c.t;
}

TEST(EaseValues, OvershootAndElasticParameters) {
    // Zero overshoot makes Back a plain cubic.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // OutElastic swings past the end value before settling; a bigger amplitude swings further.
    float peakDefault = 0.0f, peakLarge = 0.0f;
    // Finds the peaks by sampling, since only their order matters and not their exact height. Both
    // curves use the same period, so the amplitude is the only difference.
    for (int i = 0; i <= 1000; ++i) {
        peakDefault = std::fmax(peakDefault, EvaluateEase(Ease::OutElastic, i / 1000.0f, 1.0f, 0.3f));
        peakLarge = std::fmax(peakLarge, EvaluateEase(Ease::OutElastic, i / 1000.0f, 2.0f, 0.3f));
    }
    EXPECT_GT(peakDefault, 1.0f);
    // Compares the two peaks with each other, so the test does not depend on the exact shape of
    // the wobble.
    EXPECT_GT(peakLarge, peakDefault);
    // Period 0 means the 0.3 default.
    EXPECT_EQ(EvaluateEase(Ease::OutElastic, 0.37f, 1.0f, 0.0f), EvaluateEase(Ease::OutElastic, 0.37f, 1.0f, 0.3f));
}

TEST(EaseValues, OutOfRangeTAndSpecialEases) {
    // Without the clamp this would take the root of 1 - 4 = -3.
    EXPECT_EQ(EvaluateEase(Ease::InCirc, 2.0f), 1.0f);  // clamped, no NaN from sqrt(1 - t^2)
    EXPECT_EQ(EvaluateEase(Ease::OutQuad, -1.0f), 0.0f);
    // InternalZero is at the end value from the very start, whatever t is.
    EXPECT_EQ(EvaluateEase(Ease::InternalZero, 0.0f), 1.0f);
    EXPECT_EQ(EvaluateEase(Ease::InternalZero, 0.5f), 1.0f);
    // Unset behaves like OutQuad here, so both give 0.75 at the midpoint.
    EXPECT_EQ(EvaluateEase(Ease::Unset, 0.5f), EvaluateEase(Ease::OutQuad, 0.5f));
}

TEST(EaseNames, RoundTripAndKeepTheirOrder) {
    for (int i = FirstEase; i <= LastEase; ++i) {
        const Ease e = static_cast<Ease>(i);
        const std::string_view name = EaseName(e);
        // Fatal, because looking up an empty name below would only add a second, less clear
        // failure.
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(EaseFromName(name), e) << name;
    }
    // Stored values in files depend on these positions.
    EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
    // Inserting or reordering entries before any of these shifts the numbers, and files already
    // written would then load a different ease.
    EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
    EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
    EXPECT_EQ(static_cast<int>(Ease::InternalCustom), 37);
    EXPECT_EQ(EaseName(Ease::InOutSine), "InOutSine");
    // Names have to match exactly: other case, empty text and a trailing space all give no result.
    EXPECT_FALSE(EaseFromName("outquad").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
    EXPECT_FALSE(EaseFromName("OutQuad ").has_value());
    // 99 lies beyond the last position, 37. A value outside the enum has to give an empty name and
    // not read past the known ones.
    EXPECT_TRUE(EaseName(static_cast<Ease>(99)).empty());
}

}  // namespace
}  // namespace engine

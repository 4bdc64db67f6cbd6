/*
 * Pins the evaluation and key handling of AnimationCurve. Evaluation is checked against values
 * worked out by hand from the cubic Hermite form, where a segment uses its two key values and the
 * tangents facing into it, and outside the keys the end values hold. The key tests cover the rule
 * that evaluation leans on: keys stay sorted by time with no two at the same time, and a call that
 * would break this is refused and leaves the curve as it was.
 */
#include "engine/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Errors.h"

namespace engine {
namespace {

TEST(AnimationCurveEvaluate, HoldsTheFirstAndLastKeysOutsideTheRange) {
    // The arguments are start time, start value, end time and end value, so the keys sit at (1, 2)
    // and (3, 6).
    const AnimationCurve curve = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-100.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.5f), 6.0f);
    // Infinity has to take the path of a time past the last key. Interpolating with it would not
    // give a usable number.
    EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), 6.0f);
}

TEST(AnimationCurveEvaluate, LinearCurveIsAStraightLine) {
    const AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 10.0f);
    // The slope is (10 - 0) / (2 - 0) = 5, so the value at t is 5t. The odd sample 1.37 keeps the
    // check away from convenient fractions.
    for (float t : {0.1f, 0.5f, 1.0f, 1.37f, 1.9f}) EXPECT_NEAR(curve.Evaluate(t), 5.0f * t, 1e-5f) << t;
}

TEST(AnimationCurveEvaluate, EaseInOutHasFlatEnds) {
    const AnimationCurve curve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);  // -2 s^3 + 3 s^2
    // The cubic gives about 3e-6 here, while a straight line would give 0.001, a hundred times the
    // tolerance.
    EXPECT_NEAR(curve.Evaluate(0.001f), 0.0f, 1e-5f);  // slope 0 at the start
    const AnimationCurve flat = AnimationCurve::Constant(0.0f, 4.0f, 7.0f);
    for (float t : {-1.0f, 0.0f, 1.5f, 4.0f, 9.0f}) EXPECT_FLOAT_EQ(flat.Evaluate(t), 7.0f);
}

TEST(AnimationCurveEvaluate, UsesOutTangentOfTheEarlierKeyAndInTangentOfTheLater) {
    // value(s) = h10 * 2 + h01 * 1 on a unit segment: at s = 0.5 that is 0.125 * 2 + 0.5.
    AnimationCurve curve({Keyframe(0.0f, 0.0f, 99.0f, 2.0f), Keyframe(1.0f, 1.0f, 0.0f, -99.0f)});
    // The tangents of 99 and -99 face away from the segment. If either were used, the result would
    // be far from 0.75.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.75f);
    // Tangents are slopes per second: the same shape stretched to 2 s keeps them meaningful.
    AnimationCurve stretched({Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(2.0f, 2.0f, 1.0f, 0.0f)});
    // Slopes have to be multiplied by the segment length of 2. At s = 0.25 that gives 0.3125 +
    // 0.28125 - 0.09375 = 0.5, while unscaled slopes would give 0.40625.
    EXPECT_FLOAT_EQ(stretched.Evaluate(0.5f), 0.5f);
}

TEST(AnimationCurveEvaluate, InfiniteTangentHoldsUntilTheNextKey) {
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite tangent facing into a segment makes it a step: the earlier value 1 holds up to t
    // = 1, where 5 takes over at once.
    AnimationCurve steps({Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(1.0f, 5.0f, inf, 0.0f), Keyframe(2.0f, 3.0f)});
    EXPECT_EQ(steps.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(steps.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(steps.Evaluate(1.5f), 4.0f);  // the last segment is smooth again (flat keys, midpoint)
}

TEST(AnimationCurveEvaluate, EmptyAndSingleKeyCurves) {
    // With no keys the value is 0. With a single key, its value holds at every time.
    EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
    AnimationCurve single;
    single.AddKey(2.0f, 4.0f);
    EXPECT_EQ(single.Evaluate(-1.0f), 4.0f);
    EXPECT_EQ(single.Evaluate(5.0f), 4.0f);
}

TEST(AnimationCurveKeys, StaySortedAndUniqueByTime) {
    AnimationCurve curve;
    // AddKey returns the index where the key landed. Time 0 goes in front of time 2, so both get
    // index 0 in turn, and time 1 then lands between them.
    EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 0);
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1);
    EXPECT_EQ(curve.AddKey(1.0f, 99.0f), -1);  // a key already sits at t = 1
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve[1].value, 10.0f);

    // Moving the first key past the others re-sorts it.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3.0f, 30.0f)), 2);
    // After the move the times are 1, 2 and 3, so the former second key is now the first.
    EXPECT_EQ(curve.Keys()[0].time, 1.0f);
    EXPECT_EQ(curve.Keys()[2].time, 3.0f);
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2.0f, 0.0f)), -1);  // collides with the key at t = 2
    EXPECT_EQ(curve.Keys()[0], Keyframe(1.0f, 10.0f));      // and left the curve alone
    EXPECT_EQ(curve.MoveKey(0, Keyframe(1.0f, 11.0f)), 0);  // same time, new value
    EXPECT_EQ(curve.Keys()[0].value, 11.0f);

    // Removes the key at t = 2, which leaves those at 1 and 3.
    curve.RemoveKey(1);
    EXPECT_EQ(curve.Length(), 2);
    EXPECT_EQ(curve.Keys()[1].time, 3.0f);

    // The constructor sorts its list and drops duplicates too, so three keys with two at t = 5
    // become two.
    const AnimationCurve fromList({Keyframe(5, 1), Keyframe(1, 2), Keyframe(5, 3)});
    ASSERT_EQ(fromList.Length(), 2);
    EXPECT_EQ(fromList[0].time, 1.0f);
    EXPECT_EQ(fromList[1].value, 1.0f);  // first of the duplicates kept
}

TEST(AnimationCurveKeys, BadIndicesAndTimesThrow) {
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
    // Two keys allow the indices 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(curve.RemoveKey(2), ArgumentOutOfRangeError);
    EXPECT_THROW(curve.RemoveKey(-1), ArgumentOutOfRangeError);
    EXPECT_THROW(curve.MoveKey(5, Keyframe()), ArgumentOutOfRangeError);
    EXPECT_THROW(curve[2], ArgumentOutOfRangeError);
    EXPECT_THROW(AnimationCurve().RemoveKey(0), ArgumentOutOfRangeError);
    // NaN compares false with everything, so a key at that time would have no place in the sorted
    // order.
    EXPECT_THROW(curve.AddKey(std::nanf(""), 1.0f), ArgumentError);
    EXPECT_EQ(curve.Length(), 2);
}

// The segment slopes are (2 - 0) / (1 - 0) = 2 and (2 - 2) / (3 - 1) = 0. Weight 0 takes their
// plain mean of 1, not the overall slope of 2/3 between the outer keys.
TEST(AnimationCurveKeys, SmoothTangentsFollowTheNeighbours) {
    AnimationCurve curve({Keyframe(0, 0), Keyframe(1, 2), Keyframe(3, 2)});
    curve.SmoothTangents(1, 0.0f);
    EXPECT_FLOAT_EQ(curve[1].inTangent, 1.0f);  // mean of slopes 2 and 0
    EXPECT_FLOAT_EQ(curve[1].outTangent, 1.0f);
    // The first key has a neighbour on one side only, so its tangent is the slope of that one
    // segment.
    curve.SmoothTangents(0, 0.0f);
    EXPECT_FLOAT_EQ(curve[0].outTangent, 2.0f);
    // Weight 1 gives 0, the slope of the segment after the key, with nothing left of the 2 before
    // it.
    curve.SmoothTangents(1, 1.0f);
    EXPECT_EQ(curve[1].inTangent, 0.0f);
}

}  // namespace
}  // namespace engine

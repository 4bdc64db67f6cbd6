/*
 * Pins down the numeric contract of the float and integer vector types: tolerant equality,
 * left-handed products, angles in degrees, length limits, projection, rotation, damping and
 * conversions. Vector comparisons through EXPECT_EQ go through that tolerant equality, which the
 * first test fixes, while checks on single float components are exact or state their own
 * tolerance. The damping tests are the stateful ones: they pass a velocity by reference and feed
 * it back from step to step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/MathTestPrinters.h"

namespace engine {
namespace {

using testing_math::Near;

TEST(VectorEquality, ThresholdIsSquaredDistanceBelow1eMinus10) {
    // 0.99e-5 apart: squared 9.8e-11, equal. 1.01e-5 apart: squared 1.02e-10, different.
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f + 0.99e-5f, 2.0f, 3.0f));
    EXPECT_NE(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.01e-5f, 0.0f));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.7e-5f, 0.0f, 0.7e-5f));     // 9.8e-11 over two axes
    EXPECT_NE(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.6e-5f, 0.6e-5f, 0.6e-5f));  // 1.08e-10
    // Floats near 0.5 are about 6e-8 apart, so the offset is rounded to 9.89e-6 here and to
    // 1.007e-5 on the next line. Both stay on their own side of the 1e-5 limit.
    EXPECT_EQ(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f + 0.99e-5f));
    EXPECT_NE(Vector2(0.5f, 0.5f), Vector2(0.5f + 1.01e-5f, 0.5f));
    EXPECT_EQ(Vector4(1, 2, 3, 0), Vector4(1, 2, 3, 0.99e-5f));
    EXPECT_NE(Vector4(1, 2, 3, 0), Vector4(1, 2, 3, 1.01e-5f));
}

TEST(VectorHandedness, CrossAndSignedAngleFollowTheLeftHandedFrame) {
    // These three are the cyclic orders of the axes. Swapping the operands flips the sign, so an
    // implementation with the wrong order fails all three.
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    // The same sense as a positive rotation about Up, which turns Forward into Right.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f);
    // In 2D a positive angle runs counter-clockwise, from +x to +y.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f);
}

TEST(VectorAngle, IsAccurateForTinyAnglesAndZeroForZeroVectors) {
    // cos(1e-4) is about 1 - 5e-9, which rounds to 1.0f, so an arc cosine of a float dot product
    // would return 0 here instead of about 0.00573 degrees.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1e-4f, 0)), 1e-4f * Math::Rad2Deg, 1e-7f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(1, 1e-4f)), 1e-4f * Math::Rad2Deg, 1e-7f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(2, 0, 0), Vector3(-3, 0, 0)), 180.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45.0f);
    // A zero vector has no direction, so the result is defined as exactly 0 rather than the NaN
    // that dividing by its length would give.
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
}

TEST(VectorLength, NormalizeClampAndMoveTowards) {
    EXPECT_EQ(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f));
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());  // no noisy direction from noise
    // The length is 5, so a limit of 2.5 halves each component. The next line has a limit above
    // the length and must leave the vector unchanged.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 0, 4), 2.5f), Vector3(1.5f, 0, 2.0f));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3, 0, 4), 6.0f), Vector3(3, 0, 4));

    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(0, 0, 10), 4.0f), Vector3(0, 0, 4));
    // Only 1 unit remains and the step allows 4, so the result stops on the target instead of
    // passing it.
    EXPECT_EQ(Vector3::MoveTowards(Vector3(0, 0, 9), Vector3(0, 0, 10), 4.0f), Vector3(0, 0, 10));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero(), Vector2(3, 4), 2.5f), Vector2(1.5f, 2.0f));
}

TEST(VectorProjection, ProjectReflectAndPlane) {
    const Vector3 v(2, 3, 4);
    // The axis need not be unit length: dot is 15, squared length is 25, and 15 / 25 * 5 gives 3.
    // The plane projection below is what remains of v, (2, 0, 4).
    EXPECT_EQ(Vector3::Project(v, Vector3(0, 5, 0)), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3(0, 5, 0)), Vector3(2, 0, 4));
    // Projecting on a zero axis would divide by a zero squared length, so it has to yield zero.
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
    // v - 2 * dot(v, n) * n with dot = -1 adds 2 to y, turning -1 into 1.
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::Up()), Vector2(1, 1));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
}

TEST(VectorRotate, RotateTowardsStepsInDegreesAndMovesTheLength) {
    // The angle and the length have separate limits: 30 of the 90 degrees are turned, and the
    // length goes from 1 towards 3 by at most 1, ending at 2.
    const Vector3 turned = Vector3::RotateTowards(Vector3::Forward(), Vector3::Right() * 3.0f, 30.0f, 1.0f);
    EXPECT_TRUE(Near(turned, Quaternion::Euler(0, 30, 0) * Vector3::Forward() * 2.0f, 1e-5f));
    EXPECT_TRUE(
        Near(Vector3::RotateTowards(Vector3::Forward(), Vector3::Right(), 120.0f, 0.0f), Vector3::Right(), 1e-6f));
    // Opposite directions still turn (some perpendicular plane) instead of producing NaN.
    const Vector3 fromOpposite = Vector3::RotateTowards(Vector3::Forward(), Vector3::Back(), 90.0f, 0.0f);
    // The plane of the turn is left open, so only the angle and the length are checked, not the
    // direction.
    EXPECT_NEAR(Vector3::Angle(fromOpposite, Vector3::Forward()), 90.0f, 1e-3f);
    EXPECT_NEAR(fromOpposite.Magnitude(), 1.0f, 1e-6f);
}

TEST(VectorRotate, SlerpInterpolatesDirectionOnTheSphereAndLengthLinearly) {
    // Halfway between lengths 2 and 4 is 3, and halfway through the 90 degree turn is the diagonal
    // of x and z.
    const Vector3 mid = Vector3::Slerp(Vector3::Forward() * 2.0f, Vector3::Right() * 4.0f, 0.5f);
    EXPECT_TRUE(Near(mid, Vector3(1, 0, 1).Normalized() * 3.0f, 1e-5f));
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::Forward(), Vector3::Right(), 2.0f), Vector3::Right(), 1e-6f));
    // Without the clamp, t = 2 continues the 90 degree turn to 180 degrees and ends at Back.
    EXPECT_TRUE(Near(Vector3::SlerpUnclamped(Vector3::Forward(), Vector3::Right(), 2.0f), Vector3::Back(), 1e-5f));
}

TEST(VectorSmoothDamp, SpeedClampIsOnTheVectorLength) {
    // Diagonal target: a per-component clamp would let the vector move sqrt(2) times too fast.
    Vector3 current;
    Vector3 velocity;
    const Vector3 target(100, 0, 100);
    const float dt = 0.02f;
    // 300 steps of 0.02 s at 2 units per second cover at most about 12 of the 141 units to the
    // target, so the run ends long before arrival and the speed limit stays relevant.
    for (int i = 0; i < 300; ++i) {
        const Vector3 next = Vector3::SmoothDamp(current, target, velocity, 1.0f, 2.0f, dt);
        ASSERT_LE((next - current).Magnitude() / dt, 2.0f + 1e-3f) << "step " << i;
        current = next;
    }
    EXPECT_NEAR(current.x, current.z, 1e-3f);  // straight line toward the target
}

TEST(VectorSmoothDamp, OvershootAlongTheApproachSnapsAndZeroesVelocity) {
    // At this speed one 0.02 s step would cover 2 units undamped, while the target is only 0.1
    // away.
    Vector3 velocity(0, 0, 100);
    const Vector3 out =
        Vector3::SmoothDamp(Vector3(1, 0, 9.9f), Vector3(1, 0, 10), velocity, 0.3f, Math::Infinity, 0.02f);
    // These compare plain floats, so the snap must hit the target exactly, without the tolerance
    // of vector equality. A leftover velocity would carry the next call past the target.
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 10.0f);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);

    Vector2 velocity2(100, 0);
    EXPECT_EQ(Vector2::SmoothDamp(Vector2(9.9f, 0), Vector2(10, 0), velocity2, 0.3f, Math::Infinity, 0.02f).x, 10.0f);
    EXPECT_EQ(velocity2.x, 0.0f);
}

TEST(VectorSmoothDamp, MatchesTheScalarFormAlongOneAxis) {
    // With x and y at rest, the vector length equals the z distance, so the vector form must
    // reduce to the scalar one. Each form keeps its own velocity.
    Vector3 v3;
    Vector3 vel3;
    float s = 0.0f;
    float vel = 0.0f;
    for (int i = 0; i < 40; ++i) {
        v3 = Vector3::SmoothDamp(v3, Vector3(0, 0, 10), vel3, 0.5f, Math::Infinity, 0.02f);
        s = Math::SmoothDamp(s, 10.0f, vel, 0.5f, Math::Infinity, 0.02f);
    }
    EXPECT_NEAR(v3.z, s, 1e-5f);
    EXPECT_NEAR(vel3.z, vel, 1e-5f);
}

TEST(VectorConversions, DimensionsAndIntegerVectors) {
    // Copy initialisation compiles only while the conversion is implicit; the same holds for the
    // widening from Vector3Int below.
    const Vector3 fromTwo = Vector2(1, 2);
    EXPECT_EQ(fromTwo.z, 0.0f);
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector3(Vector4(Vector3(1, 2, 3), 7)), Vector3(1, 2, 3));

    // Flooring goes towards minus infinity, so -0.5 becomes -1, where a plain cast would give 0.
    EXPECT_EQ(Vector2Int::FloorToInt(Vector2(-0.5f, 1.5f)), Vector2Int(-1, 1));
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Vector3Int::RoundToInt(Vector3(2.5f, 3.5f, -0.4f)), Vector3Int(2, 4, 0));
    EXPECT_EQ(Vector3Int(1, 2, 3) * 2 - Vector3Int::One(), Vector3Int(1, 3, 5));
    EXPECT_NE(Vector2Int(1, 2), Vector2Int(1, 3));
    const Vector3 widened = Vector3Int(1, -2, 3);
    EXPECT_EQ(widened, Vector3(1, -2, 3));
}

TEST(VectorIndex, OutOfRangeThrows) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[2], 3.0f);
    // The index operator returns a reference, so the write lands in y.
    v[1] = 5.0f;
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_THROW(v[3], ArgumentOutOfRangeError);
    // Negative indices are refused as well as those past the end.
    EXPECT_THROW(Vector2()[-1], ArgumentOutOfRangeError);
    EXPECT_THROW(Vector4()[4], ArgumentOutOfRangeError);
    EXPECT_THROW(Vector3Int()[3], ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace engine

/*
 * Checks quaternion rotations by what they do to vectors and by the angle between orientations,
 * since q and -q are the same rotation and raw components would mislead. The axis cases come first
 * and fix the direction of positive turns; composition and Euler order build on that. The rest
 * covers reading angles back, aiming, inverting and interpolating. Many cases target inputs where
 * the usual formula breaks down, such as zero or opposite vectors, vertical pitch and almost equal
 * rotations.
 */
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/MathTestPrinters.h"

namespace engine {
namespace {

using testing_math::Near;
using testing_math::SameRotation;

TEST(QuaternionAxes, PositiveTurnsFollowTheLeftHandedRule) {
    // A rotation with a vector before and after it. Testing on vectors reveals a wrong turning
    // direction, which comparing two quaternions built by the same code could hide.
    struct Case {
        Quaternion rotation;
        Vector3 in;
        Vector3 out;
    };
    const Case cases[] = {
        {Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
        {Quaternion::AngleAxis(90, Vector3::Up()), Vector3::Right(), Vector3::Back()},
        {Quaternion::AngleAxis(90, Vector3::Right()), Vector3::Forward(), Vector3::Down()},  // pitch down
        {Quaternion::AngleAxis(90, Vector3::Right()), Vector3::Up(), Vector3::Forward()},
        {Quaternion::AngleAxis(90, Vector3::Forward()), Vector3::Up(), Vector3::Left()},
        {Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
        {Quaternion::Euler(0, -90, 0), Vector3::Forward(), Vector3::Left()},
        {Quaternion::Euler(0, 180, 0), Vector3(1, 2, 3), Vector3(-1, 2, -3)},
    };
    // The sines and cosines are rounded, so even quarter turns match only within a small
    // tolerance.
    for (const Case& c : cases) EXPECT_TRUE(Near(c.rotation * c.in, c.out, 1e-6f));
}

TEST(QuaternionCompose, ProductAppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
    // Up pitched becomes Forward, then yawed becomes Right; the other order leaves Up pitched.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::Up(), Vector3::Right(), 1e-6f));
    EXPECT_TRUE(Near(yaw * (pitch * Vector3::Up()), Vector3::Right(), 1e-6f));
    // Here the yaw comes first and leaves Up where it is, so only the pitch has an effect and Up
    // ends at Forward.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::Up(), Vector3::Forward(), 1e-6f));
}

TEST(QuaternionEuler, IsYawTimesPitchTimesRoll) {
    const Vector3 angles[] = {{10, 20, 30}, {-45, 135, 60}, {80, -170, 5}, {200, 33, -270}, {0, 0, 0}};
    for (const Vector3& e : angles) {
        // Read from right to left: roll about Forward, then pitch about Right, then yaw about Up.
        // Angles past half a turn are included because they can flip the sign of the quaternion,
        // which SameRotation ignores.
        const Quaternion expected = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::Forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), expected)) << e.x << " " << e.y << " " << e.z;
    }
}

// Input angles and the triple expected back, which may differ because several triples describe the
// same rotation.
struct EulerCase {
    Vector3 in;
    Vector3 readBack;
};

TEST(QuaternionEuler, ReadsBackInZeroTo360) {
    // Two traced examples: a pitch of 120 returns as 180 - 120 = 60 with the other two axes turned
    // by 180. At pitch -90, yaw 10 and roll 20 turn about the same vertical line, so they merge
    // into y = 30.
    const EulerCase cases[] = {
        {{-90, 0, 0}, {270, 0, 0}},
        {{0, -30, 0}, {0, 330, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, 0, 0}, {10, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},  // -identity reads back as no turn at all
        {{0, 180, 0}, {0, 180, 0}},
        {{30, -90, 0}, {30, 270, 0}},
        // Pitch beyond the vertical reads back as the equivalent (180 - x, y + 180, z + 180).
        {{120, 0, 0}, {60, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        // Gimbal lock: z reads back 0, the vertical turn goes into y (y - z at +90, y + z at -90).
        {{90, 45, 0}, {90, 45, 0}},
        {{90, 0, 30}, {90, 330, 0}},
        {{-90, 10, 20}, {270, 30, 0}},
    };
    for (const EulerCase& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.EulerAngles();
        // Attaches the input and the result to any failure below in this pass of the loop, since
        // the checks on single axes would not show them.
        SCOPED_TRACE(::testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") read back ("
                                          << e.x << ", " << e.y << ", " << e.z << ")");
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(e[axis], 0.0f);
            // The upper end is excluded: a tiny negative angle from rounding must not turn into
            // 360 when it is wrapped.
            EXPECT_LT(e[axis], 360.0f);
            EXPECT_NEAR(e[axis], c.readBack[axis], 2e-3f) << "axis " << axis;
        }
        // Confirms that the triple read back still describes the original rotation, even where its
        // numbers differ from the input.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
    }
}

TEST(QuaternionEuler, RoundTripsOverAGridOfAngles) {
    // The grid includes pitch -90 and 90, where yaw and roll merge. The steps are exact in float,
    // so the loop counters reach their end values without drift.
    for (float x = -180.0f; x <= 180.0f; x += 22.5f) {
        for (float y = -180.0f; y <= 360.0f; y += 45.0f) {
            for (float z = -180.0f; z <= 180.0f; z += 30.0f) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                // Compares rotations and not angles, because the triple read back is often a
                // different one from x, y, z.
                EXPECT_TRUE(SameRotation(Quaternion::Euler(q.EulerAngles()), q, 2e-3f)) << x << " " << y << " " << z;
            }
        }
    }
}

TEST(QuaternionEuler, SetEulerAnglesReplacesTheRotation) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    // Has to overwrite, not compose: if any of the old rotation remained, Forward would not land
    // on Right.
    q.SetEulerAngles(0, 90, 0);
    EXPECT_TRUE(Near(q * Vector3::Forward(), Vector3::Right(), 1e-6f));
}

TEST(QuaternionLook, LookRotationAimsForwardAndKeepsUpUpright) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity()));

    // None of these has unit length, so normalising is tested too. The third points almost
    // straight down but still leaves enough of a horizontal part to define an upright pose.
    const Vector3 directions[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0, -1, 0.2f}, {0.3f, 0, -5}};
    for (const Vector3& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::Forward(), d.Normalized(), 1e-5f));
        const Vector3 up = q * Vector3::Up();
        // Up must be at a right angle to the view direction, so it generally tilts away from world
        // up; the next checks only ask that it stays on the upper side without roll.
        EXPECT_NEAR(Vector3::Dot(up, d.Normalized()), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);                               // upright, not upside down
        EXPECT_NEAR((q * Vector3::Right()).y, 0.0f, 1e-5f);  // no roll
    }
    // An explicit up: looking forward with up = Right rolls Up onto Right.
    EXPECT_TRUE(
        Near(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()) * Vector3::Up(), Vector3::Right(), 1e-6f));
}

TEST(QuaternionLook, DegenerateInputsStayFinite) {
    // A zero vector gives no direction to aim at, so the result is no rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // The cross product of up and forward is zero here, so another sideways axis has to be picked.
    // Only the aim is checked, as the roll is arbitrary.
    const Quaternion straightUp = Quaternion::LookRotation(Vector3::Up());  // parallel to the default up
    EXPECT_TRUE(Near(straightUp * Vector3::Forward(), Vector3::Up(), 1e-6f));
    // Adding the components covers all four at once, since a NaN or infinity in one of them makes
    // the sum non-finite.
    EXPECT_TRUE(std::isfinite(straightUp.x + straightUp.y + straightUp.z + straightUp.w));
}

TEST(QuaternionFromTo, TurnsFromIntoToIncludingOppositeVectors) {
    // Opposite vectors have a zero cross product, so the half turn needs some other perpendicular
    // axis. Vectors of different length but equal direction must give no turn.
    const std::pair<Vector3, Vector3> cases[] = {
        {Vector3::Forward(), Vector3::Right()},     {{1, 2, 3}, {-3, 1, 0.5f}}, {Vector3::Up(), Vector3::Down()},
        {Vector3::Right(), Vector3::Left() * 5.0f}, {{1, 1, 1}, {2, 2, 2}},
    };
    for (const auto& [from, to] : cases) {
        const Quaternion q = Quaternion::FromToRotation(from, to);
        EXPECT_TRUE(Near(q * from.Normalized(), to.Normalized(), 1e-5f));
        // Many rotations take one vector to the other; the one with no extra twist turns by
        // exactly the angle between them.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(from, to), 1e-3f);
    }
}

TEST(QuaternionInverse, UndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(33, -71, 12);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::Identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));
    // Also for a non-unit quaternion: the inverse divides by the squared norm.
    const Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
    // The doubled quaternion has a squared norm of 4, so using just its conjugate would give w = 4
    // here instead of 1.
    const Quaternion product = Quaternion::Inverse(scaled) * scaled;
    EXPECT_NEAR(product.w, 1.0f, 1e-6f);
}

TEST(QuaternionEquality, SameRotationIncludingNegatedQuaternion) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(q, Quaternion(-q.x, -q.y, -q.z, -q.w));
    // A full turn gives w = cos(180 degrees) = -1, the negated identity, which must still compare
    // equal.
    EXPECT_EQ(Quaternion::Euler(0, 360, 0), Quaternion::Identity());
    // One degree changes w only to about 0.99996, so the tolerance of the comparison has to be
    // finer than that.
    EXPECT_NE(Quaternion::Euler(0, 1, 0), Quaternion::Identity());
    EXPECT_EQ(Quaternion(), Quaternion::Identity());  // default is a valid rotation
}

// The smallest case, 0.01 degrees, has a half-angle cosine that rounds to exactly 1 in float.
// Taking the angle from the arc cosine of a float dot product would therefore return 0.
TEST(QuaternionAngle, MeasuresTheTurnBetweenTwoOrientations) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 30, 0)), 30.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20.0f, 1e-3f);
    const Quaternion q = Quaternion::Euler(5, 6, 7);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-4f);
    // Tiny turns are measured, not snapped to zero.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0.01f, 0)), 0.01f, 1e-4f);
}

TEST(QuaternionInterpolation, SlerpAndLerpTakeTheShortWay) {
    const Quaternion a = Quaternion::Euler(0, 10, 0);
    const Quaternion b = Quaternion::Euler(0, 350, 0);
    // The short way from 10 to 350 passes through 0; averaging the plain angles would give 180,
    // facing backwards. The two quaternions have a negative dot product, so one must be negated
    // before blending.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Identity()));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Identity()));

    const Quaternion quarter = Quaternion::Euler(0, 90, 0);
    const Quaternion negated(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), negated, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(Quaternion::Identity(), quarter, 1.0f / 3.0f), Quaternion::Euler(0, 30, 0)));
    // Slerp limits t to 1 and stops at the end, while SlerpUnclamped below carries on to twice the
    // quarter turn.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), quarter, 5.0f), quarter));
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(Quaternion::Identity(), quarter, 2.0f), Quaternion::Euler(0, 180, 0)));
    // Nearly identical inputs interpolate without NaN.
    const Quaternion near = Quaternion::Slerp(a, Quaternion::Euler(0, 10.00001f, 0), 0.5f);
    // The angle between the inputs is close to zero, so dividing by its sine would be unstable. A
    // NaN result would fail this check.
    EXPECT_TRUE(SameRotation(near, a));
}

TEST(QuaternionInterpolation, RotateTowardsStepsByAtMostTheGivenDegrees) {
    const Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(
        SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), target, 30.0f), Quaternion::Euler(0, 30, 0)));
    // The allowed step is larger than the 90 degrees left, so it must stop at the target and not
    // turn past it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), target, 200.0f), target));
    // With no angle left, dividing the step by the angle would be a division by zero; the target
    // must simply come back.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(target, target, 5.0f), target));
}

TEST(QuaternionAngleAxis, ToAngleAxisRecoversAngleAndUnitAxis) {
    float angle = 0.0f;
    Vector3 axis;
    // The axis passed in is not of unit length, so it has to be normalised or the recovered angle
    // would be wrong.
    Quaternion::AngleAxis(70.0f, Vector3(1, 2, 3)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, Vector3(1, 2, 3).Normalized(), 1e-5f));

    // Both outputs still hold the previous result, so the angle check shows that it is
    // overwritten. With no turn the axis is arbitrary, but callers still receive one of unit
    // length.
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.Magnitude(), 1.0f, 1e-6f);
    // A zero axis cannot be normalised, so the angle is ignored and the result is no rotation.
    EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::Zero()), Quaternion::Identity());
}

}  // namespace
}  // namespace engine

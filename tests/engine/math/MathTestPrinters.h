/*
 * Lets GoogleTest print vectors, quaternions and colors as numbers, and offers two tolerance
 * checks for the math tests. The checks return an AssertionResult, so a failed EXPECT_TRUE shows
 * both values and how far apart they are.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// Readable failure output and tolerance checks for the math value types.
namespace engine {

// GoogleTest finds PrintTo through argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine

namespace engine::testing_math {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance) {
    // Measures the straight-line distance, not each component, so errors on several axes add up. A
    // distance equal to the tolerance passes, and a NaN fails because the comparison is false.
    const float d = (actual - expected).Magnitude();
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is " << d
                                         << " away from (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ")";
}

// Same orientation (q or -q) within tolerance degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDegrees = 1e-3f) {
    // Comparing the angle between the two makes the sign of the quaternion irrelevant, which a
    // component-wise check would not.
    const float angle = Quaternion::Angle(actual, expected);
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "Q(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                         << ") is " << angle << " degrees from Q(" << expected.x << ", " << expected.y
                                         << ", " << expected.z << ", " << expected.w << ")";
}

}  // namespace engine::testing_math

/*
 * Supplies a pair of floats for 2D points and directions, as a small value type whose binary
 * operators return new values while the compound ones change it in place. Lengths start from
 * SqrMagnitude, so comparisons can skip the square root, and Magnitude adds it where a true length
 * is needed. The interpolation and movement helpers are static and hold no state; SmoothDamp
 * instead carries its velocity in a variable the caller keeps between steps. Vector3 is only
 * declared here, because Vector3.h includes this header and completes the conversion.
 */
#pragma once

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"

namespace engine {

struct Vector3;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}
    // Drops z; defined in Vector3.h.
    constexpr explicit Vector2(const Vector3& v);

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 PositiveInfinity() { return {Math::Infinity, Math::Infinity}; }
    static constexpr Vector2 NegativeInfinity() { return {Math::NegativeInfinity, Math::NegativeInfinity}; }

    float& operator[](int index) {
        if (index == 0) return x;
        if (index == 1) return y;
        throw ArgumentOutOfRangeError("Vector2 index " + std::to_string(index) + " is not 0 or 1");
    }
    // The cast only reuses the checked accessor above. The component comes back as a copy, so a
    // const vector can't be changed through it.
    float operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Vectors shorter than 1e-5 normalise to zero rather than to a noisy direction.
    Vector2 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Zero();
    }
    void Normalize() { *this = Normalized(); }
    // clang-format off
    void Set(float xValue, float yValue) { x = xValue; y = yValue; }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
    constexpr Vector2& operator*=(Vector2 o) { x *= o.x; y *= o.y; return *this; }
    constexpr Vector2& operator/=(Vector2 o) { x /= o.x; y /= o.y; return *this; }
    // clang-format on

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    // Component-wise, the same as Scale.
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
    // Equal when the squared length of the difference is below 1e-10.
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
    // Shares the tolerance of ==, and a NaN component makes two vectors unequal. The tolerance is
    // not transitive: x values of 0, 8e-6 and 1.6e-5 match their neighbours (6.4e-11) but not end
    // to end (2.56e-10).
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Math::Clamp01(t)); }
    // A t outside 0..1 extrapolates: from (0, 0) to (10, 20) with t = 1.5 gives (15, 30).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Steps along the straight line without passing the target. From (0, 0) to (6, 8) with a step
    // of 5, sqr is 100, above 25, so the result is (3, 4). A negative step moves away from the
    // target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 delta = target - current;
        const float sqr = delta.SqrMagnitude();
        // The zero test must come before the division below. The sign test is needed because
        // squaring would make a negative step look like a positive one.
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + delta / std::sqrt(sqr) * maxDistanceDelta;
    }
    // Unsigned angle in degrees; 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to) {
        const float cross = from.x * to.y - from.y * to.x;
        if (from.SqrMagnitude() == 0.0f || to.SqrMagnitude() == 0.0f) return 0.0f;
        // Cross and dot both scale with the two lengths, so nothing has to be normalised first.
        // For (1, 0) and (1, 1) both are 1, which gives 45 degrees.
        return std::atan2(std::fabs(cross), Dot(from, to)) * Math::Rad2Deg;
    }
    // Positive when to lies counter-clockwise of from (x right, y up).
    static float SignedAngle(Vector2 from, Vector2 to) {
        return Angle(from, to) * Math::Sign(from.x * to.y - from.y * to.x);
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Math::Min(a.x, b.x), Math::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Math::Max(a.x, b.x), Math::Max(a.y, b.y)}; }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        // A zero vector never gets to this division, as 0 is not above a square. (3, 4) limited to
        // 2 has sqr 25 > 4 and becomes (1.2, 1.6).
        if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
        return v;
    }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // The normal must have unit length, or the result is scaled wrongly. Direction (1, -1) on
    // normal (0, 1) has a dot of -1, so (0, 2) is added, giving (1, 1).
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        return direction - 2.0f * Dot(normal, direction) * normal;
    }
    // The vector form of Math::SmoothDamp: the speed clamp applies to the length of the change
    // and the overshoot test to the dot product of (target - current) and (output - target).
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime, float maxSpeed,
                              float deltaTime) {
        // Keeps omega finite when the caller passes a smoothTime of zero or less.
        smoothTime = Math::Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        Vector2 change = current - target;
        const float maxChange = maxSpeed * smoothTime;
        const float sqr = change.SqrMagnitude();
        if (sqr > maxChange * maxChange) change = change / std::sqrt(sqr) * maxChange;
        const Vector2 t = current - change;
        const Vector2 temp = (velocity + omega * change) * deltaTime;
        // Temp already holds the old velocity, so it has to be computed before this line
        // overwrites it.
        velocity = (velocity - omega * temp) * k;
        Vector2 output = t + (change + temp) * k;
        // A positive dot means the output has passed the target; snapping to it and clearing the
        // velocity stops oscillation around it.
        if (Dot(target - current, output - target) > 0.0f) {
            output = target;
            velocity = Zero();
        }
        return output;
    }
};

}  // namespace engine

#pragma once

#include <cmath>

#include "engine/math/Math.h"
#include "engine/math/Vector3.h"

namespace engine {

// Unit quaternion rotations. a * b applies b first, then a. Positive angles about an axis follow
// the left-handed rule of the world: AngleAxis(90, Up) turns Forward into Right.
//
// Euler angles (degrees) mean: around Z first, then X, then Y, i.e.
// Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
// EulerAngles() reads each angle back in [0, 360); at x = +-90 (gimbal lock) z reads back 0 and
// y carries the whole turn about the vertical.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // A default quaternion is the identity: a zero quaternion is not a rotation and would turn
    // every vector into zero.
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }

    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
        // v + 2w (u x v) + 2 u x (u x v), with u the vector part: two crosses instead of a matrix.
        const Vector3 u(q.x, q.y, q.z);
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }

    // The same rotation, including q and -q (which describe one orientation).
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        const float d = Dot(a, b);
        return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
    }
    friend constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

    Quaternion Normalized() const {
        const float m = std::sqrt(Dot(*this, *this));
        if (m < Math::Epsilon) return Identity();
        return {x / m, y / m, z / m, w / m};
    }
    void Normalize() { *this = Normalized(); }

    static Quaternion Normalize(const Quaternion& q) { return q.Normalized(); }
    static Quaternion Inverse(const Quaternion& q) {
        const float n = Dot(q, q);
        if (n < Math::Epsilon) return Identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        const Vector3 n = axis.Normalized();
        if (n.SqrMagnitude() == 0.0f) return Identity();
        const float half = degrees * Math::Deg2Rad * 0.5f;
        const float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }
    // Angle in [0, 360] degrees; the axis is (1, 0, 0) for the identity.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees) { *this = Euler(degrees); }
    void SetEulerAngles(float xDegrees, float yDegrees, float zDegrees) { *this = Euler(xDegrees, yDegrees, zDegrees); }

    // The rotation whose Forward is forward and whose Up is as close to up as possible. A zero
    // forward gives the identity; an up parallel to forward gives the shortest turn from Forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    void SetLookRotation(const Vector3& forward, const Vector3& up = Vector3::Up()) {
        *this = LookRotation(forward, up);
    }
    // The rotation whose local Right, Up and Forward are the given orthonormal axes.
    static Quaternion FromAxes(const Vector3& right, const Vector3& up, const Vector3& forward);
    // Shortest rotation turning the direction from into the direction to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    // Angle in degrees between two orientations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);

    // All interpolations take the shortest way (b is negated when it lies in the other hemisphere).
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Math::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Math::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        return Quaternion(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                          a.w + (sign * b.w - a.w) * t)
            .Normalized();
    }
    // Turns from toward to by at most maxDegreesDelta.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

}  // namespace engine

#pragma once

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"
#include "engine/math/Vector2.h"

namespace engine {

// Left-handed, Y up, Z forward, X right. Cross follows the usual component formula, which in
// this handedness gives Cross(Up, Forward) == Right.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    constexpr Vector3(float xValue, float yValue) : x(xValue), y(yValue), z(0.0f) {}
    // Implicit on purpose: a 2D point is a 3D point on the z = 0 plane.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 PositiveInfinity() { return {Math::Infinity, Math::Infinity, Math::Infinity}; }
    static constexpr Vector3 NegativeInfinity() {
        return {Math::NegativeInfinity, Math::NegativeInfinity, Math::NegativeInfinity};
    }

    float& operator[](int index) {
        if (index == 0) return x;
        if (index == 1) return y;
        if (index == 2) return z;
        throw ArgumentOutOfRangeError("Vector3 index " + std::to_string(index) + " is not 0, 1 or 2");
    }
    float operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Vectors shorter than 1e-5 normalise to zero rather than to a noisy direction.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Zero();
    }
    void Normalize() { *this = Normalized(); }
    // clang-format off
    void Set(float xValue, float yValue, float zValue) { x = xValue; y = yValue; z = zValue; }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // clang-format on

    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(float s, const Vector3& a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator/(const Vector3& a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    // Equal when the squared length of the difference is below 1e-10.
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) { return (a - b).SqrMagnitude() < 1e-10f; }
    friend constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Math::Clamp01(t));
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        const Vector3 delta = target - current;
        const float sqr = delta.SqrMagnitude();
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + delta / std::sqrt(sqr) * maxDistanceDelta;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sqr = onNormal.SqrMagnitude();
        if (sqr < Math::Epsilon) return Zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
    // Unsigned angle in degrees; 0 when either vector is zero. atan2 of |cross| and dot stays
    // accurate for tiny angles, where acos of a normalised dot loses everything below ~0.03 deg.
    static float Angle(const Vector3& from, const Vector3& to) {
        if (from.SqrMagnitude() == 0.0f || to.SqrMagnitude() == 0.0f) return 0.0f;
        return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Math::Rad2Deg;
    }
    // Positive when turning from -> to is a positive rotation about axis (Forward -> Right about
    // Up is +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        return Angle(from, to) * Math::Sign(Dot(axis, Cross(from, to)));
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z)};
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqr = v.SqrMagnitude();
        if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
        return v;
    }
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - 2.0f * Dot(normal, direction) * normal;
    }

    // Turns current toward target by at most maxDegreesDelta (degrees, like every angle in the
    // public API) while its length moves toward target's by at most maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxDegreesDelta,
                                 float maxMagnitudeDelta) {
        const float currentLength = current.Magnitude();
        const float targetLength = target.Magnitude();
        if (currentLength <= 1e-5f || targetLength <= 1e-5f) {
            return MoveTowards(current, target, maxMagnitudeDelta);
        }
        const float length = Math::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
        const Vector3 from = current / currentLength;
        const Vector3 to = target / targetLength;
        const float angle = Angle(from, to);
        if (angle <= maxDegreesDelta) return to * length;
        return RotateInPlane(from, to, maxDegreesDelta * Math::Deg2Rad) * length;
    }

    // Directions are interpolated on the sphere, lengths linearly.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Math::Clamp01(t)); }
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        const float aLength = a.Magnitude();
        const float bLength = b.Magnitude();
        if (aLength <= 1e-5f || bLength <= 1e-5f) return LerpUnclamped(a, b, t);
        const Vector3 from = a / aLength;
        const Vector3 to = b / bLength;
        const float angle = Angle(from, to) * Math::Deg2Rad;
        const float length = aLength + (bLength - aLength) * t;
        return RotateInPlane(from, to, angle * t) * length;
    }

    // The vector form of Math::SmoothDamp: the speed clamp applies to the length of the change
    // and the overshoot test to the dot product of (target - current) and (output - target).
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float deltaTime) {
        smoothTime = Math::Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        Vector3 change = current - target;
        const float maxChange = maxSpeed * smoothTime;
        const float sqr = change.SqrMagnitude();
        if (sqr > maxChange * maxChange) change = change / std::sqrt(sqr) * maxChange;
        const Vector3 t = current - change;
        const Vector3 temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * k;
        Vector3 output = t + (change + temp) * k;
        if (Dot(target - current, output - target) > 0.0f) {
            output = target;
            velocity = Zero();
        }
        return output;
    }

    // Any unit vector perpendicular to v (v need not be normalised, must not be zero).
    static Vector3 AnyPerpendicular(const Vector3& v) {
        const Vector3 axis = std::fabs(v.x) < 0.9f * v.Magnitude() ? Right() : Up();
        return Cross(v, axis).Normalized();
    }

private:
    // Unit from turned by radians toward unit to, in the plane they span.
    static Vector3 RotateInPlane(const Vector3& from, const Vector3& to, float radians) {
        Vector3 ortho = to - from * Dot(from, to);
        if (ortho.SqrMagnitude() < 1e-12f) ortho = AnyPerpendicular(from);  // opposite: any plane
        ortho.Normalize();
        return from * std::cos(radians) + ortho * std::sin(radians);
    }
};

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

}  // namespace engine

/*
 * Supplies four floats with the arithmetic, interpolation and comparison of the smaller float
 * vectors, treating w as a full fourth component in lengths, dots and equality. Conversions to and
 * from Vector3 are explicit, because one drops w and the other has to choose it. The length-based
 * helpers build on SqrMagnitude and the static ones keep no state.
 */
#pragma once

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    // The default w of 0 suits a direction, which a 4x4 affine transform then leaves untranslated;
    // pass 1 for a point.
    constexpr explicit Vector4(const Vector3& v, float wValue = 0.0f) : x(v.x), y(v.y), z(v.z), w(wValue) {}
    // Drops w (no perspective divide).
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: break;
        }
        // Reached only from the default case, as the other cases return. Keeping the throw after
        // the switch means each path either returns or throws.
        throw ArgumentOutOfRangeError("Vector4 index " + std::to_string(index) + " is not in 0..3");
    }
    float operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // The length includes w, so a point with w = 1 has its xyz scaled as well: (0, 3, 0, 4) has
    // length 5 and becomes (0, 0.6, 0, 0.8). Lengths up to 1e-5 give zero, which avoids dividing
    // by almost nothing.
    Vector4 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? *this / m : Zero();
    }
    void Normalize() { *this = Normalized(); }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    // clang-format off
    constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    // Divides without a zero check, so s = 0 gives infinities or NaN under IEEE floats.
    constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    // clang-format on

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator*(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend constexpr Vector4 operator*(float s, const Vector4& a) { return a * s; }
    friend constexpr Vector4 operator/(const Vector4& a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
    // Same threshold as the other vectors: squared length of the difference below 1e-10.
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) { return (a - b).SqrMagnitude() < 1e-10f; }
    // Being the negation of ==, it is true whenever a component is NaN.
    friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Math::Clamp01(t));
    }
    // With t = 1 the result can miss b by a rounding error, since b is rebuilt from a + (b - a). A
    // t outside 0..1 extrapolates.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 delta = target - current;
        const float sqr = delta.SqrMagnitude();
        // Arrival returns target itself, so repeated steps end on it exactly. The zero test guards
        // the division below, and the sign test keeps a negative step from passing as a positive
        // one once squared.
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
        // From zero to (0, 0, 6, 8) with a step of 2, the unit direction (0, 0, 0.6, 0.8) is
        // scaled to (0, 0, 1.2, 1.6).
        return current + delta / std::sqrt(sqr) * maxDistanceDelta;
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Compares each component separately, w included, so the result can mix values from both
    // inputs.
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z), Math::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z), Math::Max(a.w, b.w)};
    }
};

}  // namespace engine

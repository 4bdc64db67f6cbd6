/*
 * Supplies three ints for addressing cells of a 3D grid, with exact arithmetic and comparison. It
 * follows the axis directions of Vector3, to which it converts implicitly; coming back takes one
 * of the named rounding functions, so dropping a fraction is a visible choice. Squared lengths
 * stay in int, and only the square root is taken in float.
 */
#pragma once

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"
#include "engine/math/Vector3.h"

namespace engine {

// Integer grid coordinates; equality is exact.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int xValue, int yValue, int zValue) : x(xValue), y(yValue), z(zValue) {}

    static constexpr Vector3Int Zero() { return {0, 0, 0}; }
    static constexpr Vector3Int One() { return {1, 1, 1}; }
    static constexpr Vector3Int Up() { return {0, 1, 0}; }
    static constexpr Vector3Int Down() { return {0, -1, 0}; }
    static constexpr Vector3Int Left() { return {-1, 0, 0}; }
    static constexpr Vector3Int Right() { return {1, 0, 0}; }
    static constexpr Vector3Int Forward() { return {0, 0, 1}; }
    static constexpr Vector3Int Back() { return {0, 0, -1}; }

    // Widening to floats never loses the meaning of the value, so it is implicit.
    constexpr operator Vector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

    // Returns a reference, so a loop over 0..2 can write components as well as read them; other
    // indices throw.
    int& operator[](int index) {
        if (index == 0) return x;
        if (index == 1) return y;
        if (index == 2) return z;
        throw ArgumentOutOfRangeError("Vector3Int index " + std::to_string(index) + " is not 0, 1 or 2");
    }
    // The const_cast serves only to share the range check; the int is returned by value, so
    // nothing can be written through it.
    int operator[](int index) const { return const_cast<Vector3Int&>(*this)[index]; }

    // The sum must fit in an int. With three equal components 26754 is the largest that does: its
    // square times 3 is 2147329548, just under 2147483647.
    constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }

    constexpr Vector3Int operator-() const { return {-x, -y, -z}; }
    constexpr Vector3Int& operator+=(const Vector3Int& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // The argument may be this same object: each component reads only its own counterpart, so v -=
    // v gives zero.
    constexpr Vector3Int& operator-=(const Vector3Int& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3Int& operator*=(int s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    // Multiplies component by component and is neither a dot nor a cross product: (1, 2, 3) * (4,
    // 5, 6) is (4, 10, 18).
    friend constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Takes whole factors only; convert to Vector3 first to scale by a fraction.
    friend constexpr Vector3Int operator*(const Vector3Int& a, int s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3Int operator*(int s, const Vector3Int& a) { return {a.x * s, a.y * s, a.z * s}; }
    // Truncating integer division, like the built-in operator.
    friend constexpr Vector3Int operator/(const Vector3Int& a, int s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }

    // The difference is taken in ints, so cells far from the origin keep their exact gap until the
    // square root.
    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).Magnitude(); }
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) { return a * b; }
    // Picks each axis separately, so Min and Max of two opposite corners give the low and high
    // corners of their box, whichever way round they are passed.
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {Math::Min(a.x, b.x), Math::Min(a.y, b.y), Math::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {Math::Max(a.x, b.x), Math::Max(a.y, b.y), Math::Max(a.z, b.z)};
    }
    // Modifies this cell in place. Both bounds are handed on inclusive of their own values, and
    // min should not exceed max on any axis.
    constexpr void Clamp(const Vector3Int& min, const Vector3Int& max) {
        x = Math::Clamp(x, min.x, max.x);
        y = Math::Clamp(y, min.y, max.y);
        z = Math::Clamp(z, min.z, max.z);
    }
    // Takes a Vector3, so a Vector2 is accepted too and lands on z = 0 through that type's
    // implicit conversion.
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Math::FloorToInt(v.x), Math::FloorToInt(v.y), Math::FloorToInt(v.z)};
    }
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Math::CeilToInt(v.x), Math::CeilToInt(v.y), Math::CeilToInt(v.z)};
    }
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Math::RoundToInt(v.x), Math::RoundToInt(v.y), Math::RoundToInt(v.z)};
    }
};

}  // namespace engine

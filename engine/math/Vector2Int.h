/*
 * Supplies a pair of ints for addressing grid cells, with the same style of operators as Vector2
 * but exact arithmetic and comparison. A cell turns into a Vector2 implicitly, while the way back
 * goes through a named rounding function, so the caller has to choose how fractions are dropped.
 * Lengths are summed in int and become float only for the square root.
 */
#pragma once

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"
#include "engine/math/Vector2.h"

namespace engine {

// Integer grid coordinates; equality is exact.
struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int xValue, int yValue) : x(xValue), y(yValue) {}

    static constexpr Vector2Int Zero() { return {0, 0}; }
    static constexpr Vector2Int One() { return {1, 1}; }
    static constexpr Vector2Int Up() { return {0, 1}; }
    static constexpr Vector2Int Down() { return {0, -1}; }
    static constexpr Vector2Int Left() { return {-1, 0}; }
    static constexpr Vector2Int Right() { return {1, 0}; }

    // Widening to floats never loses the meaning of the value, so it is implicit.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    int& operator[](int index) {
        if (index == 0) return x;
        if (index == 1) return y;
        throw ArgumentOutOfRangeError("Vector2Int index " + std::to_string(index) + " is not 0 or 1");
    }
    // Reuses the range check of the accessor above and returns a copy.
    int operator[](int index) const { return const_cast<Vector2Int&>(*this)[index]; }

    // The sum is an int, so it must stay within int range: with equal components, 32767 still fits
    // and 32768 does not.
    constexpr int SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(static_cast<float>(SqrMagnitude())); }

    constexpr Vector2Int operator-() const { return {-x, -y}; }
    constexpr Vector2Int& operator+=(Vector2Int o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2Int& operator-=(Vector2Int o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2Int& operator*=(int s) {
        x *= s;
        y *= s;
        return *this;
    }

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
    // The factor is an int; to scale by a fraction, convert to Vector2 first.
    friend constexpr Vector2Int operator*(Vector2Int a, int s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2Int operator*(int s, Vector2Int a) { return {a.x * s, a.y * s}; }
    // Truncating integer division, like the built-in operator.
    friend constexpr Vector2Int operator/(Vector2Int a, int s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }

    // Subtracts as ints before any rounding to float, so neighbouring cells far from the origin
    // still come out 1 apart.
    static float Distance(Vector2Int a, Vector2Int b) { return (a - b).Magnitude(); }
    static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return a * b; }
    // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    // Together with Max this yields the corners of the box around two cells.
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {Math::Min(a.x, b.x), Math::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {Math::Max(a.x, b.x), Math::Max(a.y, b.y)}; }
    // Changes this cell in place, unlike the static helpers that return a new one. Each component
    // of min should not exceed its counterpart in max.
    constexpr void Clamp(Vector2Int min, Vector2Int max) {
        x = Math::Clamp(x, min.x, max.x);
        y = Math::Clamp(y, min.y, max.y);
    }
    // The three conversions treat x and y separately and leave the handling of negative numbers
    // and halves to the Math helpers.
    static Vector2Int FloorToInt(Vector2 v) { return {Math::FloorToInt(v.x), Math::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Math::CeilToInt(v.x), Math::CeilToInt(v.y)}; }
    static Vector2Int RoundToInt(Vector2 v) { return {Math::RoundToInt(v.x), Math::RoundToInt(v.y)}; }
};

}  // namespace engine

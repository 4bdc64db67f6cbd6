#pragma once

#include "engine/math/Math.h"
#include "engine/math/Vector2.h"

namespace engine {

// Axis-aligned rectangle: position (x, y) of its minimum corner plus width and height. The edge
// setters (SetXMin etc.) move one edge and keep the opposite edge where it was.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float widthValue, float heightValue)
        : x(xValue), y(yValue), width(widthValue), height(heightValue) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect Zero() { return {}; }
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr void SetXMin(float value) {
        width = XMax() - value;
        x = value;
    }
    constexpr void SetYMin(float value) {
        height = YMax() - value;
        y = value;
    }
    constexpr void SetXMax(float value) { width = value - x; }
    constexpr void SetYMax(float value) { height = value - y; }

    constexpr Vector2 Position() const { return {x, y}; }
    // clang-format off
    constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Moves the rectangle, keeping its size.
    constexpr void SetCenter(Vector2 c) { x = c.x - width * 0.5f; y = c.y - height * 0.5f; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    constexpr void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
    constexpr void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }
    // clang-format on

    // Half-open: the min edges belong to the rectangle, the max edges do not, so rectangles that
    // tile a plane never both claim a point. A negative width or height spans the other way.
    constexpr bool Contains(Vector2 point) const {
        const float x0 = Math::Min(x, x + width), x1 = Math::Max(x, x + width);
        const float y0 = Math::Min(y, y + height), y1 = Math::Max(y, y + height);
        return point.x >= x0 && point.x < x1 && point.y >= y0 && point.y < y1;
    }
    // True when the interiors share area; rectangles that only touch along an edge do not overlap.
    constexpr bool Overlaps(const Rect& other) const {
        const float ax0 = Math::Min(x, x + width), ax1 = Math::Max(x, x + width);
        const float ay0 = Math::Min(y, y + height), ay1 = Math::Max(y, y + height);
        const float bx0 = Math::Min(other.x, other.x + other.width), bx1 = Math::Max(other.x, other.x + other.width);
        const float by0 = Math::Min(other.y, other.y + other.height), by1 = Math::Max(other.y, other.y + other.height);
        return bx1 > ax0 && bx0 < ax1 && by1 > ay0 && by0 < ay1;
    }

    // Exact comparison of the four fields.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

}  // namespace engine

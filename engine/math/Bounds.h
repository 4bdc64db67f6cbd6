#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Axis-aligned box by centre and extents (half the size). The box is closed: points on its faces
// are contained, and boxes that touch intersect.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(const Vector3& centerValue, const Vector3& size) : center(centerValue), extents(size * 0.5f) {}

    Vector3 Size() const { return extents * 2.0f; }
    void SetSize(const Vector3& size) { extents = size * 0.5f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMin(const Vector3& min) { SetMinMax(min, Max()); }
    void SetMax(const Vector3& max) { SetMinMax(Min(), max); }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    bool Contains(const Vector3& point) const;
    // Grows the box just enough to hold the point / the other box.
    void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    // Adds amount to the size along every axis (half of it on each side).
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    bool Intersects(const Bounds& other) const;
    // The point of the box nearest to point (point itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const { return (ClosestPoint(point) - point).SqrMagnitude(); }
    // Whether the ray meets the box; distance is how far along the ray it enters (0 when the
    // origin is inside).
    bool IntersectRay(const Ray& ray) const {
        float distance;
        return IntersectRay(ray, distance);
    }
    bool IntersectRay(const Ray& ray, float& distance) const;

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

}  // namespace engine

#pragma once

#include <cmath>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Points p on the plane satisfy Dot(normal, p) + distance == 0; normal is unit length, and the
// side it points to is the positive side.
struct Plane {
    Vector3 normal = Vector3::Up();
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& normalValue, float distanceValue)
        : normal(normalValue.Normalized()), distance(distanceValue) {}
    Plane(const Vector3& normalValue, const Vector3& point)
        : normal(normalValue.Normalized()), distance(-Vector3::Dot(normal, point)) {}
    // Normal = Cross(b - a, c - a), normalised.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).Normalized()), distance(-Vector3::Dot(normal, a)) {}

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(const Vector3& a, const Vector3& b) const {
        const float da = GetDistanceToPoint(a);
        const float db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }
    void Flip() {
        normal = -normal;
        distance = -distance;
    }

    // Distance along the ray to the plane in enter. True only when the ray meets the plane
    // ahead of its origin. A ray parallel to the plane gives false and enter 0; a plane behind
    // the origin gives false and the (negative) distance to it.
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        if (std::fabs(along) < 1e-7f) {
            enter = 0.0f;
            return false;
        }
        enter = toPlane / along;
        return enter > 0.0f;
    }
};

}  // namespace engine

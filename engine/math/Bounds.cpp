/*
 * Answers point, overlap, nearest-point and ray queries on an axis-aligned box, treating each axis
 * separately between Min() and Max(). Faces belong to the box, so boxes that merely touch
 * intersect.
 */
#include "engine/math/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 min = Min();
    const Vector3 max = Max();
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
           point.z <= max.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 aMin = Min(), aMax = Max();
    const Vector3 bMin = other.Min(), bMax = other.Max();
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    const Vector3 min = Min();
    const Vector3 max = Max();
    // A point already inside comes back unchanged.
    return {Math::Clamp(point.x, min.x, max.x), Math::Clamp(point.y, min.y, max.y), Math::Clamp(point.z, min.z, max.z)};
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slab test: the ray is inside the box between the latest entry and the earliest exit.
    const Vector3 min = Min();
    const Vector3 max = Max();
    // Starting at 0 rejects boxes wholly behind the origin and gives distance 0 when the origin is
    // inside.
    float enter = 0.0f;
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        // Nearly parallel to this pair of faces: dividing by d would be unusable, so the origin
        // must already lie between them.
        if (std::fabs(d) < 1e-12f) {
            if (o < min[axis] || o > max[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t0 = (min[axis] - o) / d;
        float t1 = (max[axis] - o) / d;
        // A negative direction meets the max face first: origin 5, direction -1 and faces 1 and 3
        // give 4 and 2, swapped to 2 and 4.
        if (t0 > t1) std::swap(t0, t1);
        enter = Math::Max(enter, t0);
        exit = Math::Min(exit, t1);
        if (enter > exit) {
            distance = 0.0f;
            return false;
        }
    }
    distance = enter;
    return true;
}

}  // namespace engine

#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// Half-line from origin along a unit direction. The constructor normalises; assign direction
// through SetDirection to keep it unit length.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::Forward();

    Ray() = default;
    Ray(const Vector3& originValue, const Vector3& directionValue)
        : origin(originValue), direction(directionValue.Normalized()) {}

    void SetDirection(const Vector3& value) { direction = value.Normalized(); }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine

/*
 * Stores a capsule's centre, radius, whole height and axis, and packs them unscaled into a
 * ColliderShape. Radius, height and direction are checked before they are stored, so a refused
 * value changes nothing.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!(radius >= 0.0f) || !std::isfinite(radius))
        throw ArgumentOutOfRangeError("A capsule collider's radius must be finite and not negative.");
    _radius = radius;
    ShapeChanged();
}

// Height is not compared with the radius here; Collider::Placement cuts the straight part off at
// zero when the caps alone are longer.
void CapsuleCollider::SetHeight(float height) {
    if (!(height >= 0.0f) || !std::isfinite(height))
        throw ArgumentOutOfRangeError("A capsule collider's height must be finite and not negative.");
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction direction) {
    // A cast can put any int32_t into the enum, so the number itself is tested.
    const auto value = static_cast<int32_t>(direction);
    if (value < 0 || value > 2)
        throw ArgumentOutOfRangeError("A capsule collider's direction must be XAxis, YAxis or ZAxis, not " +
                                      std::to_string(value) + ".");
    _direction = direction;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Capsule;
    s.center = _center;
    s.radius = _radius;
    s.height = _height;
    // Passed on as an axis index, 0 for X, 1 for Y and 2 for Z, which Placement uses to pick the
    // scale components.
    s.direction = static_cast<int32_t>(_direction);
    return s;
}

void CapsuleCollider::DeclareFields(Declaration<CapsuleCollider>& d) {
    d.Base<Collider>()
        .Field("_center", &CapsuleCollider::_center)
        .Field("_radius", &CapsuleCollider::_radius)
        .Field("_height", &CapsuleCollider::_height)
        .Field("_direction", &CapsuleCollider::_direction);
}

GR_REGISTER_COMPONENT(CapsuleCollider);

}  // namespace engine

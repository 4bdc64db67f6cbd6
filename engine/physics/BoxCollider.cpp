/*
 * Keeps a box's centre and full size and hands them over unscaled, in the object's own space, as a
 * ColliderShape; Collider::Placement applies the scale.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    // NaN compares false with >=, so the negated test refuses it too. The throw comes before the
    // assignment and leaves the old size in place.
    if (!(size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(size.z))
        throw ArgumentOutOfRangeError("A box collider's size must be finite and not negative.");
    _size = size;
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Box;
    s.center = _center;
    s.size = _size;
    return s;
}

void BoxCollider::DeclareFields(Declaration<BoxCollider>& d) {
    d.Base<Collider>().Field("_center", &BoxCollider::_center).Field("_size", &BoxCollider::_size);
}

GR_REGISTER_COMPONENT(BoxCollider);

}  // namespace engine

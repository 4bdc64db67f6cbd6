/*
 * Holds a sphere's centre and radius and describes them to the physics module through Shape. Each
 * setter stores its value before calling ShapeChanged, so a rebuild reads the new one.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

void SphereCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    // Written as a negated comparison so that NaN is refused too; zero is accepted.
    if (!(radius >= 0.0f) || !std::isfinite(radius))
        throw ArgumentOutOfRangeError("A sphere collider's radius must be finite and not negative.");
    _radius = radius;
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Sphere;
    s.center = _center;
    s.radius = _radius;
    return s;
}

void SphereCollider::DeclareFields(Declaration<SphereCollider>& d) {
    d.Base<Collider>().Field("_center", &SphereCollider::_center).Field("_radius", &SphereCollider::_radius);
}

GR_REGISTER_COMPONENT(SphereCollider);

}  // namespace engine

#pragma once

#include "engine/physics/Collider.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// A sphere around Center. Under a non-uniform scale it grows with the largest axis.
class SphereCollider : public Collider {
public:
    static void DeclareFields(engine::Declaration<SphereCollider>& d);
    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    // Negative or non-finite radii are refused (ArgumentOutOfRangeError).
    void SetRadius(float radius);

    ColliderShape Shape() const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
};

}  // namespace engine

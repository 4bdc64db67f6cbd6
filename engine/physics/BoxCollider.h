#pragma once

#include "engine/physics/Collider.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// A box, aligned with its object's axes, around Center.
class BoxCollider : public Collider {
public:
    static void DeclareFields(engine::Declaration<BoxCollider>& d);
    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    // The full size along each axis; negative components are refused (ArgumentOutOfRangeError).
    Vector3 Size() const { return _size; }
    void SetSize(const Vector3& size);

    ColliderShape Shape() const override;

private:
    Vector3 _center;
    Vector3 _size = Vector3::One();
};

}  // namespace engine

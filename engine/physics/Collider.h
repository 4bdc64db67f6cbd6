#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/serialization/Declaration.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderSlot;
struct State;
}  // namespace physics_detail

enum class ColliderShapeKind : int32_t { Box = 0, Sphere = 1, Capsule = 2, ConvexMesh = 3 };

// A collider's volume in its own object's space, before the transform's scale.
struct ColliderShape {
    ColliderShapeKind kind = ColliderShapeKind::Box;
    Vector3 center;
    Vector3 size = Vector3::One();                 // box: full size along each axis
    float radius = 0.5f;                           // sphere, capsule
    float height = 2.0f;                           // capsule: total height, caps included
    int32_t direction = 1;                         // capsule: axis 0 = x, 1 = y, 2 = z
    const std::vector<Vector3>* points = nullptr;  // convex mesh: the points the hull wraps
    bool upright = false;                          // stands along world up whatever the rotation (controllers)
};

// The volume as it stands in the world: scale applied, placed by the transform.
struct ColliderPlacement {
    ColliderShapeKind kind = ColliderShapeKind::Box;
    Vector3 position;  // the centre of the volume
    Quaternion rotation;
    Vector3 halfExtents;                           // box
    float radius = 0.0f;                           // sphere, capsule
    float halfSegment = 0.0f;                      // capsule: half the distance between the caps' centres
    int32_t direction = 1;                         // capsule axis in the rotated frame
    Vector3 scale = Vector3::One();                // convex mesh: applied to the points
    const std::vector<Vector3>* points = nullptr;  // convex mesh, relative to position
};

// A volume on a scene object that takes part in physics: a solid that bodies rest on and queries
// hit, or a trigger volume that reports colliders entering and leaving it (trigger hooks). It
// joins the physics world while it runs (enabled, object active) and leaves it when it stops.
// Colliders on an object with a running Rigidbody, or below one, move with that body.
class Collider : public Component {
public:
    static void DeclareFields(engine::Declaration<Collider>& d);
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

    // Shared by reference: every collider holding the same material sees its changes. None means
    // PhysicMaterial::Default().
    const std::shared_ptr<PhysicMaterial>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { _material = std::move(material); }
    const PhysicMaterial& EffectiveMaterial() const { return _material ? *_material : PhysicMaterial::Default(); }

    // The running rigid body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // The volume in the collider's own space, and where it stands now (from the transform).
    virtual ColliderShape Shape() const = 0;
    ColliderPlacement Placement() const;
    // The world box around the volume.
    Bounds GetBounds() const;
    // The point of the volume nearest to position; position itself when it lies inside.
    Vector3 ClosestPoint(const Vector3& position) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // Subclasses call this when their size or centre changes.
    void ShapeChanged();
    // The collider's record in the physics world while it is in one.
    physics_detail::ColliderSlot* Slot() const { return _slot; }

private:
    friend class PhysicsWorld;
    friend struct physics_detail::State;
    physics_detail::ColliderSlot* _slot = nullptr;  // set while the collider is in a physics world
    std::shared_ptr<PhysicMaterial> _material;
    bool _isTrigger = false;
    // Code moved it while it was in the physics world: from then on it is a moving collider,
    // including after it is switched off and on again.
    bool _movedByCode = false;
};

}  // namespace engine

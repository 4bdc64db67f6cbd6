#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// Which sides a character controller's last Move touched.
enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) != CollisionFlags::None; }

// An upright capsule that code moves by displacements: it stops at solid colliders, slides along
// them, climbs steps up to StepOffset and walkable slopes up to SlopeLimit, and keeps SkinWidth
// of room around itself. It is not moved by forces; dynamic bodies collide with it. For trigger
// volumes it counts as a moving collider, so it enters and leaves them.
class CharacterController final : public Collider {
public:
    static void DeclareFields(engine::Declaration<CharacterController>& d);
    // Moves by motion (world units) and writes the transform. Returns what was touched; does
    // nothing and returns None while the controller is not running.
    CollisionFlags Move(const Vector3& motion);

    bool IsGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }
    CollisionFlags GetCollisionFlags() const { return _flags; }
    // The displacement the last Move achieved, divided by the frame time.
    Vector3 Velocity() const { return _velocity; }

    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    // The whole height, caps included; at least twice the radius.
    float Height() const { return _height; }
    void SetHeight(float height);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float SkinWidth() const { return _skinWidth; }
    void SetSkinWidth(float skinWidth);
    float StepOffset() const { return _stepOffset; }
    void SetStepOffset(float stepOffset);
    // The steepest walkable slope, in degrees (0..180).
    float SlopeLimit() const { return _slopeLimit; }
    void SetSlopeLimit(float degrees);
    // Moves shorter than this are skipped.
    float MinMoveDistance() const { return _minMoveDistance; }
    void SetMinMoveDistance(float distance);
    // Whether a Move first pushes the capsule out of solid colliders it overlaps.
    bool EnableOverlapRecovery() const { return _enableOverlapRecovery; }
    void SetEnableOverlapRecovery(bool enable) { _enableOverlapRecovery = enable; }

    ColliderShape Shape() const override;

private:
    Vector3 _center;
    Vector3 _velocity;
    float _height = 2.0f;
    float _radius = 0.5f;
    float _skinWidth = 0.08f;
    float _stepOffset = 0.3f;
    float _slopeLimit = 45.0f;
    float _minMoveDistance = 0.001f;
    CollisionFlags _flags = CollisionFlags::None;
    bool _enableOverlapRecovery = true;
};

}  // namespace engine

#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/Declaration.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
struct State;
}  // namespace physics_detail

// How a force call changes a body. Force and Acceleration act over one fixed step (they add up
// until the next step); Impulse and VelocityChange change the velocity at once. Acceleration and
// VelocityChange ignore the mass.
enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Makes its scene object a physical body: the colliders on the object and below it (down to
// another rigid body) form its volume. A dynamic body is moved by the simulation, which writes
// its transform after each fixed step; a kinematic body follows its transform and pushes dynamic
// bodies aside. A transform moved by code teleports either kind at the next fixed step.
// Units: metres, kilograms, seconds; angular values in radians per second.
class Rigidbody final : public Component {
public:
    static void DeclareFields(engine::Declaration<Rigidbody>& d);
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    // Positive and finite (ArgumentOutOfRangeError otherwise).
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);

    // Each fixed step the velocity is divided by (1 + drag x step); the same for the angular
    // velocity with the angular drag. Not negative.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);

    // Contact solver passes. The solver handles all awake bodies together and uses the largest
    // count among them. At least 1.
    int32_t SolverIterations() const { return _solverIterations; }
    void SetSolverIterations(int32_t iterations);
    // Kept for the content; the solver has no separate velocity pass.
    int32_t SolverVelocityIterations() const { return _solverVelocityIterations; }
    void SetSolverVelocityIterations(int32_t iterations);
    // The fastest the solver moves this body out of an overlap, in metres per second.
    float MaxDepenetrationVelocity() const { return _maxDepenetrationVelocity; }
    void SetMaxDepenetrationVelocity(float speed);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // The explosion law (docs/physics.md): with d the distance from explosionPosition to the body,
    // nothing happens when explosionRadius > 0 and d > explosionRadius; otherwise the body gets
    // explosionForce x (1 - d / explosionRadius) (the full force for radius 0) along the
    // direction from the explosion point lowered by upwardsModifier to the body, applied at its
    // origin in the given mode.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Bodies at rest fall asleep and cost nothing until something touches or pushes them.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Where the simulation has the body (the transform's placement until the body first steps).
    Vector3 Position() const;
    Quaternion Rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::State;
    void Apply(const Vector3& linear, const Vector3& angular, const Vector3* atPoint, ForceMode mode, bool torque);

    physics_detail::BodyRecord* _record = nullptr;
    Vector3 _velocity;
    Vector3 _angularVelocity;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    float _maxDepenetrationVelocity = Math::Infinity;
    int32_t _solverIterations = 6;
    int32_t _solverVelocityIterations = 1;
    bool _isKinematic = false;
    bool _useGravity = true;
};

}  // namespace engine

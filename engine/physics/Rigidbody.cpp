/*
 * Keeps a body's settings in plain fields and, while _record is set, passes changes that cannot
 * wait on to the Bullet object behind it. OnEnable and OnDisable register and unregister the
 * component with the world's PhysicsWorld; without a record the setters only store and the force
 * calls do nothing. Velocities are read from Bullet for a dynamic body and from the fields
 * otherwise. All force calls check their input first and end in Apply, which handles the modes and
 * wakes the body.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsState.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

using namespace physics_detail;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckVector(const Vector3& v, const char* what) {
    if (!Finite(v)) throw ArgumentOutOfRangeError(std::string("A rigid body's ") + what + " must be finite.");
}

// Infinity passes, so the default maximum depenetration velocity can also be set by hand. NaN is
// refused because it fails every comparison.
void CheckNonNegative(float value, const char* what) {
    if (!(value >= 0.0f) || std::isnan(value))
        throw ArgumentOutOfRangeError(std::string("A rigid body's ") + what + " must not be negative.");
}

}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Of(Owner().GetWorld()).Register(*this); }

// Looks the physics world up with FindSystem instead of Of, so disabling a body never makes a
// physics world just to leave it.
void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = Owner().GetWorld().FindSystem<PhysicsWorld>()) world->Unregister(*this);
}

void Rigidbody::SetMass(float mass) {
    if (!(mass > 0.0f) || !std::isfinite(mass))
        throw ArgumentOutOfRangeError("A rigid body's mass must be positive and finite, not " + std::to_string(mass) +
                                      ".");
    _mass = mass;
    // The mass is only marked here; the next State::Flush hands it to Bullet, so several changes
    // in a row cost one update.
    if (_record != nullptr) PhysicsWorld::Of(Owner().GetWorld()).GetState().MarkMassDirty(*_record);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (_isKinematic == isKinematic) return;
    _isKinematic = isKinematic;
    if (_record == nullptr) return;
    State& s = PhysicsWorld::Of(Owner().GetWorld()).GetState();
    BodyRecord& body = *_record;
    btRigidBody& object = *body.carrier.object;
    // The broadphase pairs kinematic and dynamic bodies differently: take the body out and put it
    // back so every pair is judged again. A body made dynamic starts from rest.
    s.RemoveCarrier(body.carrier);
    // The kind may change only while the carrier is out of the world, since the pair filter judges
    // by it when the carrier is added again. The dynamicBodies count has to follow the kind; the
    // early return for an unchanged value keeps it from being counted twice.
    body.carrier.kind = isKinematic ? CarrierKind::Kinematic : CarrierKind::Dynamic;
    if (isKinematic)
        --s.dynamicBodies;
    else
        ++s.dynamicBodies;
    object.setLinearVelocity(btVector3(0, 0, 0));
    object.setAngularVelocity(btVector3(0, 0, 0));
    object.clearForces();
    // Restarts the body from where its transform stands now, not from Bullet's last placement.
    object.setCenterOfMassTransform(btTransform(ToBt(body.transform->Rotation()), ToBt(body.transform->Position())));
    s.UpdateMass(body);
    s.AddCarrier(body.carrier, object.getCollisionFlags());
    // Comes after UpdateMass because Bullet turns the acceleration into a force using the mass set
    // at that moment.
    if (!isKinematic) object.setGravity(_useGravity ? ToBt(s.gravity) : btVector3(0, 0, 0));
    // Forced, so the state changes whatever it was before; with the timer at zero the body must
    // rest for the full time again before it may sleep.
    object.forceActivationState(ACTIVE_TAG);
    object.setDeactivationTime(0);
    // Triggers riding on the body stay moving colliders either way; nothing else to redo.
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_record == nullptr) return;
    btRigidBody& object = *_record->carrier.object;
    const int flags = object.getFlags();
    // The flag only stops Bullet from handing the world's gravity to the body. Gravity the body
    // already has stays in effect, which is why it is also set directly below.
    object.setFlags(useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
    if (_record->carrier.IsDynamic()) {
        const State& s = PhysicsWorld::Of(Owner().GetWorld()).GetState();
        object.setGravity(useGravity ? ToBt(s.gravity) : btVector3(0, 0, 0));
        // A sleeping body is not moved, so without this one that just got gravity would keep
        // hanging in the air.
        object.activate(true);
    }
}

Vector3 Rigidbody::Velocity() const {
    // The simulation changes a dynamic body's velocity in Bullet only; _velocity holds the last
    // value set by code.
    if (_record != nullptr && _record->carrier.IsDynamic()) return FromBt(_record->carrier.object->getLinearVelocity());
    return _velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    CheckVector(velocity, "velocity");
    _velocity = velocity;
    if (_record != nullptr && _record->carrier.IsDynamic()) {
        _record->carrier.object->setLinearVelocity(ToBt(velocity));
        _record->carrier.object->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    if (_record != nullptr && _record->carrier.IsDynamic())
        return FromBt(_record->carrier.object->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    CheckVector(angularVelocity, "angular velocity");
    _angularVelocity = angularVelocity;
    if (_record != nullptr && _record->carrier.IsDynamic()) {
        _record->carrier.object->setAngularVelocity(ToBt(angularVelocity));
        _record->carrier.object->activate(true);
    }
}

// Stores the value only: no Bullet call is made and a sleeping body stays asleep.
void Rigidbody::SetDrag(float drag) {
    CheckNonNegative(drag, "drag");
    _drag = drag;
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    CheckNonNegative(angularDrag, "angular drag");
    _angularDrag = angularDrag;
}

void Rigidbody::SetSolverIterations(int32_t iterations) {
    if (iterations < 1) throw ArgumentOutOfRangeError("A rigid body needs at least one solver iteration.");
    _solverIterations = iterations;
}

void Rigidbody::SetSolverVelocityIterations(int32_t iterations) {
    if (iterations < 1) throw ArgumentOutOfRangeError("A rigid body needs at least one solver velocity iteration.");
    _solverVelocityIterations = iterations;
}

void Rigidbody::SetMaxDepenetrationVelocity(float speed) {
    CheckNonNegative(speed, "maximum depenetration velocity");
    _maxDepenetrationVelocity = speed;
    // The record has its own copy of the limit, so both must change together.
    if (_record != nullptr) _record->maxDepenetration = speed;
}

// Uses angular when torque is true and linear otherwise, both in world axes. atPoint is a world
// position, or null to push at the centre of mass. Kinematic and unregistered bodies ignore the
// call, and a zero vector returns before the body is woken.
void Rigidbody::Apply(const Vector3& linear, const Vector3& angular, const Vector3* atPoint, ForceMode mode,
                      bool torque) {
    if (_record == nullptr || !_record->carrier.IsDynamic()) return;
    btRigidBody& object = *_record->carrier.object;
    const btVector3 f = ToBt(torque ? angular : linear);
    if (f.isZero()) return;
    object.activate(true);
    if (torque) {
        // Acceleration and velocity change are in radians per second (squared): scale by the
        // inertia so that the mass does not matter, as for the linear forms.
        const btMatrix3x3 inertia = object.getInvInertiaTensorWorld().inverse();
        switch (mode) {
            case ForceMode::Force: object.applyTorque(f); break;
            // Bullet multiplies a torque by the inverse inertia, so inertia times f comes out as
            // exactly f of angular acceleration.
            case ForceMode::Acceleration: object.applyTorque(inertia * f); break;
            case ForceMode::Impulse: object.applyTorqueImpulse(f); break;
            case ForceMode::VelocityChange: object.setAngularVelocity(object.getAngularVelocity() + f); break;
        }
        return;
    }
    // The lever arm from the centre of mass; zero means no spin. A force of (0, 10, 0) one metre
    // along x adds a torque of (0, 0, 10).
    const btVector3 rel = atPoint != nullptr ? ToBt(*atPoint) - object.getCenterOfMassPosition() : btVector3(0, 0, 0);
    switch (mode) {
        case ForceMode::Force: object.applyForce(f, rel); break;
        // Bullet divides by the mass, which cancels this factor: an acceleration of 3 on 4 kg
        // becomes a force of 12, and 12 / 4 is 3 again.
        case ForceMode::Acceleration: object.applyForce(f * _mass, rel); break;
        case ForceMode::Impulse: object.applyImpulse(f, rel); break;
        // Away from the centre the change must also spin the body, so it goes through an impulse
        // scaled by the mass; the linear part still comes out as f.
        case ForceMode::VelocityChange:
            if (atPoint == nullptr)
                object.setLinearVelocity(object.getLinearVelocity() + f);
            else
                object.applyImpulse(f * _mass, rel);
            break;
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    CheckVector(force, "force");
    Apply(force, Vector3::Zero(), nullptr, mode, false);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    CheckVector(force, "force");
    // Turned into world axes with the rotation at the time of the call; the force does not turn
    // with the body afterwards.
    Apply(Rotation() * force, Vector3::Zero(), nullptr, mode, false);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    CheckVector(torque, "torque");
    Apply(Vector3::Zero(), torque, nullptr, mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    CheckVector(force, "force");
    CheckVector(position, "force position");
    Apply(force, Vector3::Zero(), &position, mode, false);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(explosionForce) || !std::isfinite(explosionRadius) || !std::isfinite(upwardsModifier))
        throw ArgumentOutOfRangeError("An explosion's force, radius and upward modifier must be finite.");
    CheckVector(explosionPosition, "explosion position");
    if (explosionRadius < 0.0f) throw ArgumentOutOfRangeError("An explosion's radius must not be negative.");
    // Only the body's origin counts: a large body that reaches into the radius while its origin
    // lies outside gets nothing.
    const Vector3 body = Position();
    const float distance = Vector3::Distance(body, explosionPosition);
    if (explosionRadius > 0.0f && distance > explosionRadius) return;
    // Uses the distance to the real blast point, not the lowered one. With radius 10, distance 4
    // and force 500 the factor is 0.6 and the push 300. At exactly the radius it is 0, and Apply
    // then leaves the body asleep.
    const float falloff = explosionRadius > 0.0f ? 1.0f - distance / explosionRadius : 1.0f;
    // Lowering the blast point makes the push point upward more: debris flies up, not just out.
    const Vector3 origin = explosionPosition - Vector3::Up() * upwardsModifier;
    Vector3 direction = (body - origin).Normalized();
    // A body right on the lowered point has no direction away from it, so it is pushed straight
    // up.
    if (direction == Vector3::Zero()) direction = Vector3::Up();
    AddForce(direction * (explosionForce * falloff), mode);
}

bool Rigidbody::IsSleeping() const {
    if (_record == nullptr) return false;
    // A body that is merely about to fall asleep still counts as awake.
    return _record->carrier.object->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (_record == nullptr || !_record->carrier.IsDynamic()) return;
    btRigidBody& object = *_record->carrier.object;
    // Cleared so that the body does not carry on with its old motion when something wakes it.
    object.setLinearVelocity(btVector3(0, 0, 0));
    object.setAngularVelocity(btVector3(0, 0, 0));
    object.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_record != nullptr) _record->carrier.object->activate(true);
}

Vector3 Rigidbody::Position() const {
    // A transform moved by code shows up here only after the physics world has synchronised it.
    if (_record != nullptr) return FromBt(_record->carrier.object->getWorldTransform().getOrigin());
    return GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
    if (_record != nullptr) return FromBt(_record->carrier.object->getWorldTransform().getRotation());
    return GetTransform().Rotation();
}

// The velocities are runtime state and are left out, as is the record pointer.
void Rigidbody::DeclareFields(Declaration<Rigidbody>& d) {
    d.Field("_mass", &Rigidbody::_mass)
        .Field("_drag", &Rigidbody::_drag)
        .Field("_angularDrag", &Rigidbody::_angularDrag)
        .Field("_useGravity", &Rigidbody::_useGravity)
        .Field("_isKinematic", &Rigidbody::_isKinematic)
        .Field("_solverIterations", &Rigidbody::_solverIterations)
        .Field("_solverVelocityIterations", &Rigidbody::_solverVelocityIterations)
        .Field("_maxDepenetrationVelocity", &Rigidbody::_maxDepenetrationVelocity);
}

GR_REGISTER_COMPONENT(Rigidbody);

}  // namespace engine

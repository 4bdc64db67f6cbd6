/*
 * Records the local pose of every shard once, pushes the shards apart from a timed routine and
 * restores the poses when the set is disabled. PlayExplosion shows the set and starts Explode,
 * which waits out the delay, applies the force, lets the shards lie and then hides the set or
 * returns it to the pool. The bodies, start positions and start rotations share one index, so the
 * three lists must be filled and cleared together.
 */
#include "game/fx/RigidbodyShardsExplosionFX.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void RigidbodyShardsExplosionFX::OnCreate() {
    std::vector<engine::Rigidbody*> bodies;
    Owner().GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    _rigidbodies.clear();
    _startPositions.clear();
    _startRotations.clear();
    for (engine::Rigidbody* body : bodies) {
        // Shards are made overlapping: they should drift apart, not pop.
        body->SetMaxDepenetrationVelocity(1);
        // One position and one velocity pass per shard keep the solving cheap, at the price of
        // less exact contacts.
        body->SetSolverIterations(1);
        body->SetSolverVelocityIterations(1);
        _rigidbodies.emplace_back(body);
        // Local poses, so a set that is moved or put under another parent is still restored in its
        // own frame.
        _startPositions.push_back(body->GetTransform().LocalPosition());
        _startRotations.push_back(body->GetTransform().LocalRotation());
    }
}

void RigidbodyShardsExplosionFX::OnDisable() { ResetTransforms(); }

// Shards are not put back first: a call while the set still shows pushes them from wherever they
// lie.
void RigidbodyShardsExplosionFX::PlayExplosion(const engine::Vector3& explosionPosition) {
    GetTransform().SetLocalPosition(engine::Vector3::Zero());
    Owner().SetActive(true);
    // Without this the earlier routine would still hide the set: with no delay, a second burst 2
    // seconds after the first would vanish after 1.5 seconds instead of 3.5.
    engine::Routines::StopAll(*this);
    engine::Routines::Start(*this, Explode(explosionPosition));
}

void RigidbodyShardsExplosionFX::PlayExplosionFromHere() {
    // Where the set sits once PlayExplosion has put it back on its parent.
    const engine::Transform* parent = GetTransform().Parent();
    PlayExplosion(parent != nullptr ? parent->Position() : GetTransform().Position());
}

// The point is taken by value because the routine outlives the call; a reference could dangle once
// it resumes after a wait.
engine::Routine RigidbodyShardsExplosionFX::Explode(engine::Vector3 point) {
    if (_delay > 0) co_await engine::Wait::Seconds(_delay);
    // A point of (4, 7, 2) becomes (4, 1, 2).
    point.y = ExplosionHeight;
    // VelocityChange ignores mass, so heavy and light shards are thrown alike.
    for (const engine::Ref<engine::Rigidbody>& ref : _rigidbodies)
        if (engine::Rigidbody* body = ref.Get())
            body->AddExplosionForce(_explosionForce, point, ExplosionRadius, _upwardModifier,
                                    engine::ForceMode::VelocityChange);
    co_await engine::Wait::Seconds(ShowDuration);
    if (IsOriginal())
        Owner().SetActive(false);
    else
        Unspawn();
}

void RigidbodyShardsExplosionFX::ResetTransforms() {
    for (std::size_t i = 0; i < _rigidbodies.size(); ++i) {
        engine::Rigidbody* body = _rigidbodies[i].Get();
        // An empty entry is skipped rather than erased, so later shards keep their own start
        // poses.
        if (body == nullptr) continue;
        body->SetVelocity(engine::Vector3::Zero());
        // At rest means not spinning either.
        body->SetAngularVelocity(engine::Vector3::Zero());
        body->GetTransform().SetLocalPositionAndRotation(_startPositions[i], _startRotations[i]);
    }
}

void RigidbodyShardsExplosionFX::DeclareFields(engine::Declaration<RigidbodyShardsExplosionFX>& d) {
    d.Field("_delay", &RigidbodyShardsExplosionFX::_delay)
        .Field("_explosionForce", &RigidbodyShardsExplosionFX::_explosionForce)
        .Field("_upwardModifier", &RigidbodyShardsExplosionFX::_upwardModifier)
        .Method("ResetTransforms", &RigidbodyShardsExplosionFX::ResetTransforms)
        .Method("PlayExplosionFromHere", &RigidbodyShardsExplosionFX::PlayExplosionFromHere);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::RigidbodyShardsExplosionFX);

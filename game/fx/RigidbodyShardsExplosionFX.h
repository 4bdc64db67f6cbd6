#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "library/pool/PoolItem.h"

namespace engine {
class Rigidbody;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A set of rigid-body shards that bursts from a point, lies about for a while and hides itself;
// hiding puts every shard back in its place at rest, so the set is whole for the next burst. A
// set handed out by the pool hides by going back to it; a set placed in a scene (its own
// original) just hides, ready for its next burst.
class RigidbodyShardsExplosionFX : public library::PoolItem {
public:
    static constexpr float ExplosionRadius = 3;
    // The height the burst comes from, whatever point is passed.
    static constexpr float ExplosionHeight = 1;
    // Seconds of scaled time from the burst until the set hides.
    static constexpr float ShowDuration = 3.5f;

    // Shows the set at its parent's origin and bursts it from the point (world space; its height
    // is replaced), after _delay seconds when that is positive. A new burst while one is still
    // showing replaces the old one's timing.
    void PlayExplosion(const engine::Vector3& explosionPosition);
    // The same from where the shards stand (scene events have no point to hand over).
    void PlayExplosionFromHere();
    // Every shard back where it was made, without velocity.
    void ResetTransforms();

    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

    void OnCreate() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<RigidbodyShardsExplosionFX>& d);

private:
    engine::Routine Explode(engine::Vector3 point);

    // editor-set
    float _delay = -1;
    float _explosionForce = 12;
    float _upwardModifier = 1;

    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    std::vector<engine::Vector3> _startPositions;
    std::vector<engine::Quaternion> _startRotations;
};

}  // namespace game

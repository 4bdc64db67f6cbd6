/*
 * Bursts a shards set parented to this object, reusing the last one spawned while it is still
 * showing here and asking the pool for another otherwise. The set runs its own timing, so nothing
 * here waits for it or returns it.
 */
#include "game/fx/ShardsBurstPoint.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/fx/RigidbodyShardsExplosionFX.h"
#include "library/pool/Pool.h"

namespace game {

void ShardsBurstPoint::PlayExplosionFromHere() {
    RigidbodyShardsExplosionFX* original = _shards.Get();
    if (original == nullptr) {
        engine::Log::Warning("ShardsBurstPoint on '" + std::string(Owner().Name()) +
                                 "' has no _shards: nothing bursts.",
                             this);
        return;
    }
    // A second burst of the same wall while its set still shows bursts that set again.
    RigidbodyShardsExplosionFX* shards = _spawned.Get();
    // The remembered set may have gone back to the pool and been handed to another spot. It is
    // reused only if it is out of the pool, active and still under this transform; otherwise the
    // burst would disturb someone else's set.
    if (shards == nullptr || shards->AvailableAtPool() || !shards->Owner().ActiveSelf() ||
        shards->GetTransform().Parent() != &GetTransform()) {
        shards = &library::Pool::Instance().Spawn(*original, &GetTransform(), false);
        _spawned = shards;
    }
    shards->PlayExplosionFromHere();
}

void ShardsBurstPoint::DeclareFields(engine::Declaration<ShardsBurstPoint>& d) {
    d.Field("_shards", &ShardsBurstPoint::_shards)
        .Method("PlayExplosionFromHere", &ShardsBurstPoint::PlayExplosionFromHere);
}

// The reference is not cleared when the set hides, so the result may already be back in the pool.
RigidbodyShardsExplosionFX* ShardsBurstPoint::Shards() const { return _spawned.Get(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::ShardsBurstPoint);

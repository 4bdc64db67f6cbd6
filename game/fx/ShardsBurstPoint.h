#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class RigidbodyShardsExplosionFX;

// Where a wall's shards burst from: the set comes from the pool when the wall bursts, is put on
// this spot and bursts from it, and goes back to the pool by itself once it has hidden.
class ShardsBurstPoint : public engine::Component {
public:
    // The set that burst here last, or none.
    RigidbodyShardsExplosionFX* Shards() const;

    // Spawns the set under this spot and bursts it from here (for scene events).
    void PlayExplosionFromHere();

    static void DeclareFields(engine::Declaration<ShardsBurstPoint>& d);

private:
    // editor-set: the set's template
    engine::Ref<RigidbodyShardsExplosionFX> _shards;

    engine::Ref<RigidbodyShardsExplosionFX> _spawned;
};

}  // namespace game

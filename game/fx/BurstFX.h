#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class DestroyableWall;
class PoolableParticleFX;

// A short burst of particles from the pool where something happened: a pickup taken, a wall
// bursting. Scene events call Play; on a wall's object it plays by itself when the wall bursts,
// whoever burst it (the runner's contact, or the enemy's flight at the end).
//
// At a graphics level without decoration (engine::QualitySettings::Decoration) it plays nothing.
//
// The one tricky rule: it plays once per enabling. A pickup is reached by several of the runner's
// colliders in one step, and a wall bursts again at the fifth contact; both are one event to the
// eye, and a second burst would only cost draws.
class BurstFX : public engine::Component {
public:
    // Spawns the effect at this object's position plus the offset (in its own axes), once.
    void Play();
    bool Played() const { return _played; }

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<BurstFX>& d);

private:
    void WallBurst(DestroyableWall& wall);

    // editor-set
    engine::Ref<PoolableParticleFX> _effect;  // the effect's template
    engine::Vector3 _offset;

    bool _played = false;
    engine::Ref<DestroyableWall> _wall;
};

}  // namespace game

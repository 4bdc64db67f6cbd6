#pragma once

#include "engine/core/Ref.h"
#include "library/pool/PoolItem.h"

namespace engine {
class ParticleSystem;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A particle effect that goes back to the pool by itself once its particles are gone: spawn it,
// and the system's stop (playing stopped and the last particle dead) unspawns it. An effect
// placed straight in a scene is its own original, so its stop queues it for destruction.
class PoolableParticleFX : public library::PoolItem {
public:
    engine::ParticleSystem* ParticleSystem() const;

    void OnCreate() override;
    void OnParticleSystemStopped() override;

    static void DeclareFields(engine::Declaration<PoolableParticleFX>& d);

private:
    engine::Ref<engine::ParticleSystem> _particleSystem;
};

}  // namespace game

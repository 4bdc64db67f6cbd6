#include "game/gameplay/PoolableParticleFX.h"

#include "engine/core/SceneObject.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void PoolableParticleFX::OnCreate() {
    // The effect cannot do without its system: one is added when the object has none.
    engine::ParticleSystem* system = GetComponent<engine::ParticleSystem>();
    if (system == nullptr) system = &Owner().AddComponent<engine::ParticleSystem>();
    _particleSystem = system;
}

void PoolableParticleFX::OnParticleSystemStopped() { Unspawn(); }

void PoolableParticleFX::DeclareFields(engine::Declaration<PoolableParticleFX>&) {}

engine::ParticleSystem* PoolableParticleFX::ParticleSystem() const { return _particleSystem.Get(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::PoolableParticleFX);

/*
 * Spawns one pooled particle effect at this object, either when Play is called or when a
 * DestroyableWall on the same object raises OnBurst. Enabling clears the once-only flag and
 * subscribes to the wall, and disabling unsubscribes, so a fresh burst needs the component to be
 * enabled again.
 */
#include "game/fx/BurstFX.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/MathFields.h"
#include "game/gameplay/PoolableParticleFX.h"
#include "game/track/DestroyableWall.h"
#include "library/pool/Pool.h"

namespace game {

void BurstFX::OnEnable() {
    _played = false;
    if (DestroyableWall* wall = GetComponent<DestroyableWall>()) {
        // Remembered so that OnDisable removes the handler from the same wall it was added to.
        _wall = wall;
        wall->OnBurst.Add(this, &BurstFX::WallBurst);
    }
}

void BurstFX::OnDisable() {
    if (DestroyableWall* wall = _wall.Get()) wall->OnBurst.Remove(this, &BurstFX::WallBurst);
    _wall = nullptr;
}

void BurstFX::WallBurst(DestroyableWall&) { Play(); }

void BurstFX::Play() {
    if (_played) return;
    PoolableParticleFX* original = _effect.Get();
    if (original == nullptr) {
        engine::Log::Warning("BurstFX on '" + std::string(Owner().Name()) + "' has no _effect: nothing bursts.", this);
        return;
    }
    // Set after the template check, so a missing _effect warns on each call, but before the
    // decoration check, so Played() turns true even when nothing is drawn.
    _played = true;
    // Leaving a burst out changes nothing but the picture: the effect runs on its own random
    // source and touches nothing of play.
    if (!engine::QualitySettings::Decoration()) return;
    // The offset turns with this object, while the effect itself is spawned with no rotation.
    const engine::Transform& t = GetTransform();
    PoolableParticleFX& fx =
        library::Pool::Instance().Spawn(*original, t.TransformPoint(_offset), engine::Quaternion::Identity());
    // A copy handed out again starts its burst over.
    if (engine::ParticleSystem* system = fx.ParticleSystem()) {
        system->Clear();
        system->Play();
    }
}

void BurstFX::DeclareFields(engine::Declaration<BurstFX>& d) {
    d.Field("_effect", &BurstFX::_effect).Field("_offset", &BurstFX::_offset).Method("Play", &BurstFX::Play);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::BurstFX);

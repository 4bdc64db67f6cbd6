/*
 * Turns particle collisions into sound for a limited time after each enabling. OnCreate looks up
 * the components, OnEnable stamps the start time and turns collision messages on, and each message
 * then passes through a time check, an event fetch and a volume calculation before it reaches
 * PlayRandomized.
 */
#include "library/effects/AudioFromParticleCollision.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/effects/AudioSourcePlus.h"

namespace library {

void AudioFromParticleCollision::OnCreate() {
    engine::ParticleSystem* system = GetComponent<engine::ParticleSystem>();
    _particleSystem = system;
    _collisionModule = system != nullptr ? &system->Collision() : nullptr;
    _audioSourcePlus = GetComponent<AudioSourcePlus>();
}

void AudioFromParticleCollision::SendCollisions(bool send) {
    // The module pointer points into the particle system, so the reference is tested before the
    // pointer is used.
    if (_particleSystem && _collisionModule != nullptr) _collisionModule->sendCollisionMessages = send;
}

void AudioFromParticleCollision::OnEnable() {
    _startTime = engine::Time::GameTime();
    SendCollisions(true);
}

void AudioFromParticleCollision::OnDisable() { SendCollisions(false); }

void AudioFromParticleCollision::OnParticleCollision(engine::SceneObject& other) {
    // No timer runs: the first collision to arrive after the duration switches the messages off
    // and is itself silent. At exactly 2 seconds with the default duration, a collision still
    // plays.
    if (engine::Time::GameTime() - _startTime > _duration) {
        SendCollisions(false);
        return;
    }
    engine::ParticleSystem* system = _particleSystem.Get();
    if (system == nullptr) return;
    _collisionEvents.clear();
    if (system->GetCollisionEvents(other, _collisionEvents) <= 0) return;
    const std::optional<float> volume = VolumeScaleOf(_collisionEvents);
    if (!volume) return;
    if (AudioSourcePlus* sound = _audioSourcePlus.Get()) sound->PlayRandomized(*volume);
}

// Comparing squared speeds avoids a square root. An empty span leaves the maximum at 0 and so
// gives none. The result has no upper limit: 20 units/s gives 400 / 100 = 4.
std::optional<float> AudioFromParticleCollision::VolumeScaleOf(std::span<const engine::ParticleCollisionEvent> events) {
    float fastest = 0;
    for (const engine::ParticleCollisionEvent& e : events) fastest = std::max(fastest, e.velocity.SqrMagnitude());
    if (fastest < MinimumSquaredSpeed) return std::nullopt;
    return fastest / SquaredSpeedPerVolume;
}

void AudioFromParticleCollision::DeclareFields(engine::Declaration<AudioFromParticleCollision>& d) {
    d.Field("_duration", &AudioFromParticleCollision::_duration);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::AudioFromParticleCollision);

#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/components/ParticleSystem.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

class AudioSourcePlus;

// Makes a particle system's collisions heard through the AudioSourcePlus beside it, for
// Duration seconds of game time after each enabling: each collision plays at a volume scale of
// the fastest particle's squared speed / 100 (5 units/s gives 0.25), and particles slower than
// 1 unit/s make no sound. After the duration the system stops sending collision notifications
// until the next enabling.
class AudioFromParticleCollision : public engine::Component {
public:
    // Squared speeds below this are silent.
    static constexpr float MinimumSquaredSpeed = 1.0f;
    static constexpr float SquaredSpeedPerVolume = 100.0f;

    // The volume scale the collisions call for, or none when they are too slow to be heard.
    static std::optional<float> VolumeScaleOf(std::span<const engine::ParticleCollisionEvent> events);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnParticleCollision(engine::SceneObject& other) override;

    static void DeclareFields(engine::Declaration<AudioFromParticleCollision>& d);

private:
    void SendCollisions(bool send);

    float _duration = 2;  // editor-set, seconds
    engine::Ref<engine::ParticleSystem> _particleSystem;
    engine::ParticleSystem::CollisionModule* _collisionModule = nullptr;
    std::vector<engine::ParticleCollisionEvent> _collisionEvents;  // reused
    engine::Ref<AudioSourcePlus> _audioSourcePlus;
    double _startTime = 0;
};

}  // namespace library

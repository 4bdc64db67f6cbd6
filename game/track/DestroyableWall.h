#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Rigidbody;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class GameCharacter;

// A wall of kinematic pieces on the track with a trigger volume in front of it. The runner's
// colliders touch it one after another: the first contacts time the punch by the skin shown, the
// 4th and 5th burst the pieces from the contact point, later ones are ignored. The enemy bursts it
// with its second contact.
class DestroyableWall : public engine::Component {
public:
    // Contacts after which the wall bursts (the burst repeats once more, then contacts are ignored).
    static constexpr int32_t BurstAfter = 3;
    static constexpr int32_t LastCountedContact = 5;
    static constexpr int32_t EnemyBurstContact = 2;
    static constexpr float ExplosionForce = 1500;
    static constexpr float ExplosionRadius = 5;
    // Seconds.
    static constexpr float ShrinkDuration = 1;
    static constexpr float ShakeDuration = 0.1f;
    static constexpr float ShakeStrength = 0.5f;
    static constexpr int32_t ShakeVibrations = 2;
    static constexpr float ShakeRandomness = 90;

    // Makes every piece dynamic, pushes it away from position (world space), shrinks it away over
    // a second and shakes the main camera.
    void Destroy(const engine::Vector3& position);
    // Fires the punch of the player's current skin when this contact is that skin's turn.
    void SetAnimation(GameCharacter& player);

    // Raised at every burst, after the pieces were set flying (the level's feel answers it).
    engine::Event<DestroyableWall&> OnBurst;

    int32_t CollisionNumber() const { return _collisionNumber; }
    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<DestroyableWall>& d);

private:
    int32_t _collisionNumber = 0;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    int32_t _lastSkinIndex = -1;
};

}  // namespace game

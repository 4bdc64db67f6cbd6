/*
 * Counts trigger contacts on a wall and turns them into punches and bursts. OnCreate collects the
 * pieces and freezes them; OnTriggerEnter raises the one counter that runner and enemy share, then
 * either leaves the contact to SetAnimation or calls Destroy. SetAnimation may set that counter
 * back when the skin changes, so the count is one of contacts since the last change, not of all
 * contacts. Destroy does not touch the counter and can run again on the pieces that are left.
 */
#include "game/track/DestroyableWall.h"

#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/base/TimeMode.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/EnemyCharacter.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "library/camera/TargetCamera.h"

namespace game {

namespace {

constexpr const char* PunchClipName = "WallPunch";

// The first clip the base layer of the skin's animator plays (while a punch is blending in, that
// is still the run it leaves).
bool IsPunching(const GameCharacter& character) {
    const engine::Animator* animator = character.Animator();
    if (animator == nullptr) return false;
    const std::vector<engine::Animator::ClipInfo> clips = animator->CurrentClips(0);
    return !clips.empty() && clips.front().clip != nullptr && clips.front().clip->Name() == PunchClipName;
}

}  // namespace

void DestroyableWall::OnCreate() {
    std::vector<engine::Rigidbody*> bodies;
    Owner().GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    _rigidbodies.clear();
    _rigidbodies.reserve(bodies.size());
    for (engine::Rigidbody* body : bodies) {
        // Kinematic bodies ignore forces, so the pieces stand still until Destroy releases them.
        body->SetIsKinematic(true);
        _rigidbodies.emplace_back(body);
    }
}

void DestroyableWall::OnTriggerEnter(engine::Collider& other) {
    if (other.Owner().GetComponent<EnemyCharacter>() != nullptr) {
        // Tests for the exact count, so further enemy contacts burst nothing. A runner's contact
        // before it counts too: one of each is enough.
        if (++_collisionNumber == EnemyBurstContact) Destroy(other.GetTransform().Position());
        return;
    }
    if (_collisionNumber >= LastCountedContact) return;
    GameCharacter* character = GameCharacter::Of(other);
    if (character == nullptr) return;

    // The contact is counted before the god mode and punch tests below, so contacts that trigger
    // no animation still bring the burst nearer.
    if (++_collisionNumber > BurstAfter) {
        Destroy(other.GetTransform().Position());
        return;
    }
    const PlayerInfo* player = character->GetComponent<PlayerInfo>();
    if (player != nullptr && player->IsGodMode()) return;
    // A punch already playing is not triggered again by the next collider of the same runner.
    if (IsPunching(*character)) return;
    SetAnimation(*character);
}

void DestroyableWall::SetAnimation(GameCharacter& player) {
    const PlayerInfo* info = player.GetComponent<PlayerInfo>();
    // Without a PlayerInfo the skin is -1, which matches no punch.
    const int32_t skin = info != nullptr ? info->ShapeIndex() : -1;
    bool punch = false;
    if (skin != _lastSkinIndex) {
        // Another skin, another rhythm: its count starts over with this contact.
        _lastSkinIndex = skin;
        // This also puts the burst off: a change at the third contact makes it the first, and the
        // wall bursts three contacts later.
        _collisionNumber = 1;
        punch = skin == 2;
    } else {
        // With an unchanged skin, skin 1 punches at the second contact and skin 0 at the third.
        // Skin 2 normally punches in the branch above, since its first contact is also the change.
        punch = (_collisionNumber == 1 && skin == 2) || (_collisionNumber == 2 && skin == 1) ||
                (_collisionNumber == 3 && skin == 0);
    }
    if (!punch) return;
    if (engine::Animator* animator = player.Animator()) animator->SetTrigger(AnimatorHash::Hit);
}

void DestroyableWall::Destroy(const engine::Vector3& position) {
    for (const engine::Ref<engine::Rigidbody>& ref : _rigidbodies) {
        engine::Rigidbody* body = ref.Get();
        if (body == nullptr) continue;  // shrunk away by an earlier burst, or gone with its piece
        // Must come before the force, which would have no effect on a body that is still
        // kinematic.
        body->SetIsKinematic(false);
        body->AddExplosionForce(ExplosionForce, position, ExplosionRadius, 0.0f, engine::ForceMode::Force);
        engine::Tweens::Scale(body->GetTransform(), 0.0f, ShrinkDuration)
            .SetEase(engine::Ease::Linear)
            .SetTarget(body->Owner())
            .OnComplete([ref] {
                // The reference is captured by value and asked again, because the piece may be
                // gone by the end of the tween. Only the body is destroyed, not its object, and
                // the next burst then skips it.
                if (engine::Rigidbody* shrunk = ref.Get()) engine::Object::Destroy(shrunk);
            });
    }
    // Without a main camera only the shake is left out; the event below is still raised.
    if (engine::Camera* camera = library::TargetCamera::Instance().MainCamera())
        engine::Tweens::ShakePosition(camera->GetTransform(), ShakeDuration, ShakeStrength, ShakeVibrations,
                                      ShakeRandomness, false, true)
            .SetEase(engine::Ease::Linear)
            .SetTimeMode(engine::TimeMode::Real);
    OnBurst.Invoke(*this);
}

void DestroyableWall::DeclareFields(engine::Declaration<DestroyableWall>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::DestroyableWall);

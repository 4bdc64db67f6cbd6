#include "game/gameplay/GameCharacter.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/physics/Collider.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/PlayerInput.h"

namespace game {

using engine::Quaternion;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

// Another collider of the runner entering the same zone asks for the same turn again.
static constexpr float SameTurnDegrees = 0.01f;

GameCharacter* GameCharacter::Of(const engine::Collider& collider) {
    const Transform* parent = collider.GetTransform().Parent();
    return parent != nullptr ? parent->Owner().GetComponent<GameCharacter>() : nullptr;
}

CharacterSkin* GameCharacter::Skin() const { return _skin.Get(); }

void GameCharacter::SetSkin(CharacterSkin* skin) {
    CharacterSkin* current = _skin.Get();
    if (current == skin) return;
    if (current != nullptr && skin != nullptr) {
        Transform* from = current->Target();
        Transform* to = skin->Target();
        if (from != nullptr && to != nullptr) to->SetLocalPosition(from->LocalPosition());
    }
    _skin = skin;
    _runAnimationPending = skin != nullptr;
    StartRunAnimation();
}

void GameCharacter::StartRunAnimation() {
    if (!_runAnimationPending) return;
    engine::Animator* animator = Animator();
    if (animator == nullptr) {
        _runAnimationPending = false;
        return;
    }
    // The progression hands over the first skin in its creation hook, before the skin's animator
    // has taken its controller (children are created after their parent): a parameter set then
    // would be lost, so it waits for the controller.
    if (animator->Controller() == nullptr) return;
    animator->SetBool(AnimatorHash::IsMoving, true);
    _runAnimationPending = false;
}

void GameCharacter::OnStart() { StartRunAnimation(); }

engine::Animator* GameCharacter::Animator() const {
    CharacterSkin* skin = _skin.Get();
    return skin != nullptr ? skin->Animator() : nullptr;
}

void GameCharacter::SetWrongGearCount(float count) {
    const float old = WrongGearCount();
    _currentWrongGearCount = count;
    // One blend at a time: two running blends would both write the parameter every frame.
    _limpBlend.Kill();
    const engine::Ref<GameCharacter> self(this);
    _limpBlend = Tweens::FromTo(
                     [self](float value) {
                         if (GameCharacter* c = self.Get())
                             if (engine::Animator* animator = c->Animator())
                                 animator->SetFloat(AnimatorHash::LimpingLegs, value);
                     },
                     old, count, LimpBlendDuration)
                     .SetTarget(*this);
}

void GameCharacter::Rotate(const Vector3& value) {
    const Transform& t = GetTransform();
    const Vector3 local = _centreLine.Project(t.LocalPosition());
    const Transform* parent = t.Parent();
    Rotate(value, parent != nullptr ? parent->TransformPoint(local) : local);
}

void GameCharacter::Rotate(const Vector3& value, const Vector3& turnPoint) {
    const Quaternion to = Quaternion::Euler(value);
    if (_turning && Quaternion::Angle(_turnTo, to) < SameTurnDegrees) return;

    ++_turnSerial;
    _turn.Kill();
    _turnTo = to;
    _turning = true;
    SetCentreLine(turnPoint, to);

    const engine::Ref<GameCharacter> self(this);
    const uint32_t serial = _turnSerial;
    _turn = Tweens::Rotate(GetTransform(), value, RotateDuration, engine::RotateMode::Shortest)
                .SetEase(engine::Ease::Linear)
                .OnKill([self, serial] {
                    GameCharacter* c = self.Get();
                    if (c != nullptr && c->_turnSerial == serial) c->_turning = false;
                });
}

void GameCharacter::Jump(const Vector3& position) {
    // In the air there is nothing to take off from; the runner's other colliders pass through the
    // same zone right after the first one.
    if (_jumping) return;
    ++_jumpSerial;
    _jumping = true;
    const engine::Ref<GameCharacter> self(this);
    const uint32_t serial = _jumpSerial;
    _jump = Tweens::Jump(GetTransform(), position, JumpHeight, 1, JumpDuration, false)
                .SetEase(engine::Ease::Linear)
                .OnKill([self, serial] {
                    GameCharacter* c = self.Get();
                    if (c != nullptr && c->_jumpSerial == serial) c->_jumping = false;
                });
}

void GameCharacter::SetCentreLine(const Vector3& worldPoint, const Quaternion& facing) {
    const Transform& t = GetTransform();
    const Transform* parent = t.Parent();
    const Vector3 forward = facing * Vector3::Forward();
    const Vector3 origin = parent != nullptr ? parent->InverseTransformPoint(worldPoint) : worldPoint;
    const Vector3 direction = parent != nullptr ? parent->InverseTransformDirection(forward) : forward;
    const Vector3 flat(direction.x, 0.0f, direction.z);
    // Facing straight up or down gives no direction of travel: keep the line's.
    _centreLine = TrackCentreLine(origin, flat.SqrMagnitude() > 1e-10f ? flat : _centreLine.Direction());
    if (PlayerInput* input = GetComponent<PlayerInput>()) input->RebaseOnCentreLine();
}

void GameCharacter::OnFrame() {
    StartRunAnimation();
    if (_turning || _jumping) return;
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Forward() * (_moveSpeed * engine::Time::DeltaTime()));
}

void GameCharacter::OnLateFrame() {
    // The arc of a jump stands: put back on the ground every frame, a jump zone's runner would
    // glide over the gap at road height and the jump's height would mean nothing.
    if (_jumping) return;
    Transform& t = GetTransform();
    Vector3 p = t.Position();
    if (p.y == 0.0f) return;
    p.y = 0.0f;
    t.SetPosition(p);
}

void GameCharacter::OnDestroy() {
    _turn.Kill();
    _jump.Kill();
    _limpBlend.Kill();
}

void GameCharacter::DeclareFields(engine::Declaration<GameCharacter>& d) {
    d.Field("_wrongGearCount", &GameCharacter::_wrongGearCount);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::GameCharacter);

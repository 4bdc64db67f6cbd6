#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/TrackCentreLine.h"

namespace engine {
class Animator;
class Collider;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class CharacterSkin;
class PlayerInput;

// The runner: it runs along its own facing at its move speed, stays on the ground plane, turns and
// jumps when track zones say so, and owns the skin that is shown (with its animator).
//
// Turns and jumps hold the run while they last without touching the move speed: MoveSpeed reads
// the speed the runner runs at and writes to it take effect (god mode speeding up, a failed run or
// the level end stopping it) even when they happen mid-turn or mid-jump.
class GameCharacter : public engine::Component {
public:
    static constexpr float BaseMoveSpeed = 10;
    // Seconds.
    static constexpr float RotateDuration = 0.5f;
    static constexpr float JumpDuration = 1.5f;
    static constexpr float JumpHeight = 20;
    static constexpr float LimpBlendDuration = 0.5f;

    // The runner a collider belongs to, or none: the runner's colliders sit on the children of its
    // root, which carries this component, so a collider on the root itself is not the runner's.
    static GameCharacter* Of(const engine::Collider& collider);

    CharacterSkin* Skin() const;
    // Keeps the aiming point where the old skin had it and starts the new skin's run animation;
    // showing and hiding models is the progression's business.
    void SetSkin(CharacterSkin* skin);
    // The animator of the current skin, or none.
    engine::Animator* Animator() const;

    // Units per second along the facing.
    float MoveSpeed() const { return _moveSpeed; }
    void SetMoveSpeed(float speed) { _moveSpeed = speed; }

    float WrongGearCount() const { return _currentWrongGearCount.value_or(_wrongGearCount); }
    // Blends the skin's limp (LimpingLegs) from the old count to the new one over half a second.
    void SetWrongGearCount(float count);

    // Turns to an absolute orientation (Euler degrees), the shortest way, over half a second,
    // without running meanwhile. The track's centre line turns at once, through the turn zone at
    // turnPoint (world space) along the new facing; without a turn point it turns where the
    // runner stands on the current centre line. Asking again for the turn that is running (the
    // runner's next collider entering the same zone) changes nothing; another orientation
    // replaces it from where the runner is.
    void Rotate(const engine::Vector3& value);
    void Rotate(const engine::Vector3& value, const engine::Vector3& turnPoint);
    // Jumps to a world position in one arc over 1.5 s, without running meanwhile. A jump while
    // in the air is ignored.
    void Jump(const engine::Vector3& position);

    bool IsTurning() const { return _turning; }
    bool IsJumping() const { return _jumping; }
    // In the parent's space; PlayerInput steers across it.
    const TrackCentreLine& CentreLine() const { return _centreLine; }

    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<GameCharacter>& d);

private:
    void SetCentreLine(const engine::Vector3& worldPoint, const engine::Quaternion& facing);
    void StartRunAnimation();

    engine::Ref<CharacterSkin> _skin;
    // Made at this value, whatever a file says: there is no editor-set speed.
    float _moveSpeed = BaseMoveSpeed;
    float _wrongGearCount = 0;  // editor-set: the count the level starts with
    std::optional<float> _currentWrongGearCount;

    engine::Tween _limpBlend;
    engine::Tween _turn;
    engine::Tween _jump;
    engine::Quaternion _turnTo = engine::Quaternion::Identity();
    // Each turn and jump counts up, so that the end of one that was replaced is not taken for the
    // end of the one that replaced it.
    uint32_t _turnSerial = 0;
    uint32_t _jumpSerial = 0;
    bool _turning = false;
    bool _jumping = false;
    bool _runAnimationPending = false;
    TrackCentreLine _centreLine;
};

}  // namespace game

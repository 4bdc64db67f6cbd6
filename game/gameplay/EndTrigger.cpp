/*
 * Runs the level's end as a one-shot trigger followed by a chain of routines. OnTriggerEnter stops
 * the runner, starts its approach and launches EndSequence, which awaits WinSequence or
 * LoseSequence and raises OnEnded whichever ran. WinSequence trades data with its listeners
 * through _finisherMeter, which is cleared, filled during OnFinisherClosed and then read to pick a
 * wall. The fixed waits count real seconds, because a won fight changes the time scale.
 */
#include "game/gameplay/EndTrigger.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

// With 4 walls and a meter of 0.6 the shares run 0.25, 0.5, 0.75; the third is the first to reach
// it, giving index 2. With no walls the loop never runs and 0 comes back, so the caller must check
// the index against the list.
int32_t EndTrigger::WallIndex(int32_t wallCount, float meter) {
    for (int32_t k = 1; k <= wallCount; ++k)
        if (static_cast<float>(k) / static_cast<float>(wallCount) >= meter) return k - 1;
    return 0;
}

// Wall 0 takes 0.5 s, wall 2 takes 2 * 0.75 + 0.5 = 2 s.
float EndTrigger::FlightDuration(int32_t wallIndex) {
    return static_cast<float>(wallIndex) * FlightDurationPerWall + FlightBaseDuration;
}

engine::Transform* EndTrigger::Enemy() const {
    engine::Animator* animator = _enemyAnimator.Get();
    return animator != nullptr ? &animator->GetTransform() : nullptr;
}

void EndTrigger::OnTriggerEnter(engine::Collider& other) {
    if (_hasPlayed) return;
    GameCharacter* character = GameCharacter::Of(other);
    if (character == nullptr) return;
    // Set only once a runner is found, so other colliders passing through do not use up the
    // trigger.
    _hasPlayed = true;

    PlayerInfo* player = character->Owner().GetComponent<PlayerInfo>();
    if (player != nullptr)
        if (engine::SceneObject* fx = player->SpeedFX()) fx->SetActive(false);
    // Otherwise the runner's OnFrame would keep adding run distance to the position the approach
    // tween writes.
    character->SetMoveSpeed(0.0f);
    if (engine::Animator* animator = character->Animator()) animator->SetBool(AnimatorHash::IsMoving, false);
    OnReached(*this);

    if (engine::Transform* enemy = Enemy()) {
        const engine::Vector3 at = enemy->Position();
        const engine::Vector3 forward = enemy->Forward();
        // Height is 0 because the runner's OnLateFrame holds it there. An enemy at z 100 facing -z
        // gives a stop at z 98.1.
        const engine::Vector3 stop(at.x + ApproachDistance * forward.x, 0.0f, at.z + ApproachDistance * forward.z);
        engine::Tweens::Move(character->GetTransform(), stop, ApproachDuration);
    } else {
        // The level still ends; only the fight has nobody to fight.
        engine::Log::Error("EndTrigger has no enemy animator: the runner stays where it stopped.", this);
    }

    // Nothing waits for the approach tween: the fight's sequence starts while the runner is still
    // walking.
    engine::Routines::Start(*this, EndSequence(character, player));
}

engine::Routine EndTrigger::EndSequence(engine::Ref<GameCharacter> character, engine::Ref<PlayerInfo> player) {
    // A runner without PlayerInfo loses.
    const bool won = player && player->IsGodMode();
    if (won)
        co_await WinSequence(character.Get());
    else
        co_await LoseSequence(character.Get());
    OnEnded(*this);
}

engine::Routine EndTrigger::WinSequence(GameCharacter* character) {
    engine::Ref<GameCharacter> runner(character);
    engine::Ref<engine::Animator> enemyAnimator = _enemyAnimator;
    if (runner)
        if (engine::Animator* animator = runner->Animator()) animator->SetTrigger(AnimatorHash::Win);
    if (enemyAnimator) enemyAnimator->SetTrigger(AnimatorHash::Lose);

    OnFightWon(*this);
    // Slowing runs on the clock it slows, so it is still settling when the meter closes.
    const engine::Tween slowMotion = engine::Tweens::TimeScale(SlowMotionTimeScale, SlowMotionDuration);

    OnFinisherOpened(*this);
    // Counted in scaled time at the slowed rate, 2.75 s would last about 49 s.
    co_await engine::Wait::RealSeconds(TapDuration);
    // Cleared before the event, so a value set earlier is dropped; only one set between here and
    // the read below counts.
    _finisherMeter = 0.0f;
    OnFinisherClosed(*this);
    const float meter = _finisherMeter;

    // Two tweens writing the time scale would fight over it until the older one ended.
    slowMotion.Kill();
    engine::Tweens::TimeScale(1.0f, NormalMotionDuration);
    OnEnemyFlight(*this);

    engine::Transform* enemy = Enemy();
    // Returning early still lets EndSequence raise OnEnded; _chosenWall stays -1.
    if (enemy == nullptr) co_return;

    const int32_t wall = WallIndex(static_cast<int32_t>(_walls.size()), meter);
    _chosenWall = wall;
    // An empty list yields index 0, which fails this bound check and leaves no target.
    engine::Transform* target = wall < static_cast<int32_t>(_walls.size()) ? _walls[wall].Get() : nullptr;
    if (target == nullptr) {
        engine::Log::Warning("EndTrigger has no wall to send the enemy to: it lands where it stands.", this);
    } else {
        engine::Tween flight =
            engine::Tweens::MoveZ(*enemy, target->Position().z + FlightOvershoot, FlightDuration(wall));
        flight.SetEase(engine::Ease::Linear);
        co_await flight;
    }
    if (enemyAnimator) enemyAnimator->SetTrigger(AnimatorHash::Land);
}

engine::Routine EndTrigger::LoseSequence(GameCharacter* character) {
    if (character != nullptr)
        if (engine::Animator* animator = character->Animator()) {
            // No flight separates the two triggers here, so Land is set together with Lose.
            animator->SetTrigger(AnimatorHash::Lose);
            animator->SetTrigger(AnimatorHash::Land);
        }
    if (engine::Animator* enemy = _enemyAnimator.Get()) enemy->SetTrigger(AnimatorHash::Win);
    co_await engine::Wait::RealSeconds(LoseDuration);
}

void EndTrigger::DeclareFields(engine::Declaration<EndTrigger>& d) {
    d.Field("_enemyAnimator", &EndTrigger::_enemyAnimator)
        .Field("_walls", &EndTrigger::_walls)
        .Field("OnCameraSide", &EndTrigger::OnCameraSide);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::EndTrigger);

#include "game/gameplay/EndTrigger.h"

#include <optional>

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
#include "engine/base/TimeMode.h"
#include "engine/tween/Tweens.h"
#include "game/camera/GameCamera.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIPlayerInput.h"
#include "library/camera/TargetCamera.h"

namespace game {

int32_t EndTrigger::WallIndex(int32_t wallCount, float meter) {
    for (int32_t k = 1; k <= wallCount; ++k)
        if (static_cast<float>(k) / static_cast<float>(wallCount) >= meter) return k - 1;
    return 0;
}

float EndTrigger::FlightDuration(int32_t wallIndex) {
    return static_cast<float>(wallIndex) * FlightDurationPerWall + FlightBaseDuration;
}

engine::Transform* EndTrigger::Enemy() const {
    engine::Animator* animator = _enemyAnimator.Get();
    return animator != nullptr ? &animator->GetTransform() : nullptr;
}

void EndTrigger::OnTriggerEnter(engine::Collider& other) {
    if (_hasPlayed) return;
    engine::Transform* parent = other.GetTransform().Parent();
    GameCharacter* character = parent != nullptr ? parent->Owner().GetComponent<GameCharacter>() : nullptr;
    if (character == nullptr) return;
    _hasPlayed = true;

    PlayerInfo* player = character->Owner().GetComponent<PlayerInfo>();
    if (player != nullptr)
        if (engine::SceneObject* fx = player->SpeedFX()) fx->SetActive(false);
    character->SetMoveSpeed(0.0f);
    if (engine::Animator* animator = character->Animator()) animator->SetBool(AnimatorHash::IsMoving, false);

    GameUI& ui = GameUI::Instance();
    if (UIPlayerInput* steering = ui.PlayerInput())
        if (game::PlayerInput* input = steering->PlayerInput()) input->ResetPosition();
    ui.SetControlEnabled(false);
    ui.SetIsHUDHidden(true);

    if (engine::Transform* enemy = Enemy()) {
        const engine::Vector3 at = enemy->Position();
        const engine::Vector3 forward = enemy->Forward();
        const engine::Vector3 stop(at.x + ApproachDistance * forward.x, 0.0f, at.z + ApproachDistance * forward.z);
        engine::Tweens::Move(character->GetTransform(), stop, ApproachDuration);
    } else {
        // The level still ends; only the fight has nobody to fight.
        engine::Log::Error("EndTrigger has no enemy animator: the runner stays where it stopped.", this);
    }

    engine::Routines::Start(*this, EndSequence(character, player));
}

engine::Routine EndTrigger::EndSequence(engine::Ref<GameCharacter> character, engine::Ref<PlayerInfo> player) {
    const bool won = player && player->IsGodMode();
    if (won)
        co_await WinSequence(character.Get());
    else
        co_await LoseSequence(character.Get());
    if (UIEndScreen* screen = GameUI::Instance().EndScreen()) screen->Owner().SetActive(true);
}

engine::Routine EndTrigger::WinSequence(GameCharacter* character) {
    engine::Ref<GameCharacter> runner(character);
    engine::Ref<engine::Animator> enemyAnimator = _enemyAnimator;
    if (runner)
        if (engine::Animator* animator = runner->Animator()) animator->SetTrigger(AnimatorHash::Win);
    if (enemyAnimator) enemyAnimator->SetTrigger(AnimatorHash::Lose);

    GameCamera& camera = GameCamera::Instance();
    const std::optional<engine::Vector3> sideView =
        Enemy() != nullptr ? std::optional(Enemy()->Position() + engine::Vector3(0.0f, 1.0f, -1.0f)) : std::nullopt;
    // Real time: the side view arrives on schedule however slow the fight runs.
    camera.To(SideCameraDuration, sideView, SideCameraPitch, SideCameraYaw, SideCameraDistance, SideCameraFov)
        .SetEase(engine::Ease::OutQuad)
        .SetTimeMode(engine::TimeMode::Real)
        .SetTarget(*this)
        .OnComplete([this] { OnCameraSide.Invoke(); });
    // Slowing runs on the clock it slows, so it is still settling when the meter closes.
    const engine::Tween slowMotion = engine::Tweens::TimeScale(SlowMotionTimeScale, SlowMotionDuration);

    GameUI& ui = GameUI::Instance();
    if (UIFinisherTap* tap = ui.FinisherTap()) tap->Owner().SetActive(true);
    co_await engine::Wait::RealSeconds(TapDuration);
    UIFinisherTap* tap = ui.FinisherTap();
    const float meter = tap != nullptr ? tap->Bonus() : 0.0f;
    if (tap != nullptr) tap->Owner().SetActive(false);

    // Two tweens writing the time scale would fight over it until the older one ended.
    slowMotion.Kill();
    engine::Tweens::TimeScale(1.0f, NormalMotionDuration);
    camera.To(FlightCameraDuration, std::nullopt, GameCamera::Unchanged, GameCamera::Unchanged, FlightCameraDistance)
        .SetEase(engine::Ease::Linear);

    engine::Transform* enemy = Enemy();
    if (enemy == nullptr) co_return;
    library::TargetCamera::Instance().SetTrackedTargetTransform(enemy);

    const int32_t wall = WallIndex(static_cast<int32_t>(_walls.size()), meter);
    _chosenWall = wall;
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

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
class Animator;
class Collider;
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class GameCharacter;
class PlayerInfo;

// The volume in front of the level's enemy. The first runner collider to reach it ends the level:
// control goes, the runner walks up to the enemy, and god mode decides the fight. A win slows
// time nearly to a stop while the finisher meter is up, and the meter picks the wall the beaten
// enemy flies to; a loss plays at once. The end screen follows either way.
class EndTrigger : public engine::Component {
public:
    // Seconds of real time the finisher meter stays up.
    static constexpr float TapDuration = 2.75f;
    // Where the runner stops: this far in front of the enemy, on the ground plane.
    static constexpr float ApproachDistance = 1.9f;
    static constexpr float ApproachDuration = 1.0f;
    static constexpr float SlowMotionTimeScale = 0.056140352f;
    static constexpr float SlowMotionDuration = 0.5f;
    static constexpr float NormalMotionDuration = 0.2f;
    static constexpr float SideCameraDuration = 2.5f;
    static constexpr float SideCameraPitch = 35.0f;
    static constexpr float SideCameraYaw = -20.0f;
    static constexpr float SideCameraDistance = 18.0f;
    static constexpr float SideCameraFov = 50.0f;
    static constexpr float FlightCameraDuration = 0.5f;
    static constexpr float FlightCameraDistance = 19.0f;
    // The enemy lands this far beyond its wall; each wall further adds to the flight.
    static constexpr float FlightOvershoot = 5.0f;
    static constexpr float FlightBaseDuration = 0.5f;
    static constexpr float FlightDurationPerWall = 0.75f;
    // Real seconds between a lost fight and the end screen.
    static constexpr float LoseDuration = 1.5f;

    // The wall the enemy flies to for a meter value (not divided by the meter's maximum): the
    // first of `wallCount` even shares of 0..1 that reaches the meter. A meter past 1 (a scene with
    // a larger maximum) finds no share and falls back to the first wall.
    static int32_t WallIndex(int32_t wallCount, float meter);
    // Scaled seconds of the flight to a wall.
    static float FlightDuration(int32_t wallIndex);

    bool HasPlayed() const { return _hasPlayed; }
    // The wall the meter chose for the beaten enemy; -1 until a won fight chose one.
    int32_t ChosenWall() const { return _chosenWall; }

    // Raised when the winning camera move has reached the side view.
    engine::SceneEvent<> OnCameraSide;

    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<EndTrigger>& d);

private:
    engine::Routine EndSequence(engine::Ref<GameCharacter> character, engine::Ref<PlayerInfo> player);
    engine::Routine WinSequence(GameCharacter* character);
    engine::Routine LoseSequence(GameCharacter* character);
    engine::Transform* Enemy() const;

    engine::Ref<engine::Animator> _enemyAnimator;        // editor-set
    std::vector<engine::Ref<engine::Transform>> _walls;  // editor-set, nearest first
    bool _hasPlayed = false;
    int32_t _chosenWall = -1;
};

}  // namespace game

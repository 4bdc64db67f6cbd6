#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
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
//
// The trigger plays the rules of the end and reports each step the screen and the camera show
// through its events, in the order below; the level flow does the showing. The finisher meter's
// value comes back the same way: whoever closes the meter at OnFinisherClosed hands its value over
// through SetFinisherMeter before the wall is chosen, and a meter nobody reports counts as empty.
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
    // The enemy's transform (its animator's), or none.
    engine::Transform* Enemy() const;

    // The finisher meter's value as reported at OnFinisherClosed (0 until then).
    float FinisherMeter() const { return _finisherMeter; }
    void SetFinisherMeter(float meter) { _finisherMeter = meter; }

    // The runner has stopped at the trigger: control goes (steering back to the centre line, the
    // HUD hidden).
    engine::Event<EndTrigger&> OnReached;
    // The fight is won: the camera swings to the side view and raises OnCameraSide there.
    engine::Event<EndTrigger&> OnFightWon;
    // The finisher meter opens, and closes TapDuration real seconds later.
    engine::Event<EndTrigger&> OnFinisherOpened;
    engine::Event<EndTrigger&> OnFinisherClosed;
    // The beaten enemy is about to fly: the camera pulls back and, with an enemy, follows it.
    engine::Event<EndTrigger&> OnEnemyFlight;
    // Won or lost, the end is played: the end screen.
    engine::Event<EndTrigger&> OnEnded;

    // Raised when the winning camera move has reached the side view.
    engine::SceneEvent<> OnCameraSide;

    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<EndTrigger>& d);

private:
    engine::Routine EndSequence(engine::Ref<GameCharacter> character, engine::Ref<PlayerInfo> player);
    engine::Routine WinSequence(GameCharacter* character);
    engine::Routine LoseSequence(GameCharacter* character);

    engine::Ref<engine::Animator> _enemyAnimator;        // editor-set
    std::vector<engine::Ref<engine::Transform>> _walls;  // editor-set, nearest first
    bool _hasPlayed = false;
    int32_t _chosenWall = -1;
    float _finisherMeter = 0.0f;
};

}  // namespace game

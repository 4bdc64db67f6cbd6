#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class EndTrigger;
class PlayerInfo;
class TapTrigger;

// The one owner of the level's flow: the runner and the track report what happens to the run
// (god mode, a run failed on wrong gear, the steps of the level end, the tap zones) and this
// component is what shows it, the only one that commands the game UI and the camera for them.
// It sits on the game's object ([GAME]), one per level.
//
// It wires itself to what its scene holds when it is enabled (the player and every end trigger and
// tap zone, inactive ones included) and lets go when it is disabled: a piece of track made after
// that is not heard. One flow per scene hears it: a second one (a scene that brings its own and
// then has the game made from its template) warns and stays deaf, or every camera move and screen
// of the level would be played twice. Without a flow the rules still play, but nothing shows them.
class LevelFlow : public engine::Component {
public:
    // God mode's wider, faster-following view.
    static constexpr float GodModeCameraDuration = 0.2f;
    static constexpr float GodModeCameraFov = 90.0f;
    static constexpr float GodModeCameraSmoothTime = 0.05f;
    // The failed run's camera: swung round to look at the runner where it stopped.
    static constexpr float FailureCameraDuration = 2.0f;
    static constexpr float FailureCameraPitch = 30.0f;
    static constexpr float FailureCameraYaw = 50.0f;
    static constexpr float FailureCameraFov = 40.0f;
    // The won fight's side view, just above and behind the enemy (real time, whatever the
    // slow motion does).
    static constexpr float SideCameraDuration = 2.5f;
    static constexpr float SideCameraPitch = 35.0f;
    static constexpr float SideCameraYaw = -20.0f;
    static constexpr float SideCameraDistance = 18.0f;
    static constexpr float SideCameraFov = 50.0f;
    // Pulled back a little for the enemy's flight.
    static constexpr float FlightCameraDuration = 0.5f;
    static constexpr float FlightCameraDistance = 19.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The player.
    void GodModeActive();
    void RunFailed();
    // The level end, in the order the trigger raises them.
    void EndReached(EndTrigger& trigger);
    void FightWon(EndTrigger& trigger);
    void EndFinisherOpened(EndTrigger& trigger);
    void EndFinisherClosed(EndTrigger& trigger);
    void EnemyFlight(EndTrigger& trigger);
    void EndPlayed(EndTrigger& trigger);
    // The tap zones.
    void TapFinisherOpened();
    void TapFinisherClosed();

    static void ShowEndScreen();

    bool _wired = false;
    engine::Ref<PlayerInfo> _player;
    std::vector<engine::Ref<EndTrigger>> _endTriggers;
    std::vector<engine::Ref<TapTrigger>> _tapTriggers;
};

}  // namespace game

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class DestroyableWall;
class EndTrigger;
class PlayerInfo;
class TapTrigger;
class UIStartView;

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
//
// It also owns the order of the levels. The build's first LevelCount scenes are the levels, played
// one after another and then again from the first, while the level number keeps counting; the
// saved game state keeps the level the player is on (advanced by a won level, kept by a lost one).
// The app opens scene 0, and the flow that starts there first takes the player on to the saved
// level's scene; a level opened any other way (by its index, the command line) is played as it
// is. Restart plays the same level again, next the one after it. A level that waits for the first
// touch opens on its start view with the runner held, and runs from that touch on.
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

    // The level being played, from 0 (past the last scene: the levels repeat, the count goes on).
    int32_t LevelIndex() const { return _levelIndex; }
    int32_t LevelNumber() const { return _levelIndex + 1; }
    int32_t LevelCount() const { return _levelCount; }
    // The build scene of a level: the levels' scenes in turn.
    static int32_t SceneOfLevel(int32_t levelIndex, int32_t levelCount);
    // Play this level again / the next one (load at the end of the frame).
    void RestartLevel();
    void NextLevel();
    // The runner is held on the start view until the first touch.
    bool WaitingForFirstTouch() const { return _holding; }

    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<LevelFlow>& d);

private:
    // Which level this is; false when another scene is being loaded instead.
    bool ResolveLevel();
    void OpenStartView();
    void RunStarted();
    void LoadLevel(int32_t levelIndex);
    void InstallButtons();
    // The feel of the run on the phone: what the rules report, played through the haptics switch.
    void BonusChanged();
    void GearChanged();
    void WallBurst(DestroyableWall& wall);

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

    // editor-set
    int32_t _levelCount = 0;          // the build's first scenes that are the levels; 0: no order
    bool _waitForFirstTouch = false;  // open on the start view

    int32_t _levelIndex = 0;
    bool _resolved = false;
    bool _redirected = false;
    bool _holding = false;
    float _heldSpeed = 0.0f;
    int32_t _bonusCount = 0;
    // The pieces worn when the last one went on (set by slot; -1 for none): a new piece may take
    // the place of an old one in the list, so the change is found by comparing.
    std::vector<int32_t> _wornSets;
    engine::Ref<UIStartView> _startView;
    std::vector<engine::Ref<DestroyableWall>> _walls;

    bool _wired = false;
    engine::Ref<PlayerInfo> _player;
    std::vector<engine::Ref<EndTrigger>> _endTriggers;
    std::vector<engine::Ref<TapTrigger>> _tapTriggers;
};

}  // namespace game

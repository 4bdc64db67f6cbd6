/*
 * Runs one level from the first touch to the end screen, answering events of the player, walls,
 * start view, end triggers and tap zones with camera moves, haptics, HUD changes and scene loads.
 * OnEnable subscribes and OnDisable takes the same subscriptions back. OnStart, or a later
 * OnFrame, settles which level is played; the start view then holds the runner until RunStarted
 * releases it. The level index counts on past the number of scenes and passes from scene to scene
 * in the LevelSession, while the saved LevelIndex moves on in EndPlayed after a win.
 */
#include "game/flow/LevelFlow.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/TimeMode.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Ease.h"
#include "engine/math/Vector3.h"
#include "engine/platform/Haptics.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/flow/LevelSession.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/track/DestroyableWall.h"
#include "game/track/TapTrigger.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIPauseView.h"
#include "game/ui/UIPlayerInput.h"
#include "game/ui/UIStartView.h"
#include "library/camera/TargetCamera.h"

namespace game {

namespace {

// Every component of type T in the scene, inactive objects included.
template <class T>
std::vector<T*> AllInScene(const engine::Scene& scene) {
    std::vector<engine::SceneObject*> roots;
    scene.GetRootObjects(roots);
    std::vector<T*> found;
    for (const engine::SceneObject* root : roots) root->GetComponentsInChildren<T>(found, true);
    return found;
}

// A null finisher is ignored, so callers may pass on an unchecked FinisherTap().
void SetFinisherShown(UIFinisherTap* finisher, bool shown) {
    if (finisher != nullptr) finisher->Owner().SetActive(shown);
}

}  // namespace

// The first flow enabled in a scene takes the level. A later one sees the other's _wired and
// returns before subscribing, so no event is answered twice; its _player and _startView stay
// empty, which makes OpenStartView do nothing.
void LevelFlow::OnEnable() {
    const engine::Scene& scene = Owner().GetScene();
    for (const LevelFlow* other : AllInScene<LevelFlow>(scene))
        if (other != this && other->_wired) {
            engine::Log::Warning("LevelFlow on '" + std::string(Owner().Name()) + "': the flow on '" +
                                     std::string(other->Owner().Name()) +
                                     "' already plays this level, so this one stays out of it.",
                                 this);
            return;
        }
    _wired = true;
    const std::vector<PlayerInfo*> players = AllInScene<PlayerInfo>(scene);
    // One player and one start view are used, the first found of each, while every wall, end
    // trigger and tap zone is wired.
    if (!players.empty()) {
        PlayerInfo* player = players.front();
        _player = player;
        player->OnGodModeActive.Add(this, &LevelFlow::GodModeActive);
        player->OnRunFailed.Add(this, &LevelFlow::RunFailed);
        player->OnBonusChanged.Add(this, &LevelFlow::BonusChanged);
        player->OnGearChanged.Add(this, &LevelFlow::GearChanged);
        // The baseline for BonusChanged: the first change is measured from what the player already
        // holds, not from 0.
        _bonusCount = player->BonusCount();
        // -1 stands for an empty slot, so the first piece reported in a slot counts as a change in
        // GearChanged.
        _wornSets.assign(Gear::SlotTypeCount, -1);
    }
    for (DestroyableWall* wall : AllInScene<DestroyableWall>(scene)) {
        _walls.emplace_back(wall);
        wall->OnBurst.Add(this, &LevelFlow::WallBurst);
    }
    const std::vector<UIStartView*> startViews = AllInScene<UIStartView>(scene);
    if (!startViews.empty()) {
        _startView = startViews.front();
        startViews.front()->OnRunStarted.Add(this, &LevelFlow::RunStarted);
    }
    for (EndTrigger* trigger : AllInScene<EndTrigger>(scene)) {
        _endTriggers.emplace_back(trigger);
        trigger->OnReached.Add(this, &LevelFlow::EndReached);
        trigger->OnFightWon.Add(this, &LevelFlow::FightWon);
        trigger->OnFinisherOpened.Add(this, &LevelFlow::EndFinisherOpened);
        trigger->OnFinisherClosed.Add(this, &LevelFlow::EndFinisherClosed);
        trigger->OnEnemyFlight.Add(this, &LevelFlow::EnemyFlight);
        trigger->OnEnded.Add(this, &LevelFlow::EndPlayed);
    }
    for (TapTrigger* zone : AllInScene<TapTrigger>(scene)) {
        _tapTriggers.emplace_back(zone);
        zone->OnFinisherOpened.Add(this, &LevelFlow::TapFinisherOpened);
        zone->OnFinisherClosed.Add(this, &LevelFlow::TapFinisherClosed);
    }
}

// Every Add in OnEnable needs its Remove here, or a disabled flow would still be called. Each
// reference is tested first because its object may be gone already. Clearing _wired lets another
// flow enabled later take the level, and clearing the lists keeps a new OnEnable from holding
// objects twice.
void LevelFlow::OnDisable() {
    _wired = false;
    if (PlayerInfo* player = _player.Get()) {
        player->OnGodModeActive.Remove(this, &LevelFlow::GodModeActive);
        player->OnRunFailed.Remove(this, &LevelFlow::RunFailed);
        player->OnBonusChanged.Remove(this, &LevelFlow::BonusChanged);
        player->OnGearChanged.Remove(this, &LevelFlow::GearChanged);
    }
    _player = nullptr;
    for (const engine::Ref<DestroyableWall>& ref : _walls)
        if (DestroyableWall* wall = ref.Get()) wall->OnBurst.Remove(this, &LevelFlow::WallBurst);
    _walls.clear();
    if (UIStartView* view = _startView.Get()) view->OnRunStarted.Remove(this, &LevelFlow::RunStarted);
    _startView = nullptr;
    for (const engine::Ref<EndTrigger>& ref : _endTriggers) {
        EndTrigger* trigger = ref.Get();
        if (trigger == nullptr) continue;
        trigger->OnReached.Remove(this, &LevelFlow::EndReached);
        trigger->OnFightWon.Remove(this, &LevelFlow::FightWon);
        trigger->OnFinisherOpened.Remove(this, &LevelFlow::EndFinisherOpened);
        trigger->OnFinisherClosed.Remove(this, &LevelFlow::EndFinisherClosed);
        trigger->OnEnemyFlight.Remove(this, &LevelFlow::EnemyFlight);
        trigger->OnEnded.Remove(this, &LevelFlow::EndPlayed);
    }
    _endTriggers.clear();
    for (const engine::Ref<TapTrigger>& ref : _tapTriggers) {
        TapTrigger* zone = ref.Get();
        if (zone == nullptr) continue;
        zone->OnFinisherOpened.Remove(this, &LevelFlow::TapFinisherOpened);
        zone->OnFinisherClosed.Remove(this, &LevelFlow::TapFinisherClosed);
    }
    _tapTriggers.clear();
}

// Wraps an endless level index onto the scenes. With 3 scenes, level 4 gives 4 % 3 = 1. C++ keeps
// the sign of the dividend, so -1 % 3 is -1 and the added count turns it into 2. Without any
// levels the answer is 0, which also avoids a division by zero.
int32_t LevelFlow::SceneOfLevel(int32_t levelIndex, int32_t levelCount) {
    if (levelCount <= 0) return 0;
    const int32_t scene = levelIndex % levelCount;
    return scene < 0 ? scene + levelCount : scene;
}

// The buttons go in first because they do not depend on the saved state, which ResolveLevel may
// still have to wait for.
void LevelFlow::OnStart() {
    InstallButtons();
    _resolved = ResolveLevel();
    if (_resolved) OpenStartView();
}

void LevelFlow::OnFrame() {
    // The game's state may load after this flow started (start order on one object is the
    // engine's): the level is decided on the first frame that has it.
    if (!_resolved && !_redirected) {
        // Not tried again after a redirect: with the session started on another scene's level, a
        // second pass would fall back to this scene's own index and overwrite the level being
        // loaded.
        _resolved = ResolveLevel();
        if (_resolved) OpenStartView();
    }
    // The settings screen, opened from the start view, shows the HUD again when it closes.
    if (_holding && GameUI::HasInstance() && !GameUI::Instance().IsHUDHidden()) GameUI::Instance().SetIsHUDHidden(true);
}

// Returns true once the level is settled and belongs to this scene. False means either that the
// saved state is not there yet, so OnFrame asks again, or that another scene is being loaded; in
// both cases the start view must stay shut.
bool LevelFlow::ResolveLevel() {
    const int32_t build = Owner().GetScene().BuildIndex();
    if (_levelCount <= 0 || build < 0 || build >= _levelCount) {
        // Not one of the levels in order: played as it is.
        _levelIndex = std::max(build, 0);
        return true;
    }
    if (!Game::HasInstance() || !Game::Instance().IsInitialized() || Game::Instance().Data() == nullptr) return false;
    LevelSession& session = LevelSession::Of(engine::World::Current());
    int32_t level = build;
    // Before the session has started, a requested first level wins over everything, and the saved
    // one counts only in scene 0; any other scene opened directly plays as its own index. Negative
    // values become 0.
    if (!session.Started()) {
        if (session.RequestedFirstLevel())
            level = std::max(0, *session.RequestedFirstLevel());
        else if (build == 0)
            level = std::max(0, Game::Instance().Data()->LevelIndex);
    } else if (SceneOfLevel(*session.Current(), _levelCount) == build) {
        // Keeps the full count: with 3 scenes and a session at level 4, scene 1 plays as level 4,
        // not as level 1. A session level that belongs to another scene is dropped for the build
        // index.
        level = *session.Current();
    }
    // Must be stored before the redirect below, since the flow in the next scene reads its level
    // from the session. A saved level 4 of 3 scenes, opened in scene 0, loads scene 1, which then
    // finds 4 here.
    session.SetCurrent(level);
    _levelIndex = level;
    if (SceneOfLevel(level, _levelCount) != build) {
        // The app opens the first scene: the player goes on where the saved state says.
        _redirected = true;
        engine::World::Current().LoadScene(SceneOfLevel(level, _levelCount));
        return false;
    }
    return true;
}

// The callbacks hold a Ref instead of a bare pointer, so a button pressed after this flow is gone
// does nothing.
void LevelFlow::InstallButtons() {
    if (!GameUI::HasInstance()) return;
    const engine::Ref<LevelFlow> self(this);
    GameUI& ui = GameUI::Instance();
    if (UIEndScreen* end = ui.EndScreen()) {
        end->SetOnRestart([self] {
            if (LevelFlow* flow = self.Get()) flow->RestartLevel();
        });
        end->SetOnNext([self] {
            if (LevelFlow* flow = self.Get()) flow->NextLevel();
        });
    }
    if (UIPauseView* pause = ui.GetComponentInChildren<UIPauseView>(true))
        pause->SetOnRestart([self] {
            if (LevelFlow* flow = self.Get()) flow->RestartLevel();
        });
}

// Without a first touch to wait for, a start view or a player, the run simply begins: nothing is
// hidden and the runner keeps its speed.
void LevelFlow::OpenStartView() {
    UIStartView* view = _startView.Get();
    PlayerInfo* player = _player.Get();
    if (!_waitForFirstTouch || view == nullptr || player == nullptr) return;
    if (GameUI::HasInstance()) GameUI::Instance().SetIsHUDHidden(true);
    if (GameCharacter* runner = player->GameCharacter()) {
        // Read before the speed is zeroed; RunStarted gives this value back.
        _heldSpeed = runner->MoveSpeed();
        runner->SetMoveSpeed(0.0f);
    }
    _holding = true;
    view->Show(LevelNumber(), player->TargetedSet());
}

// The _holding test matters: without a hold, _heldSpeed was never taken from the runner and must
// not be written to it. It also makes a repeated event harmless.
void LevelFlow::RunStarted() {
    if (!_holding) return;
    _holding = false;
    if (PlayerInfo* player = _player.Get())
        if (GameCharacter* runner = player->GameCharacter()) runner->SetMoveSpeed(_heldSpeed);
    if (GameUI::HasInstance()) {
        GameUI& ui = GameUI::Instance();
        ui.SetIsHUDHidden(false);
        ui.SetControlEnabled(true);
    }
}

// The session receives the unwrapped index and the loader the wrapped one: level 7 of 3 scenes
// loads scene 1, and the session still says 7. Callers check first that _levelCount is positive.
void LevelFlow::LoadLevel(int32_t levelIndex) {
    engine::World& world = engine::World::Current();
    LevelSession::Of(world).SetCurrent(levelIndex);
    world.LoadScene(SceneOfLevel(levelIndex, _levelCount));
}

void LevelFlow::RestartLevel() {
    if (_levelCount <= 0)
        engine::World::Current().LoadScene(UIEndScreen::RestartSceneIndex);
    else
        LoadLevel(_levelIndex);
}

// The index may pass the last scene, as LoadLevel wraps it. A level outside any order has no
// successor, so next and restart then load the same fixed scene.
void LevelFlow::NextLevel() {
    if (_levelCount <= 0)
        engine::World::Current().LoadScene(UIEndScreen::RestartSceneIndex);
    else
        LoadLevel(_levelIndex + 1);
}

// The event carries no amount, so the direction comes from comparing with the count kept from the
// last call: 3 to 5 gives a light tap, 5 to 4 a warning, and an equal count stays silent.
void LevelFlow::BonusChanged() {
    const PlayerInfo* player = _player.Get();
    if (player == nullptr) return;
    const int32_t count = player->BonusCount();
    if (count > _bonusCount)
        engine::Haptics::Current().Play(engine::HapticType::LightImpact);
    else if (count < _bonusCount)
        engine::Haptics::Current().Play(engine::HapticType::Warning);
    _bonusCount = count;
}

// Finds the changed slots by comparing what is worn now with the sets kept from the last call. A
// slot going from set 2 to set 0 plays the medium tap if 0 is the targeted set, otherwise the
// failure one. A slot that became empty or kept its set is silent, and each changed slot plays its
// own.
void LevelFlow::GearChanged() {
    const PlayerInfo* player = _player.Get();
    if (player == nullptr) return;
    std::vector<int32_t> worn(Gear::SlotTypeCount, -1);
    for (const PlayerInfo::WornGear& piece : player->Gears()) {
        const auto slot = static_cast<std::size_t>(piece.slot);
        // Drops a slot outside the table; a negative one becomes a huge unsigned number and fails
        // the same test.
        if (slot < worn.size()) worn[slot] = static_cast<int32_t>(piece.set);
    }
    _wornSets.resize(worn.size(), -1);
    for (std::size_t slot = 0; slot < worn.size(); ++slot) {
        if (worn[slot] < 0 || worn[slot] == _wornSets[slot]) continue;
        const bool right = worn[slot] == static_cast<int32_t>(player->TargetedSet());
        engine::Haptics::Current().Play(right ? engine::HapticType::MediumImpact : engine::HapticType::Failure);
    }
    _wornSets = std::move(worn);
}

void LevelFlow::WallBurst(DestroyableWall&) { engine::Haptics::Current().Play(engine::HapticType::HeavyImpact); }

// Uses nothing of the flow itself, so the camera callback in RunFailed needs no reference to it.
void LevelFlow::ShowEndScreen() {
    if (!GameUI::HasInstance()) return;
    if (UIEndScreen* endScreen = GameUI::Instance().EndScreen()) endScreen->Owner().SetActive(true);
}

void LevelFlow::GodModeActive() {
    GameCamera::Instance().To(GodModeCameraDuration, std::nullopt, GameCamera::Unchanged, GameCamera::Unchanged,
                              GameCamera::Unchanged, GodModeCameraFov, GodModeCameraSmoothTime);
}

// Control and HUD go off at once, but the end screen waits for the camera move to complete.
void LevelFlow::RunFailed() {
    PlayerInfo* player = _player.Get();
    if (player == nullptr) return;
    GameUI& ui = GameUI::Instance();
    ui.SetControlEnabled(false);
    ui.SetIsHUDHidden(true);
    // The end screen sees god mode off and shows the failure.
    GameCamera::Instance()
        .To(FailureCameraDuration, player->GetTransform().Position(), FailureCameraPitch, FailureCameraYaw,
            GameCamera::Unchanged, FailureCameraFov)
        .SetEase(engine::Ease::Linear)
        .OnComplete([] { ShowEndScreen(); });
}

// A UI without steering, or steering without an input, only skips the reset; control and HUD are
// switched off either way.
void LevelFlow::EndReached(EndTrigger&) {
    GameUI& ui = GameUI::Instance();
    if (UIPlayerInput* steering = ui.PlayerInput())
        if (game::PlayerInput* input = steering->PlayerInput()) input->ResetPosition();
    ui.SetControlEnabled(false);
    ui.SetIsHUDHidden(true);
}

// Swings the camera to a point one unit above the enemy and one back along z: an enemy at (2, 0,
// 50) gives (2, 1, 49). Without an enemy no position is passed, but the move still runs. It uses
// real time, so a slowed game does not stretch it.
void LevelFlow::FightWon(EndTrigger& trigger) {
    engine::Haptics::Current().Play(engine::HapticType::Success);
    const engine::Transform* enemy = trigger.Enemy();
    const std::optional<engine::Vector3> sideView =
        enemy != nullptr ? std::optional(enemy->Position() + engine::Vector3(0.0f, 1.0f, -1.0f)) : std::nullopt;
    // Bound to the trigger: a level end that goes away takes its camera cue with it.
    GameCamera::Instance()
        .To(SideCameraDuration, sideView, SideCameraPitch, SideCameraYaw, SideCameraDistance, SideCameraFov)
        .SetEase(engine::Ease::OutQuad)
        .SetTimeMode(engine::TimeMode::Real)
        .SetTarget(trigger)
        .OnComplete([ref = engine::Ref<EndTrigger>(trigger)] {
            // Tells the trigger that the side view has been reached; the Ref is tested because the
            // trigger may be gone by then.
            if (EndTrigger* t = ref.Get()) t->OnCameraSide.Invoke();
        });
}

void LevelFlow::EndFinisherOpened(EndTrigger&) { SetFinisherShown(GameUI::Instance().FinisherTap(), true); }

// The bonus is read and handed to the trigger before the finisher is hidden. Without a finisher
// the trigger's meter is left as it was.
void LevelFlow::EndFinisherClosed(EndTrigger& trigger) {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher != nullptr) trigger.SetFinisherMeter(finisher->Bonus());
    SetFinisherShown(finisher, false);
}

// The camera changes its distance in any case, but follows the enemy only if the trigger has one;
// otherwise it keeps its present target.
void LevelFlow::EnemyFlight(EndTrigger& trigger) {
    GameCamera::Instance()
        .To(FlightCameraDuration, std::nullopt, GameCamera::Unchanged, GameCamera::Unchanged, FlightCameraDistance)
        .SetEase(engine::Ease::Linear);
    if (engine::Transform* enemy = trigger.Enemy()) library::TargetCamera::Instance().SetTrackedTargetTransform(enemy);
}

void LevelFlow::EndPlayed(EndTrigger&) {
    // A won level moves the player on, saved at once: the next start opens the next level even
    // if the app is killed on the end screen. A lost one keeps the player where they are.
    const PlayerInfo* player = _player.Get();
    // God mode at the end is what counts as a win. A level outside the order, with no level count,
    // never touches the saved progress.
    if (_levelCount > 0 && player != nullptr && player->IsGodMode() && Game::HasInstance())
        if (GameData* data = Game::Instance().Data()) {
            // The maximum keeps a replay from losing progress: with 5 saved, winning level 2
            // offers 3 and 5 stays.
            data->LevelIndex = std::max(data->LevelIndex, _levelIndex + 1);
            Game::Instance().SaveData();
        }
    if (UIEndScreen* screen = GameUI::Instance().EndScreen()) screen->Owner().SetActive(true);
}

// SetFinisherShown would pass over a null finisher silently, so the test is made here to leave a
// warning.
void LevelFlow::TapFinisherOpened() {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher == nullptr) {
        engine::Log::Warning("TapTrigger: the game UI has no finisher tap to show or hide.");
        return;
    }
    SetFinisherShown(finisher, true);
}

// Only hides the finisher: unlike EndFinisherClosed, it hands no bonus on.
void LevelFlow::TapFinisherClosed() {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher == nullptr) {
        engine::Log::Warning("TapTrigger: the game UI has no finisher tap to show or hide.");
        return;
    }
    SetFinisherShown(finisher, false);
}

// Only these two are declared; the rest is run-time state. A _levelCount of 0 or less makes the
// level stand alone: no waiting for the saved state and no saved progress.
void LevelFlow::DeclareFields(engine::Declaration<LevelFlow>& d) {
    d.Field("_levelCount", &LevelFlow::_levelCount).Field("_waitForFirstTouch", &LevelFlow::_waitForFirstTouch);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::LevelFlow);

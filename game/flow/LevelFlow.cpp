#include "game/flow/LevelFlow.h"

#include <optional>
#include <string>

#include "engine/base/TimeMode.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/ComponentRegistry.h"
#include "game/camera/GameCamera.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/track/TapTrigger.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIPlayerInput.h"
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

void SetFinisherShown(UIFinisherTap* finisher, bool shown) {
    if (finisher != nullptr) finisher->Owner().SetActive(shown);
}

}  // namespace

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
    if (!players.empty()) {
        PlayerInfo* player = players.front();
        _player = player;
        player->OnGodModeActive.Add(this, &LevelFlow::GodModeActive);
        player->OnRunFailed.Add(this, &LevelFlow::RunFailed);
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

void LevelFlow::OnDisable() {
    _wired = false;
    if (PlayerInfo* player = _player.Get()) {
        player->OnGodModeActive.Remove(this, &LevelFlow::GodModeActive);
        player->OnRunFailed.Remove(this, &LevelFlow::RunFailed);
    }
    _player = nullptr;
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

void LevelFlow::ShowEndScreen() {
    if (!GameUI::HasInstance()) return;
    if (UIEndScreen* endScreen = GameUI::Instance().EndScreen()) endScreen->Owner().SetActive(true);
}

void LevelFlow::GodModeActive() {
    GameCamera::Instance().To(GodModeCameraDuration, std::nullopt, GameCamera::Unchanged, GameCamera::Unchanged,
                              GameCamera::Unchanged, GodModeCameraFov, GodModeCameraSmoothTime);
}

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

void LevelFlow::EndReached(EndTrigger&) {
    GameUI& ui = GameUI::Instance();
    if (UIPlayerInput* steering = ui.PlayerInput())
        if (game::PlayerInput* input = steering->PlayerInput()) input->ResetPosition();
    ui.SetControlEnabled(false);
    ui.SetIsHUDHidden(true);
}

void LevelFlow::FightWon(EndTrigger& trigger) {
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
            if (EndTrigger* t = ref.Get()) t->OnCameraSide.Invoke();
        });
}

void LevelFlow::EndFinisherOpened(EndTrigger&) { SetFinisherShown(GameUI::Instance().FinisherTap(), true); }

void LevelFlow::EndFinisherClosed(EndTrigger& trigger) {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher != nullptr) trigger.SetFinisherMeter(finisher->Bonus());
    SetFinisherShown(finisher, false);
}

void LevelFlow::EnemyFlight(EndTrigger& trigger) {
    GameCamera::Instance()
        .To(FlightCameraDuration, std::nullopt, GameCamera::Unchanged, GameCamera::Unchanged, FlightCameraDistance)
        .SetEase(engine::Ease::Linear);
    if (engine::Transform* enemy = trigger.Enemy()) library::TargetCamera::Instance().SetTrackedTargetTransform(enemy);
}

void LevelFlow::EndPlayed(EndTrigger&) {
    if (UIEndScreen* screen = GameUI::Instance().EndScreen()) screen->Owner().SetActive(true);
}

void LevelFlow::TapFinisherOpened() {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher == nullptr) {
        engine::Log::Warning("TapTrigger: the game UI has no finisher tap to show or hide.");
        return;
    }
    SetFinisherShown(finisher, true);
}

void LevelFlow::TapFinisherClosed() {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher == nullptr) {
        engine::Log::Warning("TapTrigger: the game UI has no finisher tap to show or hide.");
        return;
    }
    SetFinisherShown(finisher, false);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::LevelFlow);

#include "game/track/TapTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/GameCharacter.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIFinisherTap.h"

namespace game {

void TapTrigger::OnCreate() {
    _remaining = _timeRemaining;
    _running = _timerIsRunning;
}

void TapTrigger::OnTriggerEnter(engine::Collider& other) {
    const engine::Transform* parent = other.GetTransform().Parent();
    if (parent == nullptr || parent->Owner().GetComponent<GameCharacter>() == nullptr) return;
    ShowFinisher(true);
    _running = true;
}

void TapTrigger::OnFrame() {
    if (!_running) return;
    if (_remaining > 0) {
        _remaining -= engine::Time::DeltaTime();
        return;
    }
    engine::Log::Info("Time has run out!");
    _remaining = 0;
    _running = false;
    ShowFinisher(false);
}

void TapTrigger::ShowFinisher(bool show) {
    UIFinisherTap* finisher = GameUI::Instance().FinisherTap();
    if (finisher == nullptr) {
        engine::Log::Warning("TapTrigger: the game UI has no finisher tap to show or hide.");
        return;
    }
    finisher->Owner().SetActive(show);
}

void TapTrigger::DeclareFields(engine::Declaration<TapTrigger>& d) {
    d.Field("_timeRemaining", &TapTrigger::_timeRemaining).Field("_timerIsRunning", &TapTrigger::_timerIsRunning);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::TapTrigger);

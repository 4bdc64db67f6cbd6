/*
 * Runs a countdown that a character's entry starts, and raises one event on opening and another
 * when the time is up.
 */
#include "game/track/TapTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/GameCharacter.h"

namespace game {

void TapTrigger::OnCreate() {
    // The countdown works on copies, so the editor-set values stay as they were. A zone set to run
    // from the start counts down without raising OnFinisherOpened.
    _remaining = _timeRemaining;
    _running = _timerIsRunning;
}

void TapTrigger::OnTriggerEnter(engine::Collider& other) {
    if (GameCharacter::Of(other) == nullptr) return;
    OnFinisherOpened();
    _running = true;
}

void TapTrigger::OnFrame() {
    if (!_running) return;
    // The frame that uses up the time still returns here; closing comes one frame later. With 0.01
    // s left and a 0.02 s frame, the rest becomes -0.01, and the next frame sets it to 0 and
    // closes.
    if (_remaining > 0) {
        _remaining -= engine::Time::DeltaTime();
        return;
    }
    engine::Log::Info("Time has run out!");
    _remaining = 0;
    _running = false;
    OnFinisherClosed();
}

void TapTrigger::DeclareFields(engine::Declaration<TapTrigger>& d) {
    d.Field("_timeRemaining", &TapTrigger::_timeRemaining).Field("_timerIsRunning", &TapTrigger::_timerIsRunning);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::TapTrigger);

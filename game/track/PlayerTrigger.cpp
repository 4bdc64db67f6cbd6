/*
 * Turns trigger contacts of the player's colliders into scene events, at once or after a random
 * delay. Enter and exit share one path, Raise, which filters the contact, draws the delay and
 * either invokes the event or starts a routine that does so later. The routines belong to this
 * component, which is how disabling it can stop them.
 */
#include "game/track/PlayerTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

void PlayerTrigger::OnTriggerEnter(engine::Collider& other) { Raise(other, EnterDelay, OnPlayerEnter); }

void PlayerTrigger::OnTriggerExit(engine::Collider& other) { Raise(other, ExitDelay, OnPlayerExit); }

void PlayerTrigger::OnDisable() { engine::Routines::StopAll(*this); }

void PlayerTrigger::Raise(engine::Collider& other, const library::MinMaxFloat& delay, engine::SceneEvent<>& event) {
    // Physics tells a zone about its pairs even while the zone's component is switched off; a
    // switched-off zone drops its delayed events, so it raises none either.
    if (!IsActiveAndEnabled()) return;
    if (other.Owner().GetComponentInParent<PlayerInfo>(true) == nullptr) return;
    // Drawn anew on each call: two player colliders entering the zone raise the event twice, each
    // at its own time.
    const float seconds = delay.GetRandom();
    // A draw of zero or less raises the event inside the physics callback, without waiting a
    // frame.
    if (seconds > 0)
        engine::Routines::Start(*this, RaiseLater(seconds, &event));
    else
        event.Invoke();
}

// The event is a member of this component, so the pointer is good only as long as the component
// is.
engine::Routine PlayerTrigger::RaiseLater(float delay, engine::SceneEvent<>* event) {
    co_await engine::Wait::Seconds(delay);
    event->Invoke();
}

void PlayerTrigger::DeclareFields(engine::Declaration<PlayerTrigger>& d) {
    d.Field("EnterDelay", &PlayerTrigger::EnterDelay)
        .Field("ExitDelay", &PlayerTrigger::ExitDelay)
        .Field("OnPlayerEnter", &PlayerTrigger::OnPlayerEnter)
        .Field("OnPlayerExit", &PlayerTrigger::OnPlayerExit);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::PlayerTrigger);

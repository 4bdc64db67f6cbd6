/*
 * Relays physics trigger callbacks to the scene events, passing the other collider's address to
 * the listeners. OnCreate prepares the collider on the same object.
 */
#include "library/effects/TriggerListener.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void TriggerListener::OnCreate() {
    engine::Collider* collider = GetComponent<engine::Collider>();
    _collider = collider;
    // Without a collider the component warns and stays enabled, with no trigger set up; adding one
    // later does not change that, as the lookup happens once.
    if (collider == nullptr) {
        engine::Log::Warning("TriggerListener on '" + std::string(Owner().Name()) + "' has no collider to listen to.",
                             this);
        return;
    }
    collider->SetIsTrigger(true);
}

void TriggerListener::OnTriggerEnter(engine::Collider& other) { OnEnterEvent.Invoke(&other); }
void TriggerListener::OnTriggerExit(engine::Collider& other) { OnExitEvent.Invoke(&other); }

void TriggerListener::DeclareFields(engine::Declaration<TriggerListener>& d) {
    d.Field("OnEnterEvent", &TriggerListener::OnEnterEvent).Field("OnExitEvent", &TriggerListener::OnExitEvent);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::TriggerListener);

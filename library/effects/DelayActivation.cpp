/*
 * Delays the showing of a target object. OnEnable either shows it at once or hides it and starts a
 * routine that waits and then shows it.
 */
#include "library/effects/DelayActivation.h"

#include "engine/routine/Routines.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void DelayActivation::OnCreate() {
    if (engine::SceneObject* target = Target.Get()) target->SetActive(false);
}

void DelayActivation::OnEnable() {
    engine::SceneObject* target = Target.Get();
    if (target == nullptr) return;
    if (Delay <= 0) {
        target->SetActive(true);
        return;
    }
    // Hidden again because an earlier enabling may have left it shown.
    target->SetActive(false);
    // Tied to this object, not owned by the component: only the object going away stops it.
    engine::Routines::Run(ActivateAfter(Delay, Target), UpdateSegment, Owner());
}

// Static with parameters by value: the coroutine keeps its own copies across the wait and does not
// touch the component.
engine::Routine DelayActivation::ActivateAfter(float seconds, engine::Ref<engine::SceneObject> target) {
    co_await engine::Wait::Seconds(seconds);
    // Looked up only after the wait, as the target may be gone by then.
    if (engine::SceneObject* t = target.Get()) t->SetActive(true);
}

void DelayActivation::DeclareFields(engine::Declaration<DelayActivation>& d) {
    d.Field("Delay", &DelayActivation::Delay)
        .Field("Target", &DelayActivation::Target)
        .Field("UpdateSegment", &DelayActivation::UpdateSegment);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::DelayActivation);

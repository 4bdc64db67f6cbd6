/*
 * Passes the component's enable and disable callbacks on to two declared events, so that what
 * happens at those moments can be set up as data.
 */
#include "library/effects/EnableListener.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void EnableListener::OnEnable() { OnEnableEvent.Invoke(); }
void EnableListener::OnDisable() { OnDisableEvent.Invoke(); }

void EnableListener::DeclareFields(engine::Declaration<EnableListener>& d) {
    d.Field("OnEnableEvent", &EnableListener::OnEnableEvent).Field("OnDisableEvent", &EnableListener::OnDisableEvent);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::EnableListener);

/*
 * Switches the referenced component on and off from the two visibility callbacks. The reference is
 * resolved anew in each callback, so while it yields null the callback does nothing.
 */
#include "library/effects/EnableWhenVisible.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void EnableWhenVisible::OnBecameVisible() {
    if (engine::Component* target = _targetScript.Get()) target->SetEnabled(true);
}

void EnableWhenVisible::OnBecameInvisible() {
    if (engine::Component* target = _targetScript.Get()) target->SetEnabled(false);
}

void EnableWhenVisible::DeclareFields(engine::Declaration<EnableWhenVisible>& d) {
    d.Field("_targetScript", &EnableWhenVisible::_targetScript);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::EnableWhenVisible);

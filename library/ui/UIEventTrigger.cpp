/*
 * Declares the two events under the names scene data uses for them; firing them is left to the
 * enable and disable hooks.
 */
#include "library/ui/UIEventTrigger.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void UIEventTrigger::DeclareFields(engine::Declaration<UIEventTrigger>& d) {
    d.Field("_onEnable", &UIEventTrigger::_onEnable).Field("_onDisable", &UIEventTrigger::_onDisable);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIEventTrigger);

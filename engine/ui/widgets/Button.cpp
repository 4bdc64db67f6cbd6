/*
 * Sends pointer clicks and calls from code through Press, so both meet the same check: a disabled
 * or non-interactable button does not invoke OnClick.
 */
#include "engine/ui/widgets/Button.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

void Button::DeclareFields(Declaration<Button>& d) {
    d.Base<Selectable>().Field("OnClick", &Button::OnClick).Method("Press", &Button::Press);
}
GR_REGISTER_COMPONENT(Button);

void Button::OnPointerClick(PointerEventData& /*data*/) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Invoke();
}

}  // namespace engine

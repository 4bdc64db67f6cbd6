/*
 * Enters the mask in the UI parts of its object's RectTransform while it is enabled; disabling
 * clears that slot only if it still holds this mask, so another mask's entry stays.
 */
#include "engine/ui/widgets/Mask.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void Mask::DeclareFields(Declaration<Mask>& d) { d.Field("_showMaskGraphic", &Mask::_showMaskGraphic); }
GR_REGISTER_COMPONENT(Mask);

void Mask::OnEnable() {
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().mask = this;
}

void Mask::OnDisable() {
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().mask == this)
        r->UIParts().mask = nullptr;
}

}  // namespace engine

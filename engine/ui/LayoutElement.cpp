/*
 * Registers the enabled component in its RectTransform's UI parts; disabling clears that slot only
 * if it still points to this component.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void LayoutElement::OnEnable() {
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().layoutElement = this;
}

void LayoutElement::OnDisable() {
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().layoutElement == this)
        r->UIParts().layoutElement = nullptr;
}

}  // namespace engine

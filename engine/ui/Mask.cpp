/*
 * Publishes an enabled mask in its RectTransform's UI parts; disabling empties the slot only while
 * it holds this mask.
 */
#include "engine/ui/Mask.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Mask::OnEnable() {
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().mask = this;
}

void Mask::OnDisable() {
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().mask == this)
        r->UIParts().mask = nullptr;
}

}  // namespace engine

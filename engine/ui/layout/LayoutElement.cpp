/*
 * Makes hand-set layout sizes serializable and registers the component in its RectTransform's UI
 * parts while it is enabled. The sizes themselves are served by the getters in the class.
 */
#include "engine/ui/layout/LayoutElement.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void LayoutElement::DeclareFields(Declaration<LayoutElement>& d) {
    d.Field("_ignoreLayout", &LayoutElement::_ignoreLayout)
        .Field("_minWidth", &LayoutElement::_minWidth)
        .Field("_minHeight", &LayoutElement::_minHeight)
        .Field("_preferredWidth", &LayoutElement::_preferredWidth)
        .Field("_preferredHeight", &LayoutElement::_preferredHeight)
        .Field("_flexibleWidth", &LayoutElement::_flexibleWidth)
        .Field("_flexibleHeight", &LayoutElement::_flexibleHeight)
        .Field("_layoutPriority", &LayoutElement::_layoutPriority);
}
GR_REGISTER_COMPONENT(LayoutElement);

void LayoutElement::OnEnable() {
    // On an object without a RectTransform nothing is registered.
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().layoutElement = this;
}

void LayoutElement::OnDisable() {
    // Another element may have taken the slot since, so it is emptied only if it still holds this
    // one.
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().layoutElement == this)
        r->UIParts().layoutElement = nullptr;
}

}  // namespace engine

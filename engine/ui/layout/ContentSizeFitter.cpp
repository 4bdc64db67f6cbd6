/*
 * Resizes its own rectangle to the minimum or preferred size that LayoutUtility reports, one axis
 * per layout call. While enabled it is registered in the RectTransform's UI parts.
 */
#include "engine/ui/layout/ContentSizeFitter.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/LayoutUtility.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void ContentSizeFitter::DeclareFields(Declaration<ContentSizeFitter>& d) {
    d.Property("_horizontalFit", &ContentSizeFitter::HorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Property("_verticalFit", &ContentSizeFitter::VerticalFit, &ContentSizeFitter::SetVerticalFit);
}
GR_REGISTER_COMPONENT(ContentSizeFitter);

void ContentSizeFitter::Fit(int axis) {
    RectTransform* r = RectTransform::Of(GetTransform());
    // An unconstrained axis returns before anything is written, so its size stays under the
    // control of whoever else sets it.
    if (r == nullptr || _fit[axis] == FitMode::Unconstrained) return;
    const auto a = static_cast<RectTransform::Axis>(axis);
    r->SetSizeWithCurrentAnchors(a, _fit[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*r, axis)
                                                                   : LayoutUtility::GetPreferredSize(*r, axis));
}

void ContentSizeFitter::OnEnable() {
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().fitter = this;
}

void ContentSizeFitter::OnDisable() {
    // The slot is cleared only while it still points here, so disabling this fitter cannot remove
    // another one that registered later.
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().fitter == this)
        r->UIParts().fitter = nullptr;
}

}  // namespace engine

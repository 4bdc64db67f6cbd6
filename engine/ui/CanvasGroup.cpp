/*
 * Works out the alpha, interactivity and raycast blocking in effect at a transform. An enabled
 * group publishes itself in its RectTransform's UIParts, and CombinedAt multiplies or ands those
 * slots on the way to the root, so disabled groups drop out.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void CanvasGroup::DeclareFields(Declaration<CanvasGroup>& d) {
    d.Field("_alpha", &CanvasGroup::_alpha)
        .Field("_interactable", &CanvasGroup::_interactable)
        .Field("_blocksRaycasts", &CanvasGroup::_blocksRaycasts)
        .Field("_ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
}
GR_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::SetAlpha(float alpha) { _alpha = Math::Clamp01(alpha); }

CanvasGroup::Combined CanvasGroup::CombinedAt(const Transform& transform) {
    Combined c;
    for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
        const RectTransform* r = RectTransform::Of(*t);
        const CanvasGroup* g = r != nullptr ? r->UIParts().group : nullptr;
        if (g == nullptr) continue;
        c.alpha *= g->_alpha;
        c.interactable = c.interactable && g->_interactable;
        c.blocksRaycasts = c.blocksRaycasts && g->_blocksRaycasts;
        // The ignoring group itself still counts. Two nested groups of alpha 0.5 give 0.25, but
        // 0.5 when the lower one ignores its parents.
        if (g->_ignoreParentGroups) break;
    }
    return c;
}

void CanvasGroup::OnEnable() {
    if (RectTransform* r = RectTransform::Of(GetTransform())) r->UIParts().group = this;
}

void CanvasGroup::OnDisable() {
    // A different group published in the slot since then is left alone.
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().group == this)
        r->UIParts().group = nullptr;
}

}  // namespace engine

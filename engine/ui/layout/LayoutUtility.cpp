/*
 * Answers size questions about one element from whatever layout sources it has, without keeping
 * any state or starting a calculation. Each public getter passes Property a small function that
 * picks one value, and Property settles which source counts. The answers are therefore only as
 * fresh as the last input calls on those sources.
 */
#include "engine/ui/layout/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "engine/core/SceneObject.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutGroup.h"
#include "engine/ui/layout/LayoutSource.h"

namespace engine {

namespace {

// With a text of priority 0 saying 80 and a layout element of priority 1 saying 50, the result is
// 50; at equal priority it would be 80. The fallback is returned when no source has an opinion.
template <class F>
float Property(const RectTransform& rect, float fallback, F value) {
    const RectTransform::Parts& p = rect.UIParts();
    const LayoutSource* sources[3] = {p.graphicLayout, p.layoutGroup, p.layoutElement};
    int32_t bestPriority = INT32_MIN;
    float best = fallback;
    for (const LayoutSource* s : sources) {
        if (s == nullptr) continue;
        const float v = value(*s);
        // Skipped before the priority is looked at, so a high-priority source without an opinion
        // does not hide a lower one.
        if (v < 0) continue;
        const int32_t priority = s->LayoutPriority();
        if (priority > bestPriority) {
            bestPriority = priority;
            best = v;
        } else if (priority == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, 0, [](const LayoutSource& s) { return s.MinWidth(); })
                     : Property(rect, 0, [](const LayoutSource& s) { return s.MinHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred = axis == 0 ? Property(rect, 0, [](const LayoutSource& s) { return s.PreferredWidth(); })
                                      : Property(rect, 0, [](const LayoutSource& s) { return s.PreferredHeight(); });
    // A minimum of 120 with a preferred size of 80 gives 120.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? Property(rect, 0, [](const LayoutSource& s) { return s.FlexibleWidth(); })
                     : Property(rect, 0, [](const LayoutSource& s) { return s.FlexibleHeight(); });
}

bool LayoutUtility::TakesPart(const RectTransform& rect) {
    if (!rect.Owner().ActiveInHierarchy()) return false;
    const LayoutElement* e = rect.UIParts().layoutElement;
    // An element without a layout element has no way to opt out, so being active is enough.
    return e == nullptr || !e->IgnoreLayout();
}

}  // namespace engine

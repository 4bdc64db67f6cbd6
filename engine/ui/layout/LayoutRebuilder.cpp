/*
 * Finds the topmost active elements that have a layout group or a size fitter, then runs four
 * walks over each one's subtree: gather widths, apply widths, gather heights, apply heights. Each
 * root finishes both axes before the next root starts. The walks reach the components through the
 * parts that each RectTransform holds, and a child with a plain transform ends the walk on its
 * branch.
 */
#include "engine/ui/layout/LayoutRebuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/LayoutGroup.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void LayoutRebuilder::Rebuild(RectTransform& root) {
    _roots.clear();
    FindLayoutRoots(root);
    for (RectTransform* r : _roots) {
        Inputs(*r, 0);
        Set(*r, 0);
        Inputs(*r, 1);
        Set(*r, 1);
    }
}

void LayoutRebuilder::FindLayoutRoots(RectTransform& rect) {
    if (!rect.Owner().ActiveInHierarchy()) return;
    const RectTransform::Parts& p = rect.UIParts();
    if (p.layoutGroup != nullptr || p.fitter != nullptr) {
        _roots.push_back(&rect);
        // Stops here because Inputs and Set walk the whole subtree anyway; adding nested groups as
        // well would lay them out twice.
        return;
    }
    for (std::size_t i = 0; i < rect.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(rect.GetChild(i))) FindLayoutRoots(*child);
}

void LayoutRebuilder::Inputs(RectTransform& rect, int axis) {
    if (!rect.Owner().ActiveInHierarchy()) return;
    // Children first, since a group's totals are built on what its children report.
    for (std::size_t i = 0; i < rect.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(rect.GetChild(i))) Inputs(*child, axis);
    const RectTransform::Parts& p = rect.UIParts();
    if (axis == 0) {
        if (p.graphicLayout != nullptr) p.graphicLayout->CalculateLayoutInputHorizontal();
        if (p.layoutGroup != nullptr) p.layoutGroup->CalculateLayoutInputHorizontal();
    } else {
        if (p.graphicLayout != nullptr) p.graphicLayout->CalculateLayoutInputVertical();
        if (p.layoutGroup != nullptr) p.layoutGroup->CalculateLayoutInputVertical();
    }
}

void LayoutRebuilder::Set(RectTransform& rect, int axis) {
    // An inactive element is skipped with everything below it, and so keeps its last size and
    // position.
    if (!rect.Owner().ActiveInHierarchy()) return;
    const RectTransform::Parts& p = rect.UIParts();
    // The element sizes itself before it places its children.
    if (p.fitter != nullptr) axis == 0 ? p.fitter->SetLayoutHorizontal() : p.fitter->SetLayoutVertical();
    if (p.layoutGroup != nullptr) axis == 0 ? p.layoutGroup->SetLayoutHorizontal() : p.layoutGroup->SetLayoutVertical();
    // Children come last: their own groups need the size that this element has just given them.
    for (std::size_t i = 0; i < rect.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(rect.GetChild(i))) Set(*child, axis);
}

}  // namespace engine

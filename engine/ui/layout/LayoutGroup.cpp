/*
 * Holds what layout groups share: the list of children taking part, the measured totals per axis,
 * and the arithmetic that turns alignment and padding into positions. The horizontal input step
 * fills the child list, and the later steps of the pass reuse it. Positions are measured from the
 * left or top edge of the group's own rectangle.
 */
#include "engine/ui/layout/LayoutGroup.h"

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/LayoutUtility.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void DeclareFields(Declaration<RectOffset>& d) {
    d.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

void LayoutGroup::DeclareFields(Declaration<LayoutGroup>& d) {
    d.Field("_padding", &LayoutGroup::_padding).Field("_childAlignment", &LayoutGroup::_childAlignment);
}

// Dereferences without a check, so callers need an object that has a RectTransform.
RectTransform& LayoutGroup::OwnRect() const { return *RectTransform::Of(GetTransform()); }

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The children are gathered once per layout pass, before anything is measured.
    _children.clear();
    // The list holds plain pointers in hierarchy order, and children that LayoutUtility excludes
    // are left out of both measuring and placing.
    const RectTransform& r = OwnRect();
    for (std::size_t i = 0; i < r.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(r.GetChild(i));
            child != nullptr && LayoutUtility::TakesPart(*child))
            _children.push_back(child);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalFraction(_childAlignment) : VerticalFractionFromTop(_childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    // The padding is added here, so callers pass the content's size alone. In a size of 200 with
    // 10 on each side, content of 100 leaves a surplus of 80; an alignment fraction of 0.5 starts
    // it at 10 + 40 = 50.
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
    const float available = OwnRect().Size()[axis];
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? _padding.left : _padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) const {
    // Passes the child's current size back in, so only its position is meant to change.
    SetChildAlongAxis(child, axis, pos, child.SizeDelta()[axis]);
}

void LayoutGroup::OnEnable() {
    RectTransform* r = RectTransform::Of(GetTransform());
    // Without a RectTransform the group logs an error and stays unregistered.
    if (r == nullptr) {
        Log::Error("A layout group needs a RectTransform: make its object with RectTransform::CreateObject", this);
        return;
    }
    r->UIParts().layoutGroup = this;
}

void LayoutGroup::OnDisable() {
    // Clears the slot only if this group still holds it, leaving a group registered later in
    // place.
    if (RectTransform* r = RectTransform::Of(GetTransform()); r != nullptr && r->UIParts().layoutGroup == this)
        r->UIParts().layoutGroup = nullptr;
}

}  // namespace engine

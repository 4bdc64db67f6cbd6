/*
 * Measures and places children for both rows and columns, with one routine for each job.
 * CalcAlongAxis adds up the children's sizes and stores the totals in the base class;
 * SetChildrenAlongAxis reads those totals to share out the real size. Measuring must therefore
 * come before placing on the same axis, and the child list must be gathered before either.
 * GetChildSizes serves both, so the two steps agree on what a child asks for.
 */
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutUtility.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::DeclareFields(Declaration<HorizontalOrVerticalLayoutGroup>& d) {
    using G = HorizontalOrVerticalLayoutGroup;
    d.Base<LayoutGroup>()
        .Field("_spacing", &G::_spacing)
        .Property("_childForceExpandWidth", &G::ChildForceExpandWidth, &G::SetChildForceExpandWidth)
        .Property("_childForceExpandHeight", &G::ChildForceExpandHeight, &G::SetChildForceExpandHeight)
        .Property("_childControlWidth", &G::ChildControlWidth, &G::SetChildControlWidth)
        .Property("_childControlHeight", &G::ChildControlHeight, &G::SetChildControlHeight)
        .Field("_reverseArrangement", &G::_reverse);
}
GR_REGISTER_COMPONENT(HorizontalLayoutGroup);
GR_REGISTER_COMPONENT(VerticalLayoutGroup);

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
    // A child whose size is not controlled reports its current size as both minimum and preferred,
    // so it can neither shrink nor grow.
    if (!_controlSize[axis]) {
        min = child.SizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Forced expansion raises the weight to at least 1, while a child with a larger weight keeps
    // it.
    if (_forceExpand[axis]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const RectOffset pad = Padding();
    const float combinedPadding = static_cast<float>(axis == 0 ? pad.Horizontal() : pad.Vertical());
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis crosses the line of children: height for a row, width for a column. There
    // the largest child decides the totals; along the line the children add up.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = RectChildren();
    for (const RectTransform* child : children) {
        float min = 0, preferred = 0, flexible = 0;
        GetChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // Spacing was added after every child, so the last one is taken off: three children of 10 with
    // spacing 5 need 30 + 15 - 5 = 40. An empty group has none to remove.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    // The preferred total never falls below the minimum, which the interpolation during placing
    // relies on.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = OwnRect().Size()[axis];
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const RectOffset pad = Padding();
    const auto& children = RectChildren();
    const std::size_t count = children.size();
    const auto childAt = [&](std::size_t i) -> RectTransform& { return *children[_reverse ? count - 1 - i : i]; };

    if (alongOtherAxis) {
        const float inner = size - static_cast<float>(axis == 0 ? pad.Horizontal() : pad.Vertical());
        for (std::size_t i = 0; i < count; ++i) {
            RectTransform& child = childAt(i);
            float min = 0, preferred = 0, flexible = 0;
            GetChildSizes(child, axis, min, preferred, flexible);
            // Across the line each child is sized by itself. With size 200, padding 20, minimum 50
            // and preferred 100, a flexible child gets the inner 180 and an inflexible one stops
            // at 100. The upper bound is kept at or above the minimum because std::clamp requires
            // it.
            const float required =
                std::clamp(inner, min, flexible > 0 ? std::max(min, size) : std::max(min, preferred));
            const float start = GetStartOffset(axis, required);
            if (_controlSize[axis]) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                const float offsetInCell = (required - child.SizeDelta()[axis]) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? pad.left : pad.top);
    float itemFlexibleMultiplier = 0;
    const float surplus = size - TotalPreferred(axis);
    if (surplus > 0) {
        // With nobody flexible, the spare room moves the whole block according to the alignment.
        // The stored total includes padding and GetStartOffset adds padding again, so it is
        // subtracted here.
        if (TotalFlexible(axis) == 0)
            pos = GetStartOffset(axis, TotalPreferred(axis) -
                                           static_cast<float>(axis == 0 ? pad.Horizontal() : pad.Vertical()));
        else if (TotalFlexible(axis) > 0)
            itemFlexibleMultiplier = surplus / TotalFlexible(axis);
    }
    // How far children grow from minimum to preferred: totals of 100 and 200 in a size of 150 give
    // 0.5. Equal totals skip the division and leave 0.
    float minMaxLerp = 0;
    if (TotalMin(axis) != TotalPreferred(axis))
        minMaxLerp = Math::Clamp01((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)));

    for (std::size_t i = 0; i < count; ++i) {
        RectTransform& child = childAt(i);
        float min = 0, preferred = 0, flexible = 0;
        GetChildSizes(child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp;
        // Each child gets spare room by weight. Two children of 50 with weight 1 in a size of 300,
        // without padding or spacing, share a surplus of 200, so each cell is 150.
        childSize += flexible * itemFlexibleMultiplier;
        if (_controlSize[axis]) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            // The child keeps its own size and is aligned inside its cell: 50 in a cell of 150 at
            // alignment 0.5 moves in by 50.
            const float offsetInCell = (childSize - child.SizeDelta()[axis]) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // The position advances by the cell, not by the child's own size, so uncontrolled children
        // still spread out under forced expansion.
        pos += childSize + _spacing;
    }
}

}  // namespace engine

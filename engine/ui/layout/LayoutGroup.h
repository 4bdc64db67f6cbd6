/*
 * Keeps what layout groups share: padding, alignment, the list of children, and the minimum,
 * preferred and flexible totals for each axis. The rebuilder drives it one axis at a time: the
 * input call comes first, then the placement call, which can use the totals through the protected
 * getters. Other code reads the same totals through the LayoutSource getters, so a nested group
 * answers its parent just as a text or an image does.
 */
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/layout/LayoutController.h"
#include "engine/ui/layout/LayoutSource.h"
#include "engine/ui/layout/RectOffset.h"
#include "engine/ui/layout/TextAnchor.h"

namespace engine {

template <class T>
class Declaration;
class RectTransform;

// Places the children of its element (the active ones that do not ignore layout), and tells its
// own parent how big those children need it to be.
class LayoutGroup : public Component, public LayoutSource, public LayoutController {
public:
    RectOffset Padding() const { return _padding; }
    // Only stores the value. Nothing here asks for a rebuild, so new padding shows once layout
    // runs again.
    void SetPadding(RectOffset padding) { _padding = padding; }
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor alignment) { _childAlignment = alignment; }

    // Index 0 of each total is the width and index 1 the height, the same numbering as the axis
    // arguments.
    float MinWidth() const override { return _totalMin[0]; }
    float PreferredWidth() const override { return _totalPreferred[0]; }
    // Starts at 0 rather than the -1 of LayoutSource, so a group has an opinion here even when
    // nothing in it stretches.
    float FlexibleWidth() const override { return _totalFlexible[0]; }
    float MinHeight() const override { return _totalMin[1]; }
    float PreferredHeight() const override { return _totalPreferred[1]; }
    float FlexibleHeight() const override { return _totalFlexible[1]; }

    // The rebuilder calls this after the children's own input calls, so their widths can be asked
    // for by then.
    void CalculateLayoutInputHorizontal() override;

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<LayoutGroup>& d);

protected:
    RectTransform& OwnRect() const;
    const std::vector<RectTransform*>& RectChildren() const { return _children; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // Where a block of this size starts on the axis, by the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) const;
    void SetChildAlongAxis(RectTransform& child, int axis, float pos) const;
    float TotalMin(int axis) const { return _totalMin[axis]; }
    float TotalPreferred(int axis) const { return _totalPreferred[axis]; }
    float TotalFlexible(int axis) const { return _totalFlexible[axis]; }

private:
    RectOffset _padding;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    // Plain pointers that do not keep the children alive.
    std::vector<RectTransform*> _children;
    float _totalMin[2] = {0, 0};
    float _totalPreferred[2] = {0, 0};
    float _totalFlexible[2] = {0, 0};
};

}  // namespace engine

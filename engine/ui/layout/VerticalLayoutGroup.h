/*
 * Hands each layout pass to the inherited axis helpers, with axis 0 for horizontal, 1 for
 * vertical, and true throughout for a column.
 */
#pragma once

#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

namespace engine {

// Children in a column, top to bottom.
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override {
        // The class qualifier matters: an unqualified call would re-enter this override without
        // end.
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

}  // namespace engine

#pragma once

#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

template <class T>
class Declaration;
// Children in a row or a column, `Spacing` apart. With child size control the group sets the
// children's sizes from their minimum, preferred and flexible sizes; without it they keep their
// own sizes and are only placed. Forced expansion hands out spare room as if every child were
// flexible.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float spacing) { _spacing = spacing; }
    bool ChildForceExpandWidth() const { return _forceExpand[0]; }
    void SetChildForceExpandWidth(bool v) { _forceExpand[0] = v; }
    bool ChildForceExpandHeight() const { return _forceExpand[1]; }
    void SetChildForceExpandHeight(bool v) { _forceExpand[1] = v; }
    bool ChildControlWidth() const { return _controlSize[0]; }
    void SetChildControlWidth(bool v) { _controlSize[0] = v; }
    bool ChildControlHeight() const { return _controlSize[1]; }
    void SetChildControlHeight(bool v) { _controlSize[1] = v; }
    bool ReverseArrangement() const { return _reverse; }
    void SetReverseArrangement(bool v) { _reverse = v; }

    static void DeclareFields(Declaration<HorizontalOrVerticalLayoutGroup>& d);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;

    float _spacing = 0;
    bool _forceExpand[2] = {true, true};
    bool _controlSize[2] = {false, false};
    bool _reverse = false;
};

}  // namespace engine

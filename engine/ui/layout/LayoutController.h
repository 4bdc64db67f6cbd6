#pragma once

namespace engine {

// Something that sets sizes during layout: a layout group sets its children, a size fitter its
// own rectangle. Widths are set for the whole tree before heights.
class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>

namespace engine {

// Something that tells layout how big an element wants to be (images, texts, layout groups,
// layout elements). Values below 0 mean "no opinion". Horizontal values are asked for first;
// vertical ones after the widths are set, so a wrapping text can answer for its width.
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return 0; }
    virtual float PreferredWidth() const { return 0; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    virtual float FlexibleHeight() const { return -1; }
    // Among the sources of one element, the highest priority with an opinion wins.
    virtual int32_t LayoutPriority() const { return 0; }
};

}  // namespace engine

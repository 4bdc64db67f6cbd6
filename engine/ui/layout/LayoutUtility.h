#pragma once

#include "engine/ui/layout/RectTransform.h"

namespace engine {

// What the layout sources of one element add up to: among its graphic, its layout group and its
// layout element, the highest priority with an opinion (a value of 0 or more) wins, the larger
// value among equals. Preferred sizes are never below the minimum.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    // Whether the element takes part in its parent's layout (active, not ignoring layout).
    static bool TakesPart(const RectTransform& rect);
};

}  // namespace engine

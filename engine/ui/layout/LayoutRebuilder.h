#pragma once

#include <vector>

namespace engine {

class RectTransform;

// Runs automatic layout under a canvas: widths for the whole tree first (sizes asked bottom-up,
// then set top-down), then heights the same way, so wrapping texts know their width before they
// are asked for their height. Only subtrees under an enabled layout group or size fitter are
// visited.
class LayoutRebuilder {
public:
    void Rebuild(RectTransform& root);

private:
    void FindLayoutRoots(RectTransform& rect);
    void Inputs(RectTransform& rect, int axis);
    void Set(RectTransform& rect, int axis);

    std::vector<RectTransform*> _roots;
};

}  // namespace engine

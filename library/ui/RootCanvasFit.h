#pragma once

#include <array>

#include "engine/math/Vector3.h"

namespace engine {
class Component;
}  // namespace engine

namespace library {

// Moves the offsets of the component's rect so that it covers its root canvas exactly, whatever
// its anchors and its parents' scale. The two corner buffers are the caller's, kept between calls
// so a fit allocates nothing. atUnitScale measures the rect as if its own scale were one, so a
// rect that is being scaled by an animation fits all the same. Nothing happens outside a canvas.
void FitToRootCanvas(engine::Component& self, std::array<engine::Vector3, 4>& rootCorners,
                     std::array<engine::Vector3, 4>& ownCorners, bool atUnitScale);

}  // namespace library

#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/assets/Mesh.h"

namespace engine {

// Turns a polyline into a ribbon of quads for line and trail renderers. Each point gets a width
// and a colour; the ribbon lies across the line, perpendicular to the facing direction (towards
// the camera, or a fixed axis), with mitred corners so sharp turns keep their width. A loop
// emits its first point again at the end: give widths and colours for n + 1 points then (a
// shorter list repeats its last entry).
struct StripFacing {
    bool towardsPoint = true;  // face the point `value` (the camera); else face along `value`
    Vector3 value;
};

void BuildStrip(Mesh& mesh, const std::vector<Vector3>& points, const std::vector<float>& widths,
                const std::vector<Color>& colors, bool loop, const StripFacing& facing);

}  // namespace engine

/*
 * Copies path corners into a caller's buffer and keeps a filter's cost per area, checking each
 * area before it indexes the table.
 */
#include "engine/navigation/NavMeshTypes.h"

#include <algorithm>
#include <string>

#include "engine/base/Errors.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

int32_t NavMeshPath::GetCornersNonAlloc(std::span<Vector3> results) const {
    // Ten corners and room for four copy four; an empty span copies none.
    const std::size_t n = std::min(results.size(), _corners.size());
    std::copy_n(_corners.begin(), n, results.begin());
    return static_cast<int32_t>(n);
}

namespace {
void CheckArea(int32_t area) {
    if (area < 0 || area >= NavMeshQueryFilter::AreaCount)
        throw ArgumentOutOfRangeError("Navigation area " + std::to_string(area) + " is not 0 to 31.");
}
}  // namespace

float NavMeshQueryFilter::GetAreaCost(int32_t area) const {
    CheckArea(area);
    return _costs != nullptr ? (*_costs)[static_cast<std::size_t>(area)] : 1.0f;
}

void NavMeshQueryFilter::SetAreaCost(int32_t area, float cost) {
    CheckArea(area);
    // Copies made from here on share this table; a copy made earlier creates its own at its first
    // cost.
    if (_costs == nullptr) {
        _costs = std::make_shared<std::array<float, AreaCount>>();
        _costs->fill(1.0f);
    }
    (*_costs)[static_cast<std::size_t>(area)] = cost;
}

}  // namespace engine

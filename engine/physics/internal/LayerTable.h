#pragma once

#include <array>
#include <string>

namespace engine::physics_detail {

// The process-wide layer names, index = layer. Starts with the built-in names.
std::array<std::string, 32>& LayerNames();
void ResetLayerNames();

}  // namespace engine::physics_detail

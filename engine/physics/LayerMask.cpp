/*
 * Translates between layer names and indices by searching the shared 32-entry name table, and
 * folds several names into one bit mask; nothing is cached, so a renamed layer shows at the next
 * call.
 */
#include "engine/physics/LayerMask.h"

#include "engine/physics/internal/LayerTable.h"

namespace engine {

int32_t LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers are stored as empty strings, so without this an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    const auto& names = physics_detail::LayerNames();
    for (int32_t i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int32_t layer) {
    if (layer < 0 || layer > 31) return {};
    return physics_detail::LayerNames()[static_cast<std::size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return GetMask(std::span<const std::string_view>(names.begin(), names.size()));
}

int32_t LayerMask::GetMask(std::span<const std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        const int32_t layer = NameToLayer(name);
        // Layers 0 and 5 give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

}  // namespace engine

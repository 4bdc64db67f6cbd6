#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// A set of physics layers, one bit per layer index (0..31). Layers are named by the table that
// Physics::SetLayerNames installs at start-up; names are looked up there.
struct LayerMask {
    int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int32_t mask) : value(mask) {}
    constexpr operator int32_t() const { return value; }

    constexpr bool Contains(int32_t layer) const {
        return layer >= 0 && layer < 32 && (static_cast<uint32_t>(value) & (1u << layer)) != 0;
    }

    // The index of the named layer, or -1 when no layer has that name.
    static int32_t NameToLayer(std::string_view name);
    // The name of a layer, or "" when the index is unnamed or outside 0..31.
    static std::string LayerToName(int32_t layer);
    // The mask of the named layers; names without a layer add no bit.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    static int32_t GetMask(std::span<const std::string_view> names);
};

}  // namespace engine

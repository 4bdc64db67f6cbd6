#pragma once

#include <cstdint>

#include "engine/serialization/EnumDescription.h"

namespace engine {

// Where content sits in a rectangle. Values are stored in scene files by number; keep them.
enum class TextAnchor : int32_t {
    // clang-format off
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
inline void DeclareEnum(EnumDeclaration<TextAnchor>& e) {
    e.Value("UpperLeft", TextAnchor::UpperLeft).Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight).Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter).Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft).Value("LowerCenter", TextAnchor::LowerCenter)
        // clang-format on
        .Value("LowerRight", TextAnchor::LowerRight);
}

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(static_cast<int32_t>(a) % 3) * 0.5f; }
// 0 upper, 0.5 middle, 1 lower: measured from the top, as layout groups count.
inline float VerticalFractionFromTop(TextAnchor a) { return static_cast<float>(static_cast<int32_t>(a) / 3) * 0.5f; }

}  // namespace engine

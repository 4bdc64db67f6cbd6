#pragma once

#include <cstdint>

namespace engine {

// 8-bit RGBA colour, as stored in textures and vertex colours. Conversions to and from the float
// Color live in Color.h. Equality is exact.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Channel-wise, t clamped to [0, 1]; rounds to the nearest step.
    static Color32 Lerp(Color32 from, Color32 to, float t);
    static Color32 LerpUnclamped(Color32 from, Color32 to, float t);

    friend constexpr bool operator==(Color32 x, Color32 y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }
};

}  // namespace engine

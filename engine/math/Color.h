#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color32.h"
#include "engine/math/Math.h"
#include "engine/math/Vector4.h"

namespace engine {

// RGBA colour with float channels, nominally 0..1 (values above 1 are allowed for HDR tints).
// Equality compares each channel exactly: colours are authored values, not computed positions,
// and a tolerance would make "is this the colour I set" ambiguous.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    // Each byte / 255.
    constexpr explicit Color(Color32 c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Channels clamped to 0..1, each rounded to the nearest byte.
    Color32 ToColor32() const;

    // sRGB-encoded to linear and back (exact piecewise sRGB curve); alpha is left alone.
    Color Linear() const;
    Color Gamma() const;
    // Perceptual luminance of the (gamma) colour.
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float MaxColorComponent() const { return Math::Max(Math::Max(r, g), b); }

    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        return LerpUnclamped(x, y, Math::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    // Hue, saturation and value all in 0..1 (hue 0 = red, 1/3 = green, 2/3 = blue).
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Hue wraps (1.25 is 0.25); saturation and value are clamped to 0..1; alpha is 1.
    static Color HSVToRGB(float h, float s, float v);

    // "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view text);
    // "#RRGGBB" / "#RRGGBBAA" with upper-case digits, from the byte form of the colour, so
    // FromHex(ToHexRGBA(c)) == c for any colour whose channels are multiples of 1/255.
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;

    friend constexpr Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, const Color& x) { return x * s; }
    friend constexpr Color operator/(const Color& x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
    constexpr Color& operator+=(const Color& o) { return *this = *this + o; }
    constexpr Color& operator-=(const Color& o) { return *this = *this - o; }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    friend constexpr bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

}  // namespace engine

/*
 * Converts float colours to bytes, hex text, HSV and between gamma and linear channels. Hex output
 * goes through ToColor32, so text carries the clamping and rounding done by ToByte; FromHex runs
 * the other way, checking each digit before building a Color32. The functions share no state.
 */
#include "engine/math/Color.h"

#include <cmath>

namespace engine {

namespace {

uint8_t ToByte(float channel) {
    // NaN counts as 0 rather than reaching the conversion.
    const float c = std::isnan(channel) ? 0.0f : Math::Clamp01(channel);
    // Clamping first keeps the product in 0..255, so the narrowing cast cannot wrap. Halves round
    // away from zero: 0.5 gives 127.5, then 128.
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Callers must test for -1 before combining digits.
    return -1;
}

void AppendHexByte(std::string& out, uint8_t v) {
    constexpr char Digits[] = "0123456789ABCDEF";
    // High nibble first: 200 splits into 12 and 8, giving "C8".
    out += Digits[v >> 4];
    out += Digits[v & 15];
}

}  // namespace

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

Color Color::Linear() const {
    return {Math::GammaToLinearSpace(r), Math::GammaToLinearSpace(g), Math::GammaToLinearSpace(b), a};
}

Color Color::Gamma() const {
    return {Math::LinearToGammaSpace(r), Math::LinearToGammaSpace(g), Math::LinearToGammaSpace(b), a};
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float max = Math::Max(rgb.r, Math::Max(rgb.g, rgb.b));
    const float min = Math::Min(rgb.r, Math::Min(rgb.g, rgb.b));
    const float delta = max - min;
    v = max;
    // Black has max 0, so the guard avoids dividing by zero.
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys have no hue; leaving here also keeps delta non-zero for the divisions below.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sixths;
    // Exact comparison works because max is a copy of one channel. On a tie red wins: yellow (1,
    // 1, 0) gives sixths 1, so h is 1/6.
    if (max == rgb.r) {
        sixths = (rgb.g - rgb.b) / delta;
        // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5, wrapped to 5.5.
        if (sixths < 0.0f) sixths += 6.0f;
    } else if (max == rgb.g) {
        sixths = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        sixths = 4.0f + (rgb.r - rgb.g) / delta;
    }
    h = sixths / 6.0f;
    if (h >= 1.0f) h -= 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
    s = Math::Clamp01(s);
    v = Math::Clamp01(v);
    const float hue = Math::Repeat(h, 1.0f) * 6.0f;
    // Min keeps the sector within the six cases below. Hue 0.5 scales to 3, so sector 3 with f 0;
    // at full s and v that yields (0, 1, 1).
    const int sector = Math::Min(static_cast<int>(hue), 5);
    const float f = hue - static_cast<float>(sector);
    // Within a sector p is the lowest channel, q falls from v to p and t rises from p to v.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p, 1.0f};
        case 1: return {q, v, p, 1.0f};
        case 2: return {p, v, t, 1.0f};
        case 3: return {p, q, v, 1.0f};
        case 4: return {t, p, v, 1.0f};
        default: return {v, p, q, 1.0f};
    }
}

std::optional<Color> Color::FromHex(std::string_view text) {
    // Checking the length first means text[0] exists even for empty input.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the six-digit form is opaque.
    uint8_t bytes[4] = {0, 0, 0, 255};
    const size_t count = (text.size() - 1) / 2;
    for (size_t i = 0; i < count; ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color(Color32(bytes[0], bytes[1], bytes[2], bytes[3]));
}

std::string Color::ToHexRGB() const {
    const Color32 c = ToColor32();
    std::string out = "#";
    AppendHexByte(out, c.r);
    AppendHexByte(out, c.g);
    AppendHexByte(out, c.b);
    return out;
}

std::string Color::ToHexRGBA() const {
    std::string out = ToHexRGB();
    AppendHexByte(out, ToColor32().a);
    return out;
}

}  // namespace engine

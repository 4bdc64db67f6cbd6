/*
 * Blends byte colours channel by channel in float, with Lerp clamping t before handing over to
 * LerpUnclamped.
 */
#include "engine/math/Color32.h"

#include <cmath>

#include "engine/math/Math.h"

namespace engine {

namespace {

uint8_t LerpChannel(uint8_t from, uint8_t to, float t) {
    // The subtraction is done in int, so a falling channel goes negative instead of wrapping.
    const float v = std::round(from + (to - from) * t);
    return static_cast<uint8_t>(Math::Clamp(v, 0.0f, 255.0f));
}

}  // namespace

Color32 Color32::Lerp(Color32 from, Color32 to, float t) { return LerpUnclamped(from, to, Math::Clamp01(t)); }

Color32 Color32::LerpUnclamped(Color32 from, Color32 to, float t) {
    return {LerpChannel(from.r, to.r, t), LerpChannel(from.g, to.g, t), LerpChannel(from.b, to.b, t),
            LerpChannel(from.a, to.a, t)};
}

}  // namespace engine

/*
 * Maps a tween's progress to an eased fraction and translates Ease values to and from their names.
 * EvaluateEase cleans t once, then either computes a short curve in its switch or calls a helper
 * for the bounce, elastic and power shapes. The helpers therefore rely on t already being in 0..1.
 * Name lookups in both directions share one table indexed by the enum value.
 */
#include "engine/math/Ease.h"

#include <array>
#include <cmath>

#include "engine/math/Math.h"

namespace engine {

namespace {

constexpr float HalfPi = Math::PI * 0.5f;
constexpr float TwoPi = Math::PI * 2.0f;

// The position in this table is the enum value, so the order must match Ease exactly. The
// assertion below checks only the count and would not notice two swapped names.
constexpr std::array<std::string_view, 38> Names = {
    "Unset",      "Linear",       "InSine",         "OutSine",     "InOutSine",    "InQuad",    "OutQuad",
    "InOutQuad",  "InCubic",      "OutCubic",       "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart",
    "InQuint",    "OutQuint",     "InOutQuint",     "InExpo",      "OutExpo",      "InOutExpo", "InCirc",
    "OutCirc",    "InOutCirc",    "InElastic",      "OutElastic",  "InOutElastic", "InBack",    "OutBack",
    "InOutBack",  "InBounce",     "OutBounce",      "InOutBounce", "Flash",        "InFlash",   "OutFlash",
    "InOutFlash", "InternalZero", "InternalCustom",
};
static_assert(static_cast<int>(Ease::InternalCustom) + 1 == static_cast<int>(Names.size()),
              "every Ease needs its name");

float OutBounce(float t) {
    // k is 2.75 squared, so the first parabola reaches 1 exactly at t = 1 / 2.75. The later arcs
    // reuse k, each centred on its own low point: the second bottoms out at 0.75 and is back at 1
    // at both ends, since k * (0.5 / 2.75)^2 is 0.25.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// OutBounce turned around in both time and value, so the small bounces come first.
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Amplitude below 1 cannot reach the end value on the first swing; treat it as 1, where the
// phase shift is a quarter period.
void ElasticShape(float overshootOrAmplitude, float& amplitude, float& period, float& shift) {
    amplitude = overshootOrAmplitude;
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        shift = period / 4.0f;
    } else {
        // Picks the shift where amplitude * sin(shift * TwoPi / period) is 1, which makes the
        // unpinned curves join their resting value. Amplitude 2 with period 0.3 gives asin(0.5), a
        // twelfth of a period, so 0.025. The period must be non-zero by now.
        shift = period / TwoPi * std::asin(1.0f / amplitude);
    }
}

float InElastic(float t, float overshootOrAmplitude, float period) {
    // The wave still has a residue of about 2^-10 of its amplitude at the far end, so both ends
    // are returned directly.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // The default has to be filled in before ElasticShape, which derives the shift from the
    // period.
    if (period == 0.0f) period = 0.3f;
    float a, s;
    ElasticShape(overshootOrAmplitude, a, period, s);
    // Moves t to -1..0, so the power factor grows from 2^-10 to 1 towards the end.
    t -= 1.0f;
    return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * TwoPi / period));
}

float OutElastic(float t, float overshootOrAmplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.3f;
    float a, s;
    ElasticShape(overshootOrAmplitude, a, period, s);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * TwoPi / period) + 1.0f;
}

float InOutElastic(float t, float overshootOrAmplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.45f;
    float a, s;
    ElasticShape(overshootOrAmplitude, a, period, s);
    // Stretches t to -1..1. The first half is a half-height InElastic and the second a half-height
    // OutElastic; both give 0.5 at the midpoint.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * TwoPi / period));
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * TwoPi / period) * 0.5f + 1.0f;
}

float InOutPower(float t, float power) {
    // The second half mirrors the first about (0.5, 0.5): with power 2, t = 0.25 gives 0.125 and t
    // = 0.75 gives 0.875.
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, power);
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, power);
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    // Clamp01 lets NaN through because its comparisons all fail, so NaN is turned into the start
    // of the curve separately.
    t = std::isnan(t) ? 0.0f : Math::Clamp01(t);
    const float s = overshootOrAmplitude;
    switch (ease) {
        case Ease::Linear:
        case Ease::Flash:
        case Ease::InternalCustom: return t;
        // HalfPi is a rounded float whose cosine is not exactly zero, so the end value is returned
        // directly.
        case Ease::InSine: return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * HalfPi);
        case Ease::OutSine: return std::sin(t * HalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(Math::PI * t) - 1.0f);
        case Ease::InQuad:
        case Ease::InFlash: return t * t;
        case Ease::Unset:
        case Ease::OutQuad:
        case Ease::OutFlash: return t * (2.0f - t);
        case Ease::InOutQuad:
        case Ease::InOutFlash: return InOutPower(t, 2.0f);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: return InOutPower(t, 3.0f);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: return InOutPower(t, 4.0f);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u * u;
        }
        case Ease::InOutQuint: return InOutPower(t, 5.0f);
        // The exponential curves never reach 0 / 1 on their own (2^-10 ~ 0.001 short); the ends
        // are pinned so a tween lands exactly on its start and end values.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            // At t = 0.25 the exponent is -5, giving 0.5 / 32 = 0.015625. Both branches meet at
            // 0.5 in the middle.
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt((2.0f - t) * t);
        case Ease::InOutCirc:
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            return 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
        case Ease::InElastic: return InElastic(t, overshootOrAmplitude, period);
        case Ease::OutElastic: return OutElastic(t, overshootOrAmplitude, period);
        case Ease::InOutElastic: return InOutElastic(t, overshootOrAmplitude, period);
        // Negative until t reaches s / (s + 1), about 0.63 for s = 1.70158; with s = 0 this is a
        // plain cubic.
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            const float k = s * 1.525f;
            float u = t * 2.0f;
            // At the join, u = 1 here and u = -1 after the shift below both give 0.5, whatever k
            // is.
            if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
            u -= 2.0f;
            return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
        }
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs a full bounce at double speed and half height, meeting at 0.5.
            if (t < 0.5f) return InBounce(t * 2.0f) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
        case Ease::InternalZero: return 1.0f;
    }
    // Reached only by values that match no case, since the switch has no default.
    return t;
}

std::string_view EaseName(Ease ease) {
    // The signed type lets the range check catch negative values before they become an index.
    const auto index = static_cast<int32_t>(ease);
    if (index < 0 || index >= static_cast<int32_t>(Names.size())) return {};
    return Names[static_cast<size_t>(index)];
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i) {
        // The index converts straight back to the enum: "OutQuad" is found at 6, which is
        // Ease::OutQuad.
        if (Names[i] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace engine

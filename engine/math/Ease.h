#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Easing curves for tweens. The order is fixed: files and the tweening module store these by
// value and by name.
enum class Ease : int32_t {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    InternalZero,
    InternalCustom,
};

// The eased fraction for t in [0, 1] (t outside is clamped). Every curve starts at 0 and ends
// at 1; Back and Elastic overshoot in between.
//
// - Back: overshootOrAmplitude is the overshoot (1.70158 gives the classic ~10% overshoot).
// - Elastic: overshootOrAmplitude is the amplitude of the wobble (values below 1 act as 1) and
//   period its period as a fraction of the tween; period 0 means 0.3 (0.45 for InOutElastic).
// - Flash eases have no flashing here: Flash is Linear, InFlash InQuad, OutFlash OutQuad and
//   InOutFlash InOutQuad, which is the progression a flash follows between its blinks.
// - Unset evaluates like OutQuad, the tweening facility's default; the facility resolves Unset
//   itself, this only keeps a stray Unset from reaching the caller as a jump.
// - InternalZero is 1 for every t: the value jumps to the end at once (zero-duration tweens).
// - InternalCustom is Linear; custom curves are evaluated by whoever owns the curve.
// An Ease value outside the enumeration evaluates like Linear.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = 1.70158f, float period = 0.0f);

// The enumerator's name ("OutQuad"); empty for a value outside the enumeration.
std::string_view EaseName(Ease ease);
// The Ease with that exact (case-sensitive) name; nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine

#pragma once

namespace engine {

// One key of an AnimationCurve: the value at time, with the slopes (value per second) of the
// curve arriving at the key (inTangent) and leaving it (outTangent). An infinite tangent makes
// the adjacent segment a step: it holds the earlier key's value until the later key.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float timeValue, float valueValue) : time(timeValue), value(valueValue) {}
    constexpr Keyframe(float timeValue, float valueValue, float inTangentValue, float outTangentValue)
        : time(timeValue), value(valueValue), inTangent(inTangentValue), outTangent(outTangentValue) {}

    friend constexpr bool operator==(const Keyframe& a, const Keyframe& b) {
        return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
    }
    friend constexpr bool operator!=(const Keyframe& a, const Keyframe& b) { return !(a == b); }
};

}  // namespace engine

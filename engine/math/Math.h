#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace engine {

// Scalar helpers shared by the value types and by gameplay code. Everything is single precision
// and degrees-based where angles appear, so gameplay reads the same numbers the scenes store.
struct Math {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // FLT_EPSILON rather than the smallest normal float: this constant is used as a "close enough
    // to zero" floor (see Approximately), and a floor of 1e-38 would make near-zero comparisons of
    // computed values practically never succeed.
    static constexpr float Epsilon = FLT_EPSILON;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b: there is no meaningful fraction of an empty range.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    static float Abs(float v) { return std::fabs(v); }
    static constexpr int Abs(int v) { return v < 0 ? -v : v; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // 1 for zero, so a direction derived from a sign is never null.
    static constexpr float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Pow(float v, float p) { return std::pow(v, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float v) { return std::log(v); }
    static float Log(float v, float base) { return std::log(v) / std::log(base); }
    static float Log10(float v) { return std::log10(v); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float v) { return std::asin(v); }
    static float Acos(float v) { return std::acos(v); }
    static float Atan(float v) { return std::atan(v); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    static float Floor(float v) { return std::floor(v); }
    static float Ceil(float v) { return std::ceil(v); }
    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), independent of the FPU rounding mode.
    static float Round(float v) {
        if (!std::isfinite(v)) return v;
        const float floor = std::floor(v);
        const float fraction = v - floor;  // exact for every float
        if (fraction < 0.5f) return floor;
        if (fraction > 0.5f) return floor + 1.0f;
        return std::fmod(floor, 2.0f) == 0.0f ? floor : floor + 1.0f;
    }
    // The *ToInt forms saturate at the int range and map NaN to 0 instead of invoking
    // undefined behaviour on the conversion.
    static int FloorToInt(float v) { return ToIntSaturated(std::floor(v)); }
    static int CeilToInt(float v) { return ToIntSaturated(std::ceil(v)); }
    static int RoundToInt(float v) { return ToIntSaturated(Round(v)); }

    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // Smallest power of two >= value (1 for values <= 1); 0 when no int power of two is that large.
    static constexpr int NextPowerOfTwo(int value) {
        if (value <= 1) return 1;
        if (value > (1 << 30)) return 0;
        unsigned v = static_cast<unsigned>(value) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return static_cast<int>(v + 1u);
    }

    // |b - a| below a relative tolerance, with an absolute floor of 8 x Epsilon near zero.
    static float Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // t wrapped into [0, length). The upper end is excluded even where rounding of
    // t - floor(t / length) * length would land exactly on length. 0 for length <= 0.
    static float Repeat(float t, float length) {
        if (!(length > 0.0f)) return 0.0f;
        const float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
        return r >= length ? 0.0f : r;
    }
    // Goes 0 -> length -> 0 as t goes 0 -> length -> 2 length; symmetric for negative t.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    // Shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Hermite ease between from and to on the clamped t.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return from * (1.0f - t) + to * t;
    }

    // Critically damped approach toward target; velocity is the caller's state between calls.
    // The order of operations is fixed (camera rigs and agents must move identically on every
    // build), so keep the steps as they are.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
        smoothTime = Max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        const float maxChange = maxSpeed * smoothTime;
        const float change = Clamp(current - target, -maxChange, maxChange);
        const float t = current - change;
        const float temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * k;
        float output = t + (change + temp) * k;
        if ((target - current > 0.0f) == (output > target)) {
            output = target;
            velocity = 0.0f;
        }
        return output;
    }
    // SmoothDamp toward the nearest equivalent of target (taking the short way round).
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                 float deltaTime) {
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    }

    // sRGB transfer functions (the exact piecewise form, not a 2.2 power).
    static float GammaToLinearSpace(float value) {
        return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
    }
    static float LinearToGammaSpace(float value) {
        return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    }

private:
    static int ToIntSaturated(float v) {
        if (std::isnan(v)) return 0;
        if (v >= 2147483648.0f) return INT_MAX;
        if (v <= -2147483648.0f) return INT_MIN;
        return static_cast<int>(v);
    }
};

}  // namespace engine

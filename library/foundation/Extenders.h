#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Random.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace library {

struct Int32Extender {
    static int32_t RangeMin(int32_t i, int32_t minValue) { return i < minValue ? minValue : i; }
    static int32_t RangeMax(int32_t i, int32_t maxValue) { return maxValue < i ? maxValue : i; }
};

// Comparisons are written so that NaN fails every test and passes through unchanged.
struct SingleExtender {
    static float RangeMin(float f, float minValue) { return f < minValue ? minValue : f; }
    static float RangeMin(float f, int32_t minValue) {
        return f < static_cast<float>(minValue) ? static_cast<float>(minValue) : f;
    }
    static float RangeMax(float f, float maxValue) { return f > maxValue ? maxValue : f; }
    // The lower bound is tested first, so with minValue > maxValue the lower bound wins below it.
    static float Range(float f, float minValue, float maxValue) {
        if (f < minValue) return minValue;
        if (f > maxValue) return maxValue;
        return f;
    }
};

struct Vector2Extender {
    static engine::Vector3 ToVector3XZ(const engine::Vector2& v) { return engine::Vector3(v.x, 0, v.y); }
    // The vector as a (min, max) pair: uniform in [x, y], both ends included.
    static float GetRandom(const engine::Vector2& v) { return engine::Random::Range(v.x, v.y); }
};

struct Vector3Extender {
    static engine::Vector2 ToVector2XZ(const engine::Vector3& v) { return engine::Vector2(v.x, v.z); }
    static engine::Vector3 X(const engine::Vector3& v, float x) { return engine::Vector3(x, v.y, v.z); }
    static engine::Vector3 Y(const engine::Vector3& v, float y) { return engine::Vector3(v.x, y, v.z); }
    static engine::Vector3 Z(const engine::Vector3& v, float z) { return engine::Vector3(v.x, v.y, z); }
};

struct Vector3Utils {
    static float SqrDistanceXZ(const engine::Vector3& a, const engine::Vector3& b) {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return dx * dx + dz * dz;
    }
    static float DistanceXZ(const engine::Vector3& a, const engine::Vector3& b);
};

struct ArrayExtender {
    // An empty array is the caller's index-out-of-range error.
    template <class T>
    static const T& GetRandom(std::span<const T> array) {
        if (array.empty()) throw engine::ArgumentOutOfRangeError("GetRandom needs an array with at least one element.");
        return array[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int32_t>(array.size())))];
    }
    template <class T>
    static const T& GetRandom(const std::vector<T>& array) {
        return GetRandom(std::span<const T>(array));
    }
};

// Turns identifiers into display text and file-safe keys. Letter classes are Unicode categories;
// lengths and cuts count code points. maxLength < 0 means no cut.
struct StringExtender {
    static std::string ToTitle(std::string_view str, int32_t maxLength = -1);
    static std::string ToSnake(std::string_view str, int32_t maxLength = -1);
    static std::string ToLabel(std::string_view str, int32_t maxLength = -1);
};

}  // namespace library

#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// A small fast generator (xoshiro128**). The world owns one; code calls the static helpers.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0x9E3779B9u) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextUInt();
    // [0, 1] with both ends reachable.
    float NextFloatInclusive();
    // [min, max) for integers; min when max <= min.
    int32_t NextInt(int32_t min, int32_t max);

private:
    uint32_t _s[4];
};

class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform in [min, max], both ends included; the order of the ends does not matter.
    static float Range(float min, float max);
    // Uniform in [min, max), the upper end excluded; min when max <= min.
    static int32_t Range(int32_t min, int32_t max);
    static float Value();
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Quaternion RotationUniform();

    static RandomGenerator& Generator();
};

}  // namespace engine

/*
 * Draws random numbers from a four-word state and shapes them into ranges, points and rotations.
 * NextUInt advances the state and feeds both the float and the integer draws. The Random helpers
 * use the current world's generator, so they share one sequence and each draw shifts the ones
 * after it.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace engine {

namespace {
// k must lie between 1 and 31; at 0 the right shift would be by 32 bits, which is undefined.
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t SplitMix(uint32_t& state) {
    uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
}  // namespace

// SplitMix steps its state by an odd constant and mixes it one-to-one, so the four words differ.
// That rules out the all-zero state, from which NextUInt would return 0 forever.
void RandomGenerator::Seed(uint32_t seed) {
    uint32_t state = seed;
    for (auto& s : _s) s = SplitMix(state);
}

uint32_t RandomGenerator::NextUInt() {
    const uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    // Saved now because _s[1] changes before the shifted value is used.
    const uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float RandomGenerator::NextFloatInclusive() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable, and every value is exact.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

int32_t RandomGenerator::NextInt(int32_t min, int32_t max) {
    if (max <= min) return min;
    // Widened before subtracting, since the full int32_t span of 4294967295 does not fit in 32
    // signed bits.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: no modulo bias.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * range;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < range) {
        // Always below range, so the division is skipped when low is large enough. For range 6 it
        // is 4: a draw of 0x80000000 gives low 0 and is redrawn, while 0xC0000000 gives low
        // 0x80000000 and the offset 4.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - range) % range);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * range;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int32_t>(min + static_cast<int64_t>(m >> 32));
}

RandomGenerator& Random::Generator() { return World::Current().GetRandom(); }

void Random::InitState(uint32_t seed) { Generator().Seed(seed); }

float Random::Range(float min, float max) { return min + (max - min) * Generator().NextFloatInclusive(); }

int32_t Random::Range(int32_t min, int32_t max) { return Generator().NextInt(min, max); }

float Random::Value() { return Generator().NextFloatInclusive(); }

Vector2 Random::InsideUnitCircle() {
    const float angle = Range(0.0f, 2.0f * Math::PI);
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.25
    // gives radius 0.5.
    const float r = std::sqrt(Value());
    return Vector2(std::cos(angle) * r, std::sin(angle) * r);
}

Vector3 Random::OnUnitSphere() {
    // Slices of equal height have equal area on a sphere, so a uniform z gives a uniform point.
    const float z = Range(-1.0f, 1.0f);
    const float angle = Range(0.0f, 2.0f * Math::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(angle), r * std::sin(angle), z);
}

// Volume grows with the cube of the radius, so a draw of 0.125 gives radius 0.5.
Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Quaternion Random::RotationUniform() {
    // Shoemake's method: uniform over the rotation group.
    const float u1 = Value(), u2 = Range(0.0f, 2.0f * Math::PI), u3 = Range(0.0f, 2.0f * Math::PI);
    // The squares of a and b add up to 1, which gives the quaternion unit length.
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

}  // namespace engine

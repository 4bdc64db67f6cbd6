#pragma once

#include <vector>

#include "engine/math/Keyframe.h"

namespace engine {

// A value over time from keys sorted by time, joined by cubic Hermite segments built from the
// keys' tangents. Outside the keyed range the curve holds: the first key's value before it, the
// last key's value after it. An empty curve evaluates to 0. No two keys share a time, and
// key times must not be NaN (ArgumentError).
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; of keys sharing a time the first one given is kept.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat tangents at both ends: starts and stops smoothly.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Index of the new key, or -1 when a key already sits at that time (the curve is unchanged).
    // AddKey(time, value) gives the key flat tangents.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces key index with key, re-sorting by time; returns the key's new index. When another
    // key already sits at key.time nothing changes and the result is -1. Throws
    // ArgumentOutOfRangeError for a bad index.
    int MoveKey(int index, const Keyframe& key);
    // Throws ArgumentOutOfRangeError for a bad index.
    void RemoveKey(int index);
    // Sets both tangents of key index to a blend of the slopes toward its neighbours: weight 0
    // gives their mean (a smooth pass-through), weight 1 a flat key. End keys use their single
    // neighbour's slope. Throws ArgumentOutOfRangeError for a bad index.
    void SmoothTangents(int index, float weight);

    const std::vector<Keyframe>& Keys() const { return _keys; }
    void SetKeys(std::vector<Keyframe> keys);
    const Keyframe& operator[](int index) const;
    int Length() const { return static_cast<int>(_keys.size()); }

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) { return a._keys == b._keys; }
    friend bool operator!=(const AnimationCurve& a, const AnimationCurve& b) { return !(a == b); }

private:
    void CheckIndex(int index, const char* operation) const;

    std::vector<Keyframe> _keys;
};

}  // namespace engine

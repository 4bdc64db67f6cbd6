/*
 * Keeps a list of keys in ascending time order and blends between neighbouring keys with cubic
 * Hermite segments. SetKeys, AddKey and MoveKey refuse NaN times and leave no two keys at one
 * time; the binary searches and the divisions by time differences in Evaluate and SmoothTangents
 * rely on that. The editing methods check their arguments before touching the list, so a rejected
 * call leaves the curve as it was.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// A NaN time would silently break the ordering every lookup relies on.
void CheckTime(float time, const char* operation) {
    if (std::isnan(time)) throw ArgumentError(fmt::format("AnimationCurve::{}: key time is NaN", operation));
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    for (size_t i = 0; i < keys.size(); ++i) CheckTime(keys[i].time, "SetKeys");
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    // unique keeps the first of each run of equal times, and the stable sort left that run in the
    // order given: values 5 then 7, both at time 1, leave 5.
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
    _keys = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero in the slope below, so the curve collapses to one key.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

// Equal end values with flat tangents stay level in between, because the Hermite weights h00 and
// h01 add up to 1.
AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return EaseInOut(timeStart, value, timeEnd, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (std::isnan(time)) return _keys.front().value;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // First key strictly later than time; the segment is [next - 1, next].
    const auto next =
        std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    const float m0 = k0.outTangent;
    const float m1 = k1.inTangent;
    // An infinite tangent on either side makes the segment a step that holds k0's value until k1's
    // time; the polynomial would yield infinity or NaN.
    if (std::isinf(m0) || std::isinf(m1)) return k0.value;
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. With
    // flat keys (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
    CheckTime(key.time, "AddKey");
    // The first key not earlier than the new one is the only one that can share its time.
    const auto at = std::lower_bound(_keys.begin(), _keys.end(), key, EarlierKey);
    if (at != _keys.end() && at->time == key.time) return -1;
    // insert may reallocate: take the position from the iterator it returns.
    const auto inserted = _keys.insert(at, key);
    return static_cast<int>(inserted - _keys.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    CheckIndex(index, "MoveKey");
    CheckTime(key.time, "MoveKey");
    // Must run before the erase, or a clash would lose the key. Skipping index itself lets a key
    // keep its time while its value or tangents change.
    for (int i = 0; i < Length(); ++i) {
        if (i != index && _keys[i].time == key.time) return -1;
    }
    _keys.erase(_keys.begin() + index);
    // The index counts after the removal: with keys at 0, 1 and 2, moving key 0 to 1.5 returns 1.
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    CheckIndex(index, "RemoveKey");
    _keys.erase(_keys.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    CheckIndex(index, "SmoothTangents");
    if (_keys.size() < 2) return;
    const auto slope = [this](int a, int b) {
        return (_keys[b].value - _keys[a].value) / (_keys[b].time - _keys[a].time);
    };
    float tangent;
    if (index == 0) {
        tangent = slope(0, 1);
    } else if (index == Length() - 1) {
        tangent = slope(index - 1, index);
    } else {
        tangent = 0.5f * (slope(index - 1, index) + slope(index, index + 1));
    }
    // Neighbouring slopes 2 and 4 average 3, and weight 0.5 then leaves 1.5.
    tangent *= 1.0f - Math::Clamp01(weight);
    _keys[index].inTangent = tangent;
    _keys[index].outTangent = tangent;
}

const Keyframe& AnimationCurve::operator[](int index) const {
    CheckIndex(index, "operator[]");
    return _keys[index];
}

void AnimationCurve::CheckIndex(int index, const char* operation) const {
    // Handled apart because the range in the message below would read 0..-1.
    if (_keys.empty()) {
        throw ArgumentOutOfRangeError(
            fmt::format("AnimationCurve::{}: key index {} on a curve without keys", operation, index));
    }
    if (index < 0 || index >= Length()) {
        throw ArgumentOutOfRangeError(
            fmt::format("AnimationCurve::{}: key index {} is outside 0..{}", operation, index, Length() - 1));
    }
}

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

// What a transform track animates. Rotations are keyed as Euler angles in degrees (the form the
// transform reads back), turned into a quaternion after sampling, so blends take the short way.
enum class TransformProperty : int32_t { LocalPosition = 0, LocalRotation = 1, LocalScale = 2 };

// Keyed motion: curves over the local position, rotation and scale of objects found by path under
// the animator's object, curves over named floats, and events at given times. Clips are data and
// are shared (read-only) by every animator whose controller uses them.
class AnimationClip {
public:
    // One property of one object. A component without a curve keeps the object's rest value (its
    // local value when the animator bound to it).
    struct TransformTrack {
        std::string path;  // '/'-separated names below the animator's object; empty for the object itself
        TransformProperty property = TransformProperty::LocalPosition;
        std::array<AnimationCurve, 3> curves;
        std::array<bool, 3> animated{};
    };
    struct FloatTrack {
        std::string name;
        AnimationCurve curve;
    };

    explicit AnimationClip(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // The declared length, or else the time of the latest key. Zero for a clip without keys.
    float Length() const;
    // A negative length means "up to the latest key".
    void SetLength(float seconds) { _length = seconds; }
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }

    // component: 0, 1, 2 for x, y, z. Throws ArgumentOutOfRangeError for another component.
    void SetCurve(std::string_view path, TransformProperty property, int component, AnimationCurve curve);
    void SetFloatCurve(std::string_view name, AnimationCurve curve);
    // Events are kept sorted by time (events at the same time keep the order they were added).
    // Throws ArgumentOutOfRangeError for a negative or non-finite time or an empty function name.
    void AddEvent(AnimationEvent event);

    const std::vector<TransformTrack>& TransformTracks() const { return _tracks; }
    const std::vector<FloatTrack>& FloatTracks() const { return _floats; }
    const std::vector<AnimationEvent>& Events() const { return _events; }

    // A clip from its data form (see docs/animation-and-audio.md). Errors are ParseErrors naming
    // the source, the location in the text and the problem.
    static std::shared_ptr<AnimationClip> FromJson(std::string_view text, std::string_view sourceName = {});
    static std::shared_ptr<AnimationClip> LoadFile(const std::filesystem::path& path);

private:
    void NoteKeys(const AnimationCurve& curve);

    std::string _name;
    float _length = -1.0f;
    float _keyedLength = 0.0f;  // the latest key of any curve, kept as curves are set
    bool _loop = false;
    std::vector<TransformTrack> _tracks;
    std::vector<FloatTrack> _floats;
    std::vector<AnimationEvent> _events;
};

}  // namespace engine

/*
 * Gathers keyed curves and timed events into a clip and answers how long it lasts. Both curve
 * setters pass their curve through NoteKeys before storing it, so Length can fall back on a kept
 * maximum when no length was declared. Setting a curve again for the same target replaces the old
 * one. The JSON loaders hand the text to animjson::Reader, which fills a clip through these same
 * setters.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/animation/AnimationJson.h"
#include "engine/base/Errors.h"

namespace engine {

float AnimationClip::Length() const { return _length >= 0 ? _length : _keyedLength; }

// An empty curve is skipped because back() on an empty container is undefined; it adds no time to
// the clip.
void AnimationClip::NoteKeys(const AnimationCurve& curve) {
    if (curve.Length() > 0) _keyedLength = std::max(_keyedLength, curve.Keys().back().time);
}

void AnimationClip::SetCurve(std::string_view path, TransformProperty property, int component, AnimationCurve curve) {
    if (component < 0 || component > 2)
        throw ArgumentOutOfRangeError(fmt::format("AnimationClip::SetCurve: component {} is not 0, 1 or 2", component));
    auto it = std::find_if(_tracks.begin(), _tracks.end(),
                           [&](const TransformTrack& t) { return t.path == path && t.property == property; });
    if (it == _tracks.end()) {
        TransformTrack track;
        track.path = std::string(path);
        track.property = property;
        _tracks.push_back(std::move(track));
        // find_if left the end iterator here and push_back may have moved the storage, so the
        // iterator is taken anew.
        it = _tracks.end() - 1;
    }
    // Must come before the move below, which may leave the curve without its keys.
    NoteKeys(curve);
    it->curves[static_cast<std::size_t>(component)] = std::move(curve);
    it->animated[static_cast<std::size_t>(component)] = true;
}

void AnimationClip::SetFloatCurve(std::string_view name, AnimationCurve curve) {
    NoteKeys(curve);
    auto it = std::find_if(_floats.begin(), _floats.end(), [&](const FloatTrack& t) { return t.name == name; });
    if (it != _floats.end()) {
        it->curve = std::move(curve);
        return;
    }
    _floats.push_back(FloatTrack{std::string(name), std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    if (!std::isfinite(event.time) || event.time < 0)
        throw ArgumentOutOfRangeError(
            fmt::format("AnimationClip::AddEvent: the time {} of \"{}\" is not a time in the clip", event.time,
                        event.functionName));
    if (event.functionName.empty()) throw ArgumentOutOfRangeError("AnimationClip::AddEvent: no function name");
    // upper_bound lands after events of equal time: with events at 0.5 and 1.0, another at 1.0
    // goes in at index 2. The search needs ordered times, which a NaN would break.
    const auto at = std::upper_bound(_events.begin(), _events.end(), event.time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    _events.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string_view text, std::string_view sourceName) {
    const animjson::Reader reader{std::string(sourceName)};
    return reader.Clip(reader.Parse(text), "");
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::filesystem::path& path) {
    return FromJson(animjson::ReadTextFile(path), path.string());
}

}  // namespace engine

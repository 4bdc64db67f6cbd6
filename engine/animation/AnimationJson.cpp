/*
 * Turns JSON text into animation clips, refusing bad data with a ParseError that names the source
 * and the place of the problem. Clip walks the document from the top and calls Curve for each
 * keyed channel; both rest on small typed readers that check a value's kind before converting it.
 * A location string is passed down and extended at each step, so a failure deep in a key can still
 * say where it is. Checks are made while the clip is being filled, and a failure abandons the
 * half-built clip.
 */
#include "engine/animation/AnimationJson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace engine::animjson {

namespace {

std::string_view TypeName(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

enum class Interpolation { Linear, Smooth, Constant };

}  // namespace

// The root location is empty and gets no leading dot. Nested calls with Element build paths such
// as "curves[2].x.keys[0]".
std::string Member(const std::string& location, const char* key) {
    return location.empty() ? std::string(key) : location + "." + key;
}

std::string Element(const std::string& location, std::size_t index) { return fmt::format("{}[{}]", location, index); }

std::string ReadTextFile(const std::filesystem::path& path) { return json::ReadTextFile(path); }

// Leaves by throwing every time. The readers count on this: Require dereferences its pointer right
// after the check, and Clip uses a property variable that is set only on the accepted branches.
void Reader::Fail(const std::string& location, const std::string& problem) const {
    throw ParseError(_source, location, problem);
}

Json Reader::Parse(std::string_view text) const { return json::ParseUnordered(text, _source); }

// Refuses members outside the list, so a misspelt optional name is reported instead of silently
// taking its default. It does not ask for the listed ones to be present; that is left to Require.
void Reader::CheckObject(const Json& value, const std::string& location,
                         std::initializer_list<const char*> allowed) const {
    if (!value.is_object()) Fail(location, fmt::format("expected an object, found {}", TypeName(value)));
    for (const auto& item : value.items()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return item.key() == k; });
        if (!known) Fail(Member(location, item.key().c_str()), "unknown member");
    }
}

// Null means the key is absent. A member written as JSON null is still found, so the "Or" readers
// pass it to the type check, which fails, instead of using the fallback. The pointer refers into
// the given object and lives no longer than it does.
const Json* Reader::Find(const Json& object, const char* key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& Reader::Require(const Json& object, const std::string& location, const char* key) const {
    const Json* v = Find(object, key);
    if (v == nullptr) Fail(location, fmt::format("the member \"{}\" is missing", key));
    return *v;
}

float Reader::Number(const Json& value, const std::string& location) const {
    if (!value.is_number()) Fail(location, fmt::format("expected a number, found {}", TypeName(value)));
    // The range is checked as a double because converting a value beyond float's range is
    // undefined; 1e39, for instance, is refused here.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Fail(location, "the number does not fit a float");
    return static_cast<float>(d);
}

float Reader::NumberOr(const Json& object, const std::string& location, const char* key, float fallback) const {
    const Json* v = Find(object, key);
    return v == nullptr ? fallback : Number(*v, Member(location, key));
}

int32_t Reader::Integer(const Json& value, const std::string& location) const {
    // The test looks at how the number was written, not at its value: 3 passes, while 3.0 is held
    // as floating point and is refused.
    if (!value.is_number_integer()) Fail(location, fmt::format("expected a whole number, found {}", TypeName(value)));
    const auto i = value.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        Fail(location, "the number does not fit 32 bits");
    return static_cast<int32_t>(i);
}

bool Reader::Boolean(const Json& value, const std::string& location) const {
    if (!value.is_boolean()) Fail(location, fmt::format("expected true or false, found {}", TypeName(value)));
    return value.get<bool>();
}

bool Reader::BooleanOr(const Json& object, const std::string& location, const char* key, bool fallback) const {
    const Json* v = Find(object, key);
    return v == nullptr ? fallback : Boolean(*v, Member(location, key));
}

std::string Reader::String(const Json& value, const std::string& location) const {
    if (!value.is_string()) Fail(location, fmt::format("expected a string, found {}", TypeName(value)));
    return value.get<std::string>();
}

std::string Reader::StringOr(const Json& object, const std::string& location, const char* key,
                             std::string fallback) const {
    const Json* v = Find(object, key);
    return v == nullptr ? std::move(fallback) : String(*v, Member(location, key));
}

// Returns the same value it was given, so it can be used inside an expression or, as Clip does, as
// a bare check.
const Json& Reader::Array(const Json& value, const std::string& location) const {
    if (!value.is_array()) Fail(location, fmt::format("expected an array, found {}", TypeName(value)));
    return value;
}

// Works in two stages: first every key is read and validated, with a note of which ones brought
// their own tangents, then the others get tangents from the interpolation mode. Explicit tangents
// win in every mode.
AnimationCurve Reader::Curve(const Json& value, const std::string& location) const {
    // Either a bare array of keys (linear) or {"keys": [...], "interpolation": "..."}.
    const Json* keysJson = &value;
    // Follows the form used, so errors in a key read "curve[0]" for a bare array and
    // "curve.keys[0]" for the object form.
    std::string keysLocation = location;
    Interpolation mode = Interpolation::Linear;
    if (value.is_object()) {
        CheckObject(value, location, {"keys", "interpolation"});
        keysJson = &Require(value, location, "keys");
        keysLocation = Member(location, "keys");
        const std::string name = StringOr(value, location, "interpolation", "linear");
        if (name == "linear") {
            mode = Interpolation::Linear;
        } else if (name == "smooth") {
            mode = Interpolation::Smooth;
        } else if (name == "constant") {
            mode = Interpolation::Constant;
        } else {
            Fail(Member(location, "interpolation"),
                 fmt::format("unknown interpolation \"{}\" (linear, smooth or constant)", name));
        }
    }
    const Json& keys = Array(*keysJson, keysLocation);
    // The keyless case ends here, so the tangent code below can assume at least one frame.
    if (keys.empty()) Fail(keysLocation, "a curve needs at least one key");

    std::vector<Keyframe> frames;
    // Runs parallel to frames, one flag per key. A single flag is enough because a key gives both
    // tangents or neither.
    std::vector<bool> explicitTangents;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string at = Element(keysLocation, i);
        const Json& k = keys[i];
        Keyframe f;
        bool tangents = false;
        if (k.is_array()) {
            if (k.size() != 2 && k.size() != 4)
                Fail(at, "a key is [time, value] or [time, value, inTangent, outTangent]");
            f.time = Number(k[0], Element(at, 0));
            f.value = Number(k[1], Element(at, 1));
            if (k.size() == 4) {
                f.inTangent = Number(k[2], Element(at, 2));
                f.outTangent = Number(k[3], Element(at, 3));
                tangents = true;
            }
        } else if (k.is_object()) {
            CheckObject(k, at, {"time", "value", "in", "out"});
            f.time = Number(Require(k, at, "time"), Member(at, "time"));
            f.value = Number(Require(k, at, "value"), Member(at, "value"));
            const bool hasIn = Find(k, "in") != nullptr, hasOut = Find(k, "out") != nullptr;
            if (hasIn != hasOut) Fail(at, "give both tangents (\"in\" and \"out\") or neither");
            if (hasIn) {
                // operator[] on a const object requires the key to exist; hasIn, together with the
                // equality check above, guarantees both.
                f.inTangent = Number(k["in"], Member(at, "in"));
                f.outTangent = Number(k["out"], Member(at, "out"));
                tangents = true;
            }
        } else {
            Fail(at, fmt::format("expected a key, found {}", TypeName(k)));
        }
        if (f.time < 0) Fail(at, "key times start at 0");
        // Strict increase matters beyond ordering: the linear slopes below divide by the time
        // between neighbours, so two keys at the same time would divide by zero.
        if (!frames.empty() && f.time <= frames.back().time)
            Fail(at, fmt::format("key times must increase (this key is at {}, the one before at {})", f.time,
                                 frames.back().time));
        frames.push_back(f);
        explicitTangents.push_back(tangents);
    }

    // Tangents the text leaves out follow the interpolation.
    if (mode != Interpolation::Smooth) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (explicitTangents[i]) continue;
            if (mode == Interpolation::Constant) {
                // A constant curve is expressed through infinite tangents on both sides of the
                // key, not through a separate mode on the curve.
                frames[i].inTangent = frames[i].outTangent = std::numeric_limits<float>::infinity();
                continue;
            }
            const auto slope = [&](std::size_t a, std::size_t b) {
                return (frames[b].value - frames[a].value) / (frames[b].time - frames[a].time);
            };
            // Each side takes the slope of its own segment, and an end key copies its only
            // neighbouring segment to the outer side. For keys (0, 0), (1, 2) and (3, 2) the
            // in/out pairs are 2/2, 2/0 and 0/0. A lone key gets 0 for both.
            const float in = i > 0 ? slope(i - 1, i) : (frames.size() > 1 ? slope(0, 1) : 0.0f);
            const float out = i + 1 < frames.size() ? slope(i, i + 1) : in;
            frames[i].inTangent = in;
            frames[i].outTangent = out;
        }
    }
    AnimationCurve curve(std::move(frames));
    // Smoothing runs on the finished curve because SmoothTangents is a method of the curve. The
    // flags are looked up by the curve's key index, which must match the order read from the text;
    // keys were already required to be in increasing time.
    if (mode == Interpolation::Smooth)
        for (int i = 0; i < curve.Length(); ++i)
            if (!explicitTangents[static_cast<std::size_t>(i)]) curve.SmoothTangents(i, 0.0f);
    return curve;
}

// Reads the parts in a fixed order: name and settings, then curves and floats, then events, whose
// end check depends on what came before.
std::shared_ptr<AnimationClip> Reader::Clip(const Json& value, const std::string& location) const {
    CheckObject(value, location, {"name", "length", "loop", "curves", "floats", "events"});
    auto clip = std::make_shared<AnimationClip>(String(Require(value, location, "name"), Member(location, "name")));
    if (clip->Name().empty()) Fail(Member(location, "name"), "a clip needs a name");
    clip->SetLoop(BooleanOr(value, location, "loop", false));
    // Negative values are refused because the clip itself uses a negative length to mean "up to
    // the latest key". Leaving the member out keeps that meaning.
    if (const Json* length = Find(value, "length")) {
        const float seconds = Number(*length, Member(location, "length"));
        if (seconds < 0) Fail(Member(location, "length"), "a length cannot be negative");
        clip->SetLength(seconds);
    }

    if (const Json* curves = Find(value, "curves")) {
        const std::string at = Member(location, "curves");
        Array(*curves, at);
        for (std::size_t i = 0; i < curves->size(); ++i) {
            const std::string ct = Element(at, i);
            const Json& c = (*curves)[i];
            CheckObject(c, ct, {"path", "property", "x", "y", "z"});
            const std::string path = StringOr(c, ct, "path", "");
            const std::string property = String(Require(c, ct, "property"), Member(ct, "property"));
            TransformProperty p;
            if (property == "localPosition") {
                p = TransformProperty::LocalPosition;
            } else if (property == "localRotation") {
                p = TransformProperty::LocalRotation;
            } else if (property == "localScale") {
                p = TransformProperty::LocalScale;
            } else {
                Fail(Member(ct, "property"),
                     fmt::format("unknown property \"{}\" (localPosition, localRotation or localScale)", property));
            }
            // SetCurve would merge a second entry into the existing track and replace any
            // component given twice. Refusing the repeated path and property means x, y and z of
            // one property must stand together in one entry.
            for (const auto& track : clip->TransformTracks())
                if (track.path == path && track.property == p)
                    Fail(ct, fmt::format("\"{}\" {} is already animated by another entry", path, property));
            bool any = false;
            const char* names[3] = {"x", "y", "z"};
            for (int k = 0; k < 3; ++k)
                if (const Json* curve = Find(c, names[k])) {
                    clip->SetCurve(path, p, k, Curve(*curve, Member(ct, names[k])));
                    any = true;
                }
            // Without a component SetCurve is never called, so the entry would otherwise vanish
            // without a trace.
            if (!any) Fail(ct, "the entry animates none of x, y and z");
        }
    }

    if (const Json* floats = Find(value, "floats")) {
        const std::string at = Member(location, "floats");
        Array(*floats, at);
        for (std::size_t i = 0; i < floats->size(); ++i) {
            const std::string ft = Element(at, i);
            const Json& f = (*floats)[i];
            CheckObject(f, ft, {"name", "curve"});
            const std::string name = String(Require(f, ft, "name"), Member(ft, "name"));
            if (name.empty()) Fail(Member(ft, "name"), "a float curve needs a name");
            // SetFloatCurve replaces a curve of the same name, so a repeat has to be caught before
            // the call or the earlier curve would be lost.
            for (const auto& track : clip->FloatTracks())
                if (track.name == name) Fail(ft, fmt::format("the float \"{}\" is already animated", name));
            clip->SetFloatCurve(name, Curve(Require(f, ft, "curve"), Member(ft, "curve")));
        }
    }

    // Comes after curves and floats because Length() may rest on their latest key. With keys up to
    // 1.5 s and no "length", an event at 1.5 is accepted and one at 2 is refused.
    if (const Json* events = Find(value, "events")) {
        const std::string at = Member(location, "events");
        Array(*events, at);
        for (std::size_t i = 0; i < events->size(); ++i) {
            const std::string et = Element(at, i);
            const Json& e = (*events)[i];
            CheckObject(e, et, {"time", "function", "int", "float", "string", "object"});
            AnimationEvent event;
            event.time = Number(Require(e, et, "time"), Member(et, "time"));
            event.functionName = String(Require(e, et, "function"), Member(et, "function"));
            // AddEvent refuses an empty name and a negative time as well, but with an
            // ArgumentOutOfRangeError that knows nothing of the text; checking first gives a
            // ParseError with the location.
            if (event.functionName.empty()) Fail(Member(et, "function"), "an event needs a function name");
            if (event.time < 0) Fail(Member(et, "time"), "event times start at 0");
            // The argument kinds are independent: an event may carry several, and those left out
            // keep zero or empty values.
            if (const Json* v = Find(e, "int")) event.intParameter = Integer(*v, Member(et, "int"));
            event.floatParameter = NumberOr(e, et, "float", 0.0f);
            event.stringParameter = StringOr(e, et, "string", "");
            event.objectName = StringOr(e, et, "object", "");
            clip->AddEvent(std::move(event));
        }
        // An event the playback never reaches is a mistake in the data, not something to drop.
        for (std::size_t i = 0; i < clip->Events().size(); ++i)
            if (clip->Events()[i].time > clip->Length())
                Fail(at, fmt::format("the event \"{}\" at {} s lies after the clip's end ({} s)",
                                     clip->Events()[i].functionName, clip->Events()[i].time, clip->Length()));
    }
    return clip;
}

}  // namespace engine::animjson

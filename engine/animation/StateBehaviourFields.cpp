/*
 * Typed reads of a behaviour's settings: each getter looks the name up, returns the fallback if it
 * is absent, and throws if the stored kind does not fit, so a wrongly typed value is not mistaken
 * for a missing one.
 */
#include "engine/animation/StateBehaviourFields.h"

#include <limits>

#include <fmt/format.h>

#include "engine/base/Errors.h"

namespace engine {

float StateBehaviourFields::Float(std::string_view name, float fallback) const {
    const auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    if (const double* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
    // Just these three exact spellings pass as numbers; a string such as "1.5" falls through to
    // the throw.
    if (const std::string* s = std::get_if<std::string>(&it->second)) {
        if (*s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (*s == "Infinity") return std::numeric_limits<float>::infinity();
        if (*s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    throw ArgumentError(fmt::format("state behaviour field \"{}\" is not a number", name));
}

bool StateBehaviourFields::Bool(std::string_view name, bool fallback) const {
    const auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    // There is no conversion from numbers, so a stored 0 or 1 throws here.
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    throw ArgumentError(fmt::format("state behaviour field \"{}\" is not true or false", name));
}

std::string StateBehaviourFields::String(std::string_view name, std::string fallback) const {
    const auto it = _values.find(name);
    if (it == _values.end()) return fallback;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    throw ArgumentError(fmt::format("state behaviour field \"{}\" is not a string", name));
}

}  // namespace engine

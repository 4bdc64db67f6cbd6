#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The settings a data file gives a state behaviour: a flat table of numbers, booleans and strings.
// Nested objects in the file are flattened with dots ("durationMinMax.Min"). Numbers may also be
// written as the strings "NaN", "Infinity" and "-Infinity", which JSON cannot hold.
class StateBehaviourFields {
public:
    using Value = std::variant<double, bool, std::string>;

    void Set(std::string name, Value value) { _values[std::move(name)] = std::move(value); }
    bool Has(std::string_view name) const { return _values.find(name) != _values.end(); }
    // Fallback when absent; ArgumentError when present with another kind.
    float Float(std::string_view name, float fallback) const;
    bool Bool(std::string_view name, bool fallback) const;
    std::string String(std::string_view name, std::string fallback) const;
    const std::map<std::string, Value, std::less<>>& Values() const { return _values; }

private:
    std::map<std::string, Value, std::less<>> _values;
};

}  // namespace engine

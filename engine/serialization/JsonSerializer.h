#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/serialization/Declaration.h"

namespace engine {

// The JSON object serializer: writes an object's declared members in declaration order as one
// JSON object, and overwrites an existing object from JSON text. Reading sets only the members
// present in the text (nested objects member by member, lists whole), ignores members the object
// does not declare, and accepts "Infinity", "-Infinity" and "NaN" for floats, which is also how
// it writes them. Malformed text or a value of the wrong type is a ParseError that says where.
class JsonSerializer {
public:
    template <class T>
    static std::string ToJson(const T& value, bool pretty = false) {
        return ToJson(ValueTypeOf<T>(), &value, pretty);
    }

    // Copyable values are read into a copy first, so a failed read leaves the object as it was.
    template <class T>
    static void FromJsonOverwrite(std::string_view text, T& value, std::string_view source = {}) {
        if constexpr (std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>) {
            T copy = value;
            FromJsonOverwrite(text, ValueTypeOf<T>(), &copy, source);
            value = std::move(copy);
        } else {
            FromJsonOverwrite(text, ValueTypeOf<T>(), &value, source);
        }
    }

    static std::string ToJson(const ValueType& type, const void* value, bool pretty);
    static void FromJsonOverwrite(std::string_view text, const ValueType& type, void* value, std::string_view source);
};

}  // namespace engine

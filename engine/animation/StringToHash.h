#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The identifier of an animator parameter or state, from its name: 32-bit FNV-1a over the name's
// bytes (offset basis 2166136261, prime 16777619), read as a signed 32-bit integer. Case and every
// byte count; the empty name gives -2128831035. constexpr, so name tables can be built at compile
// time. A controller refuses two names that happen to share an identifier.
constexpr int32_t AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// What an animator reports about the state a layer is in (or heading to).
struct AnimatorStateInfo {
    int32_t nameHash = 0;      // Animator::StringToHash of the state's name
    std::string_view name;     // lives as long as the controller
    float normalizedTime = 0;  // whole loops plus the fraction of the current one
    float length = 0;          // seconds of one loop at speed 1
    float speed = 1;           // the state's speed times its speed parameter
    bool loop = false;
    bool valid = false;  // false when the layer has no such state (no controller, no transition)

    bool IsName(std::string_view stateName) const { return valid && name == stateName; }
};

}  // namespace engine

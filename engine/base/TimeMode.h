#pragma once

#include <cstdint>

namespace engine {

// Which clock drives a tween, a sequence of tweens or a wait. Scaled time follows the global time
// scale (a paused game stops it); real time is the wall clock between frames and ignores it, which
// is what menus, popups and slow-motion finishers need.
enum class TimeMode : int32_t {
    Scaled = 0,
    Real = 1,
};

}  // namespace engine

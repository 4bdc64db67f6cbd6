#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/Vector2.h"

namespace engine {

// Values are written into input records by name, but code compares them by number: keep them.
enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

std::string_view TouchPhaseName(TouchPhase phase);

// One finger on the screen, as the frame sees it. Positions are screen pixels from the
// bottom-left corner; the delta is the movement since the previous frame.
struct Touch {
    int32_t fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    // Where the finger went down.
    Vector2 startPosition;

    // Began, moved or stationary: still on the glass.
    bool Active() const { return phase != TouchPhase::Ended && phase != TouchPhase::Cancelled; }
};

}  // namespace engine

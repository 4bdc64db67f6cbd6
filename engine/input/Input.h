#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace engine {

// The running world's input state, as settled at the start of this frame (see InputSystem).
class Input {
public:
    static int32_t TouchCount();
    static const Touch& GetTouch(int32_t index);
    static const std::vector<Touch>& Touches();
    static Vector2 MousePosition();
    // Buttons: 0 left, 1 right, 2 middle. Others read as never pressed.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector2 MouseScrollDelta();
};

}  // namespace engine

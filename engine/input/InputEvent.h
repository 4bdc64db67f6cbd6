#pragma once

#include <cstdint>

#include "engine/input/Touch.h"

namespace engine {

// One raw event as the platform reports it, before the frame's input state settles. These are
// what input records hold, so a replay feeds the same events through the same settling rules.
struct InputEvent {
    // Keys and the application's pause are in the stream too: whatever changes the game must be,
    // or a replay of a run that was paused (Esc, or the window losing focus) goes its own way.
    enum class Kind : int32_t { Touch = 0, MouseButton = 1, MouseMove = 2, MouseScroll = 3, Key = 4, Pause = 5 };

    Kind kind = Kind::Touch;
    int32_t id = 0;                        // finger id, mouse button (0 left, 1 right, 2 middle), key code
    TouchPhase phase = TouchPhase::Began;  // touches
    bool down = false;                     // mouse buttons and keys; for Pause: paused
    float x = 0;  // position in screen pixels from the bottom-left corner, or the scroll amount
    float y = 0;

    static InputEvent MakeTouch(int32_t fingerId, TouchPhase phase, float x, float y) {
        InputEvent e;
        e.kind = Kind::Touch, e.id = fingerId, e.phase = phase, e.x = x, e.y = y;
        return e;
    }
    static InputEvent MakeMouseButton(int32_t button, bool down, float x, float y) {
        InputEvent e;
        e.kind = Kind::MouseButton, e.id = button, e.down = down, e.x = x, e.y = y;
        return e;
    }
    static InputEvent MakeMouseMove(float x, float y) {
        InputEvent e;
        e.kind = Kind::MouseMove, e.x = x, e.y = y;
        return e;
    }
    static InputEvent MakeMouseScroll(float dx, float dy) {
        InputEvent e;
        e.kind = Kind::MouseScroll, e.x = dx, e.y = dy;
        return e;
    }
    static InputEvent MakeKey(int32_t code, bool down) {
        InputEvent e;
        e.kind = Kind::Key, e.id = code, e.down = down;
        return e;
    }
    static InputEvent MakePause(bool paused) {
        InputEvent e;
        e.kind = Kind::Pause, e.down = paused;
        return e;
    }

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace engine

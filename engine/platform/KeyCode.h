#pragma once

#include <cstdint>

namespace engine {

// Keys of a desktop keyboard the game and its tools react to (a phone has none): pause, debug
// shortcuts; and the phone's back key (Back), which a phone's system bar sends as a key. Key-down reaches the
// PlayerLoop's key hooks; repeats from a held key do not.
enum class KeyCode : int32_t {
    Unknown = 0,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Back,
};

}  // namespace engine

#pragma once

#include <cstdint>

namespace engine {

// One generated note: the game's short effects (pickups, punches, the end jingle) are made of a
// few of these instead of sample files.
struct AudioTone {
    enum class Wave : int32_t { Sine = 0, Square = 1, Triangle = 2, Saw = 3, Noise = 4 };

    Wave wave = Wave::Sine;
    float frequency = 440.0f;    // hertz at the start
    float endFrequency = -1.0f;  // hertz at the end (a glide); negative: no glide
    float start = 0.0f;          // seconds into the clip
    float duration = 0.1f;       // seconds, attack and release included
    float volume = 0.5f;         // peak amplitude, 0 to 1
    float attack = 0.005f;       // seconds of linear fade-in
    float release = 0.05f;       // seconds of linear fade-out at the end
    uint32_t seed = 1;           // for Noise
};

}  // namespace engine

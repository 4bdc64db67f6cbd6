// WAV files.
#include <span>

#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

// Gives the clip reader the raw bytes as a span, not text, inside fuzz::Refusing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::Refusing([&] { engine::AudioClip::FromWav(std::span<const uint8_t>(data, size), "fuzz", "fuzz.wav"); });
}

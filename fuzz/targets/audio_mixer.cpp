// Audio mixer files.
#include "engine/audio/AudioMixer.h"
#include "fuzz/FuzzSupport.h"

// Runs the mixer reader on the input text within fuzz::Refusing; the mixer goes unused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::Refusing([&] { engine::AudioMixer::FromJson(fuzz::Text(data, size), "fuzz.mixer.json"); });
}

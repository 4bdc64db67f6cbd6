// Animation clip files.
#include "engine/animation/AnimationClip.h"
#include "fuzz/FuzzSupport.h"

// Feeds the input, as text, to the clip reader through fuzz::Refusing, dropping the clip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::Refusing([&] { engine::AnimationClip::FromJson(fuzz::Text(data, size), "fuzz.clip.json"); });
}

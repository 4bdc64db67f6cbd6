// The build settings (build.json).
#include "engine/content/BuildSettings.h"
#include "fuzz/FuzzSupport.h"

// Parses the input text as build settings under fuzz::Refusing, without looking at the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::Refusing([&] { engine::BuildSettings::Parse(fuzz::Text(data, size), "build.json"); });
}

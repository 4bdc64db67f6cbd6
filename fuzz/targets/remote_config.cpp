// The tester's remote-configuration overrides: an object of key to text.
#include <map>
#include <string>

#include "engine/serialization/JsonSerializer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> values;
    return fuzz::Refusing(
        [&] { engine::JsonSerializer::FromJsonOverwrite(fuzz::Text(data, size), values, "remote-config.json"); });
}

// Record files (--replay).
#include "engine/input/InputRecord.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::Refusing([&] {
        const engine::InputRecord record = engine::InputRecord::FromText(fuzz::Text(data, size), "fuzz.input");
        // What was read writes back to a text that reads to the same record.
        if (engine::InputRecord::FromText(record.ToText(), "again").ToText() != record.ToText()) std::abort();
    });
}

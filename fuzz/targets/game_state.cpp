// The stored game state: the text under "Game.Data" in the preferences store.
#include "engine/serialization/JsonSerializer.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    game::GameData state;
    return fuzz::Refusing([&] { engine::JsonSerializer::FromJsonOverwrite(fuzz::Text(data, size), state, "Game.Data"); });
}

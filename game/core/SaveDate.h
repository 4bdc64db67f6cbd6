#pragma once

#include <cstdint>

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// When the game state was last saved: UTC ticks (100 ns since 0001-01-01); 0 or less is "not set".
struct SaveDate {
    int64_t Ticks = 0;

    void SaveNow();
    // Whole seconds from the stamp to now, truncated; 0 when not set or when the stamp is ahead.
    int32_t ElapsedSeconds() const;
    void Clear() { Ticks = 0; }

    static void DeclareFields(engine::Declaration<SaveDate>& d);
};

}  // namespace game

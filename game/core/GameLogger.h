#pragma once

#include <string_view>

namespace game {

// The game's own log lines carry this prefix so they stand out from the services' lines.
struct GameLogger {
    static constexpr std::string_view Prefix = "GAME \u25BA ";
    static void Log(std::string_view text);
};

}  // namespace game

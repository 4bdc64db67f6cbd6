/*
 * Joins the game's prefix and a text and logs the result at info level.
 */
#include "game/core/GameLogger.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

void GameLogger::Log(std::string_view text) { engine::Log::Info(std::string(Prefix) + std::string(text)); }

}  // namespace game

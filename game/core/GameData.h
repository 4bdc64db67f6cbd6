#pragma once

#include <cstdint>
#include <string>

#include "game/core/SaveDate.h"
#include "game/gameplay/PlayerInfoData.h"

namespace game {

// The persisted game state: one JSON object under "Game.Data" in the preferences store. Members
// are written in this order; reading overwrites only the members present.
struct GameData {
    ::game::SaveDate SaveDate;
    std::string Version;
    PlayerInfoData PlayerInfo;
    int32_t AppRatingRequestIteration = 0;
    // Seconds of real time until the rating request may show again; +infinity means never.
    float AppRatingRequestTimeLeft = 0;
    // The level the player is on, from 0, counting on past the last level (the levels repeat).
    // A state stored before it existed reads as 0: the first level.
    int32_t LevelIndex = 0;

    static void DeclareFields(engine::Declaration<GameData>& d);
};

}  // namespace game

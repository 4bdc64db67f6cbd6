/*
 * Binds each member of the saved state to the text name it is stored under; a member whose string
 * changes no longer finds its value in existing saves.
 */
#include "game/core/GameData.h"

#include "engine/serialization/Declaration.h"

namespace game {

void GameData::DeclareFields(engine::Declaration<GameData>& d) {
    d.Field("SaveDate", &GameData::SaveDate)
        .Field("Version", &GameData::Version)
        .Field("PlayerInfo", &GameData::PlayerInfo)
        .Field("AppRatingRequestIteration", &GameData::AppRatingRequestIteration)
        .Field("AppRatingRequestTimeLeft", &GameData::AppRatingRequestTimeLeft)
        .Field("LevelIndex", &GameData::LevelIndex);
}

}  // namespace game

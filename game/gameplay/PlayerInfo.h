#pragma once

#include "engine/core/Component.h"
#include "game/gameplay/PlayerInfoData.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// The player's progression on the character. Game hands it its part of the stored state.
class PlayerInfo : public engine::Component {
public:
    using GameData = PlayerInfoData;

    // Keeps the reference: the state object belongs to Game and lives as long as it.
    void LoadData(GameData& data) { _data = &data; }
    GameData* Data() const { return _data; }

    static void DeclareFields(engine::Declaration<PlayerInfo>& d);

private:
    GameData* _data = nullptr;
};

}  // namespace game

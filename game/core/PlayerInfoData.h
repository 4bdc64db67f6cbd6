#pragma once

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// The player's part of the stored game state. It has no members: a level always starts from
// zero. PlayerInfo::GameData names the same type.
struct PlayerInfoData {
    static void DeclareFields(engine::Declaration<PlayerInfoData>&) {}
};

}  // namespace game

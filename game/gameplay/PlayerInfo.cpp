#include "game/gameplay/PlayerInfo.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void PlayerInfo::DeclareFields(engine::Declaration<PlayerInfo>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::PlayerInfo);

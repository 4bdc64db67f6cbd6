/*
 * Makes the level mode a serialized field of a registered component, so a scene can set it.
 */
#include "game/gameplay/LevelInfo.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void LevelInfo::DeclareFields(engine::Declaration<LevelInfo>& d) { d.Field("_tandrelMode", &LevelInfo::_tandrelMode); }

}  // namespace game

GR_REGISTER_COMPONENT(game::LevelInfo);

/*
 * Registers a component that declares no serialized fields, so its presence alone carries the
 * information.
 */
#include "game/gameplay/EnemyCharacter.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void EnemyCharacter::DeclareFields(engine::Declaration<EnemyCharacter>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::EnemyCharacter);

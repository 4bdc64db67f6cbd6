/*
 * Sends a runner that enters the zone jumping to the position of the transform set as its landing
 * point.
 */
#include "game/track/JumpTrigger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/GameCharacter.h"

namespace game {

void JumpTrigger::OnTriggerEnter(engine::Collider& other) {
    GameCharacter* character = GameCharacter::Of(other);
    // Colliders that belong to no character pass through without effect and without a warning.
    if (character == nullptr) return;
    const engine::Transform* target = _target.Get();
    if (target == nullptr) {
        engine::Log::Warning("JumpTrigger on '" + std::string(Owner().Name()) +
                                 "' has no _target: set the landing point; the runner does not jump.",
                             this);
        return;
    }
    // The landing position is read on entry, so a target that has been moved counts where it
    // stands at that moment.
    character->Jump(target->Position());
}

void JumpTrigger::DeclareFields(engine::Declaration<JumpTrigger>& d) { d.Field("_target", &JumpTrigger::_target); }

}  // namespace game

GR_REGISTER_COMPONENT(game::JumpTrigger);

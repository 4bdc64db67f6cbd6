/*
 * Hands a bonus, a malus or a gear piece to the player whose collider touches the pickup, then
 * removes the pickup.
 */
#include "game/track/PickUps.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

const game::Gear* PickUps::GearTemplate() const { return _gearTemplate.Get(); }

void PickUps::OnTriggerEnter(engine::Collider& other) {
    if (_pickedUp) return;
    // The player is looked for on the direct parent of the collider's transform only. A collider
    // without a parent, or with PlayerInfo elsewhere in the hierarchy, leaves the pickup in place
    // and still collectable.
    const engine::Transform* parent = other.GetTransform().Parent();
    PlayerInfo* player = parent != nullptr ? parent->Owner().GetComponent<PlayerInfo>() : nullptr;
    if (player == nullptr) return;

    // Set only once a player is found, so that other colliders passing by do not use the pickup
    // up.
    _pickedUp = true;
    switch (_type) {
        case Type::Gear:
            if (game::Gear* gear = _gearTemplate.Get())
                player->AddGear(*gear);
            else
                engine::Log::Warning("PickUps on '" + std::string(Owner().Name()) +
                                         "' is a gear pickup without _gearTemplate: nothing was put on.",
                                     this);
            break;
        case Type::Malus: player->AddMalus(); break;
        case Type::Bonus: player->AddBonus(); break;
    }
    // Reached for a gear pickup without a template too: it goes away after its warning.
    engine::Object::Destroy(Owner());
}

void PickUps::DeclareFields(engine::Declaration<PickUps>& d) {
    d.Field("_type", &PickUps::_type).Field("_gearTemplate", &PickUps::_gearTemplate);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::PickUps);

#include "game/track/RotateTrigger.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/GameCharacter.h"
#include "library/camera/TargetCamera.h"

namespace game {

engine::Vector3 RotateTrigger::Orientation(Direction direction) {
    switch (direction) {
        case Direction::Right: return {0, 90, 0};
        case Direction::Left: return {0, -90, 0};
    }
    throw engine::ArgumentOutOfRangeError("_direction " + std::to_string(static_cast<int32_t>(direction)) +
                                          " is neither Right (0) nor Left (1).");
}

void RotateTrigger::OnTriggerEnter(engine::Collider& other) {
    GameCharacter* character = GameCharacter::Of(other);
    if (character == nullptr) return;
    // The zone's own position, not where this collider happened to enter it: the new centre line
    // goes through the turn whatever the depth of the zone.
    engine::Vector3 facing;
    try {
        facing = Orientation(_direction);
    } catch (const engine::ArgumentOutOfRangeError& error) {
        throw engine::ArgumentOutOfRangeError("RotateTrigger on '" + std::string(Owner().Name()) +
                                              "': " + error.what());
    }
    // A runner that already faces this way is left running: a turn holds the run for its whole
    // length, so a zone repeating the facing would stop the runner once for each of its colliders.
    if (!character->IsTurning() && character->GetTransform().Rotation() == engine::Quaternion::Euler(facing)) return;
    if (!character->IsTurning()) TurnCamera(character->GetTransform().EulerAngles().y, facing.y);
    character->Rotate(facing, GetTransform().Position());
}

void RotateTrigger::TurnCamera(float fromYaw, float toYaw) {
    // The rig turns with the runner, by the same angle and over the same time: a portrait screen
    // that kept looking down the old direction would show the new stretch of track side-on.
    if (!library::TargetCamera::HasInstance()) return;
    library::TargetCamera* rig = &library::TargetCamera::Instance();
    const float end = rig->Yaw() + engine::Math::DeltaAngle(fromYaw, toYaw);
    engine::Tweens::To([rig] { return rig->Yaw(); }, [rig](float v) { rig->SetYaw(v); }, end,
                       GameCharacter::RotateDuration)
        .SetEase(engine::Ease::Linear)
        .SetTarget(*rig);
}

void RotateTrigger::DeclareFields(engine::Declaration<RotateTrigger>& d) {
    d.Field("_direction", &RotateTrigger::_direction);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::RotateTrigger);

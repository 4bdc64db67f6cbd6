/*
 * Copies the camera rig's position and yaw onto its own transform every late frame.
 */
#include "game/camera/SkyboxTracker.h"

#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/camera/TargetCamera.h"

namespace game {

void SkyboxTracker::DeclareFields(engine::Declaration<SkyboxTracker>&) {}

void SkyboxTracker::OnCreate() { _transform = &GetTransform(); }

void SkyboxTracker::OnLateFrame() {
    library::TargetCamera& rig = library::TargetCamera::Instance();
    _transform->SetPosition(rig.CurrentPosition());
    // The angles are read back first so that x and z keep their values and only the turn about y
    // is replaced.
    engine::Vector3 e = _transform->LocalEulerAngles();
    e.y = rig.Yaw();
    _transform->SetLocalEulerAngles(e);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::SkyboxTracker);

/*
 * Adds one small turn to the local rotation in the late frame, built from this frame's angle on
 * the selected axis.
 */
#include "library/effects/SelfRotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void SelfRotate::OnLateFrame() {
    const float degrees = AngularSpeed * engine::Time::DeltaTime();
    engine::Vector3 euler;
    switch (Axis) {
        case AxisType::X: euler.x = degrees; break;
        case AxisType::Y: euler.y = degrees; break;
        case AxisType::Z: euler.z = degrees; break;
        default: return;  // a file may hold any number: no axis, no spin
    }
    engine::Transform& t = GetTransform();
    // The turn is multiplied on the right, so it is about the object's own axis rather than the
    // parent's; at 30 degrees per second and a 0.02 s frame it is 0.6 degrees.
    t.SetLocalRotation(t.LocalRotation() * engine::Quaternion::Euler(euler));
}

void DeclareEnum(engine::EnumDeclaration<SelfRotate::AxisType>& e) {
    e.Value("X", SelfRotate::AxisType::X).Value("Y", SelfRotate::AxisType::Y).Value("Z", SelfRotate::AxisType::Z);
}

void SelfRotate::DeclareFields(engine::Declaration<SelfRotate>& d) {
    d.Field("Axis", &SelfRotate::Axis).Field("AngularSpeed", &SelfRotate::AngularSpeed);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::SelfRotate);

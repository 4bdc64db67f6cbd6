/*
 * Turns the object a little further each frame.
 */
#include "library/effects/AutoRotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void AutoRotate::OnFrame() {
    engine::Transform& t = GetTransform();
    // Scaling by the frame time keeps the rate independent of frame rate: 90 degrees per second
    // over a 0.02 s frame adds 1.8 degrees.
    t.SetLocalRotation(t.LocalRotation() * engine::Quaternion::Euler(RotationSpeed * engine::Time::DeltaTime()));
}

void AutoRotate::DeclareFields(engine::Declaration<AutoRotate>& d) {
    d.Field("RotationSpeed", &AutoRotate::RotationSpeed);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::AutoRotate);

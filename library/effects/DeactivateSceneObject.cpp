/*
 * Switches off the chosen scene object when Execute is called, falling back to the component's own
 * object.
 */
#include "library/effects/DeactivateSceneObject.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void DeactivateSceneObject::Execute() {
    // The target is chosen first, so one call switches off one object, not both.
    engine::SceneObject* target = SceneObjectToDeactivate.Get();
    (target != nullptr ? *target : Owner()).SetActive(false);
}

void DeactivateSceneObject::DeclareFields(engine::Declaration<DeactivateSceneObject>& d) {
    d.Field("SceneObjectToDeactivate", &DeactivateSceneObject::SceneObjectToDeactivate)
        .Method("Execute", &DeactivateSceneObject::Execute);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::DeactivateSceneObject);

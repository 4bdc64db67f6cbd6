/*
 * Clears the object's trail at each disabling, using the trail renderer that OnCreate finds or, if
 * there is none, adds.
 */
#include "library/effects/AutoClearTrail.h"

#include "engine/core/SceneObject.h"
#include "engine/render/components/TrailRenderer.h"
#include "engine/serialization/ComponentRegistry.h"

namespace library {

void AutoClearTrail::OnCreate() {
    engine::TrailRenderer* trail = GetComponent<engine::TrailRenderer>();
    if (trail == nullptr) trail = &Owner().AddComponent<engine::TrailRenderer>();
    _trailRenderer = trail;
}

void AutoClearTrail::OnDisable() {
    // The reference is checked because the trail may be gone before this component.
    if (engine::TrailRenderer* trail = _trailRenderer.Get()) trail->Clear();
}

}  // namespace library

GR_REGISTER_COMPONENT(library::AutoClearTrail);

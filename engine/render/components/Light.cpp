/*
 * Binds a light's settings to their declared names and enters the light in its world's
 * RenderSystem when enabled, removing it when disabled.
 */
#include "engine/render/components/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

void Light::DeclareFields(Declaration<Light>& d) {
    d.Field("_type", &Light::_type)
        .Field("_color", &Light::_color)
        .Field("_intensity", &Light::_intensity)
        .Field("_shadows", &Light::_shadows)
        .Field("_shadowStrength", &Light::_shadowStrength)
        .Field("_shadowBias", &Light::_shadowBias)
        .Field("_shadowNormalBias", &Light::_shadowNormalBias)
        .Field("_cullingMask", &Light::_cullingMask);
}
GR_REGISTER_COMPONENT(Light);

void Light::OnEnable() {
    _system = &RenderSystem::Of(Owner().GetWorld());
    _system->AddLight(*this);
}

void Light::OnDisable() {
    // Asks the same system that OnEnable stored to drop the light; clearing the pointer makes a
    // repeated call do nothing.
    if (_system != nullptr) _system->RemoveLight(*this);
    _system = nullptr;
}

}  // namespace engine

/*
 * Registers a light with its world's render system while enabled, keeping that system's pointer
 * for the matching removal.
 */
#include "engine/render/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() {
    _system = &RenderSystem::Of(Owner().GetWorld());
    _system->AddLight(*this);
}

void Light::OnDisable() {
    if (_system != nullptr) _system->RemoveLight(*this);
    _system = nullptr;
}

}  // namespace engine

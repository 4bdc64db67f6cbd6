/*
 * Moves a material float toward a requested target over late frames, with the component's enabled
 * flag as the running state. OnCreate must come first: it makes the private copy and resolves the
 * property name. A fade request then stores the target and enables the component, and the late
 * frame steps the value until it lands.
 */
#include "library/effects/MaterialPropertyAnimator.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Shader.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/UIImage.h"

namespace library {

void MaterialPropertyAnimator::OnCreate() {
    if (engine::UIImage* image = GetComponent<engine::UIImage>()) {
        if (const std::shared_ptr<engine::Material>& shared = image->GetMaterial()) {
            _material = std::make_shared<engine::Material>(*shared);
            image->SetMaterial(_material);
        }
    }
    if (!_material)
        engine::Log::Warning("MaterialPropertyAnimator on '" + std::string(Owner().Name()) +
                                 "' needs a UI image with a material to animate; it does nothing.",
                             this);
    // The name is read once, at creation, so later changes to it have no effect.
    _propertyID = engine::Shader::PropertyToID(_propertyName);
    SetEnabled(false);
}

void MaterialPropertyAnimator::FadeFloat(float target) {
    _targetFloat = target;
    SetEnabled(true);
}

void MaterialPropertyAnimator::OnLateFrame() {
    engine::Material* material = _material.get();
    // Without a material a fade request still enables the component, so it goes back to sleep here
    // on its next late frame.
    if (material == nullptr) {
        SetEnabled(false);
        return;
    }
    float v = material->GetFloat(_propertyID);
    const float step = _fadeSpeed * engine::Time::DeltaTime();
    if (v < _targetFloat) {
        v += step;
        // Overshoot is clamped to the exact target: at speed 1 and a 0.25 s frame, 0.9 toward 1
        // gives 1.15, so 1 is written and the fade ends.
        if (v >= _targetFloat) {
            material->SetFloat(_propertyID, _targetFloat);
            SetEnabled(false);
        } else {
            material->SetFloat(_propertyID, v);
        }
    } else if (v > _targetFloat) {
        v -= step;
        if (v <= _targetFloat) {
            material->SetFloat(_propertyID, _targetFloat);
            SetEnabled(false);
        } else {
            material->SetFloat(_propertyID, v);
        }
    } else {
        SetEnabled(false);
    }
}

void MaterialPropertyAnimator::DeclareFields(engine::Declaration<MaterialPropertyAnimator>& d) {
    d.Field("_fadeSpeed", &MaterialPropertyAnimator::_fadeSpeed)
        .Field("_propertyName", &MaterialPropertyAnimator::_propertyName)
        .Method("FadeFloat", &MaterialPropertyAnimator::FadeFloat);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::MaterialPropertyAnimator);

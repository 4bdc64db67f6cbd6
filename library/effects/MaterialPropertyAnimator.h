#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Material;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Fades one float of its UI image's material toward a target at FadeSpeed units per second of
// game time, then disables itself. It gives the image a material of its own at creation, so other
// images sharing the material keep their value; it sleeps (disabled) until FadeFloat wakes it.
class MaterialPropertyAnimator : public engine::Component {
public:
    void FadeFloat(float target);

    engine::Material* AnimatedMaterial() const { return _material.get(); }

    void OnCreate() override;
    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<MaterialPropertyAnimator>& d);

private:
    float _fadeSpeed = 1;       // editor-set, units per second
    std::string _propertyName;  // editor-set
    std::shared_ptr<engine::Material> _material;
    int32_t _propertyID = 0;
    float _targetFloat = 0;
};

}  // namespace library

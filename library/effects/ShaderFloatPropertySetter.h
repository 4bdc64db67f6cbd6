#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/assets/MaterialPropertyBlock.h"

namespace engine {
class Material;
class Renderer;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Keeps one float shader property at _value every frame, so that an animation clip driving
// _value shows: on a renderer through its property block (the material stays shared), on a UI
// image through a material of the image's own. Without a key it disables itself.
class ShaderFloatPropertySetter : public engine::Component {
public:
    float Value() const { return _value; }
    void SetValue(float value) { _value = value; }

    void OnCreate() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<ShaderFloatPropertySetter>& d);

private:
    engine::Ref<engine::Renderer> _renderer;  // editor-set
    engine::Ref<engine::UIImage> _image;      // editor-set
    std::string _key;                         // editor-set: the shader property's name
    float _value = 0;                         // editor-set, animated
    engine::MaterialPropertyBlock _materialPropertyBlock;
    std::shared_ptr<engine::Material> _material;
    int32_t _keyID = 0;
};

}  // namespace library

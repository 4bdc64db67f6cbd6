/*
 * Pushes an animated float to the shader each frame through one of two routes prepared in
 * OnCreate. A renderer wins when both references are set; the UI image's private material is
 * written only when no renderer resolves.
 */
#include "library/effects/ShaderFloatPropertySetter.h"

#include "engine/render/assets/Material.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/components/Renderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/UIImage.h"

namespace library {

void ShaderFloatPropertySetter::OnCreate() {
    // Starts from the renderer's present block, so that values other code put there are kept when
    // the block is written back.
    if (engine::Renderer* renderer = _renderer.Get()) renderer->GetPropertyBlock(_materialPropertyBlock);
    if (engine::UIImage* image = _image.Get()) {
        if (const std::shared_ptr<engine::Material>& shared = image->GetMaterial()) {
            _material = std::make_shared<engine::Material>(*shared);
            image->SetMaterial(_material);
        }
    }
    // Without a key there is no ID to look up, and disabling here keeps OnFrame from writing under
    // the initial ID.
    if (_key.empty()) {
        SetEnabled(false);
        return;
    }
    _keyID = engine::Shader::PropertyToID(_key);
}

void ShaderFloatPropertySetter::OnFrame() {
    if (engine::Renderer* renderer = _renderer.Get()) {
        _materialPropertyBlock.SetFloat(_keyID, _value);
        renderer->SetPropertyBlock(_materialPropertyBlock);
    } else if (_material) {
        _material->SetFloat(_keyID, _value);
    }
}

void ShaderFloatPropertySetter::DeclareFields(engine::Declaration<ShaderFloatPropertySetter>& d) {
    d.Field("_renderer", &ShaderFloatPropertySetter::_renderer)
        .Field("_image", &ShaderFloatPropertySetter::_image)
        .Field("_key", &ShaderFloatPropertySetter::_key)
        .Field("_value", &ShaderFloatPropertySetter::_value);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ShaderFloatPropertySetter);

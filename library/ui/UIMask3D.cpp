/*
 * Masks 3D renderers with a UI image through a shared stencil value. Each late frame counts the
 * objects in the hierarchy, and a changed count runs the masking, which can also be called
 * directly. Masking has two independent halves: the renderers below get the masked shader, and the
 * image gets a mask material, both with the same stencil value. A half whose shader is not set is
 * left out.
 */
#include "library/ui/UIMask3D.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/components/Renderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/UIImage.h"

namespace library {

namespace {

std::size_t CountTransforms(const engine::Transform& t) {
    // The object itself counts too, so the result is at least 1 and differs from the initial
    // stored count of 0, which makes the first late frame mask.
    std::size_t n = 1;
    for (std::size_t i = 0; i < t.ChildCount(); ++i) n += CountTransforms(t.GetChild(i));
    return n;
}

}  // namespace

void UIMask3D::OnEnable() { _transform = &GetTransform(); }

void UIMask3D::OnLateFrame() {
    const engine::Transform* own = _transform.Get();
    if (own == nullptr) return;
    const std::size_t count = CountTransforms(*own);
    if (count == _hierarchyCount) return;
    _hierarchyCount = count;
    MaskChildren();
}

void UIMask3D::MaskChildren() {
    static const int32_t stencil = engine::Shader::PropertyToID("_Stencil");
    if (_maskedShader != nullptr) {
        std::vector<engine::Renderer*> renderers;
        Owner().GetComponentsInChildren<engine::Renderer>(renderers, true);
        for (engine::Renderer* renderer : renderers)
            for (engine::Material* material : renderer->Materials()) {
                // Materials already on the masked shader are skipped entirely, so a stencil value
                // changed later does not reach them through another call.
                if (material == nullptr || material->GetShader() == _maskedShader) continue;
                material->SetShader(_maskedShader);
                material->SetFloat(stencil, _stencilId);
            }
    }
    auto* image = GetComponent<engine::UIImage>();
    if (image == nullptr || _maskShader == nullptr) return;
    // A new mask material is built on each run, so the image, unlike the renderers, does pick up a
    // changed stencil value.
    auto mask = std::make_shared<engine::Material>(_maskShader);
    mask->SetFloat(stencil, _stencilId);
    mask->SetRenderQueue(MaskRenderQueue);
    image->SetMaterial(std::move(mask));
    image->SetColor(engine::Color(0, 0, 0, 0));
}

void UIMask3D::DeclareFields(engine::Declaration<UIMask3D>& d) {
    d.Field("_maskShader", &UIMask3D::_maskShader)
        .Field("_maskedShader", &UIMask3D::_maskedShader)
        .Field("_stencilId", &UIMask3D::_stencilId)
        .Method("MaskChildren", &UIMask3D::MaskChildren);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIMask3D);

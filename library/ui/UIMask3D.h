#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Shader;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Makes its UI image a stencil mask for the 3D renderers placed under it: the image gets a
// material that only writes the stencil value (in the world's opaque queue, so it is drawn with
// the canvas camera's world, before the renderers), and every renderer below gets its own material
// instances switched to a shader that draws only where that value is. Whatever is not under the
// image's shape is then cut away.
//
// The work is done whenever the number of objects under it changes (the first late frame always
// counts as a change), so renderers spawned under it later are masked too, and nothing is done in
// a steady frame. Materials that already use the masked shader are left as they are.
class UIMask3D : public engine::Component {
public:
    // The render queue of the mask's material: the opaque range, drawn before the masked renderers.
    static constexpr int32_t MaskRenderQueue = 2000;

    void MaskChildren();

    void OnEnable() override;
    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<UIMask3D>& d);

private:
    // All editor-set.
    std::shared_ptr<engine::Shader> _maskShader;
    std::shared_ptr<engine::Shader> _maskedShader;
    float _stencilId = 1;

    std::size_t _hierarchyCount = 0;
    engine::Ref<engine::Transform> _transform;
};

}  // namespace library

/*
 * Draws a mesh rigidly at the renderer's own transform: the bounds and the draws both use
 * LocalToWorldMatrix, and the bones enter neither. The material list comes from Renderer and is
 * handed to CollectMeshDraws together with the mesh.
 */
#include "engine/render/components/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

void SkinnedMeshRenderer::DeclareFields(Declaration<SkinnedMeshRenderer>& d) {
    d.Base<Renderer>()
        .Field("_mesh", &SkinnedMeshRenderer::_mesh)
        .Field("_rootBone", &SkinnedMeshRenderer::_rootBone)
        .Field("_bones", &SkinnedMeshRenderer::_bones);
}
GR_REGISTER_COMPONENT(SkinnedMeshRenderer);

Transform* SkinnedMeshRenderer::RootBone() const { return _rootBone.Get(); }
void SkinnedMeshRenderer::SetRootBone(Transform* bone) { _rootBone = bone; }

Bounds SkinnedMeshRenderer::WorldBounds() const {
    // Without a mesh the box has no size but still sits at the object's position.
    if (_mesh == nullptr) return Bounds(GetTransform().Position(), Vector3::Zero());
    return TransformBounds(_mesh->GetBounds(), GetTransform().LocalToWorldMatrix());
}

void SkinnedMeshRenderer::CollectDraws(const RenderView& /*view*/, std::vector<RendererDraw>& out) {
    // Holding the pointer does not prove that the mesh object is still alive, so both are tested
    // before it is used.
    if (_mesh == nullptr || !Object::Alive(_mesh.get())) return;
    CollectMeshDraws(*_mesh, SharedMaterials(), GetTransform().LocalToWorldMatrix(), out);
}

}  // namespace engine

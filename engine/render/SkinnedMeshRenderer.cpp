/*
 * Places the mesh by the object's current local-to-world matrix, for its bounds and its draws
 * alike.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Bounds SkinnedMeshRenderer::WorldBounds() const {
    // Without a mesh the bounds shrink to a point at the object's position.
    if (_mesh == nullptr) return Bounds(GetTransform().Position(), Vector3::Zero());
    return TransformBounds(_mesh->GetBounds(), GetTransform().LocalToWorldMatrix());
}

void SkinnedMeshRenderer::CollectDraws(const RenderView& /*view*/, std::vector<RendererDraw>& out) {
    if (_mesh == nullptr || !Object::Alive(_mesh.get())) return;
    CollectMeshDraws(*_mesh, SharedMaterials(), GetTransform().LocalToWorldMatrix(), out);
}

}  // namespace engine

/*
 * Works out a mesh renderer's world box and its draws from the mesh of the filter on its object.
 * Each query reaches that mesh through Filter(), which repeats its component lookup only when the
 * owner's components version has moved. Two free functions hold the box and draw arithmetic, free
 * of renderer state.
 */
#include "engine/render/components/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// A quarter turn about z takes half sizes (1, 2, 3) to (2, 1, 3); without the absolute values the
// -1 in the matrix would give a negative half size.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // The extents of a box under a linear map: the absolute matrix applied to the half size.
    const Vector3 ext(std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
                      std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
                      std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z);
    Bounds b;
    b.center = c;
    b.extents = ext;
    return b;
}

// With 2 sub-meshes, 3 materials draw sub-meshes 0, 1, 1, while 1 material draws only sub-mesh 0.
// The draws hold plain pointers, so mesh and materials must outlive them.
void CollectMeshDraws(const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                      const Matrix4x4& objectToWorld, std::vector<RendererDraw>& out) {
    if (mesh.VertexCount() == 0) return;
    const int32_t subMeshes = mesh.SubMeshCount();
    for (std::size_t i = 0; i < materials.size(); ++i) {
        Material* material = materials[i].get();
        if (!Object::Alive(material)) continue;
        const int32_t s = std::min(static_cast<int32_t>(i), subMeshes - 1);
        if (mesh.IndexCount(s) == 0) continue;
        out.push_back(RendererDraw{&mesh, mesh.IndexStart(s), mesh.IndexCount(s), material, objectToWorld});
    }
}

void MeshFilter::DeclareFields(Declaration<MeshFilter>& d) { d.Field("_mesh", &MeshFilter::_mesh); }
GR_REGISTER_COMPONENT(MeshFilter);
GR_REGISTER_COMPONENT(MeshRenderer);

const MeshFilter* MeshRenderer::Filter() const {
    const SceneObject& owner = Owner();
    // A lookup that found nothing is kept too, which is why a separate flag is needed beside the
    // null pointer.
    if (!_filterKnown || _filterVersion != owner.ComponentsVersion()) {
        _filter = owner.GetComponent<MeshFilter>();
        _filterVersion = owner.ComponentsVersion();
        _filterKnown = true;
    }
    return _filter;
}

const Mesh* MeshRenderer::DrawnMesh() const {
    const MeshFilter* filter = Filter();
    return filter != nullptr ? filter->SharedMesh() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    const Mesh* mesh = DrawnMesh();
    if (mesh == nullptr) return Bounds(GetTransform().Position(), Vector3::Zero());
    return TransformBounds(mesh->GetBounds(), GetTransform().LocalToWorldMatrix());
}

bool MeshRenderer::LocalBounds(Bounds& local) const {
    const MeshFilter* filter = Filter();
    const Mesh* mesh = filter != nullptr ? filter->SharedMesh() : nullptr;
    if (mesh == nullptr) return false;
    // Both are marked before the box is handed out, so a later change can tell the keeper that its
    // copy is stale. Without a mesh, nothing is marked and `local` stays untouched.
    filter->Watch();
    mesh->WatchBounds();
    local = mesh->GetBounds();
    return true;
}

void MeshRenderer::CollectDraws(const RenderView& /*view*/, std::vector<RendererDraw>& out) {
    const Mesh* mesh = DrawnMesh();
    if (mesh == nullptr || !Object::Alive(mesh)) return;
    CollectMeshDraws(*mesh, SharedMaterials(), GetTransform().LocalToWorldMatrix(), out);
}

}  // namespace engine

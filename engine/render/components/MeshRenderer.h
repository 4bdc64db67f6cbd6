#pragma once

#include "engine/render/components/Renderer.h"

namespace engine {

class Mesh;
class MeshFilter;

// Draws the mesh of the MeshFilter on its object: sub-mesh i with material i (materials beyond
// the sub-mesh count draw the last sub-mesh again). The filter is kept, not looked up per frame:
// it is looked for again only when the object's components changed (one joined or was
// destroyed), so a filter's memory is never read after it went. Its world box is its mesh's box
// under its transform (see LocalBounds).
class MeshRenderer final : public Renderer {
public:
    Bounds WorldBounds() const override;
    bool LocalBounds(Bounds& local) const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;
    const Mesh* DrawnMesh() const;

private:
    const MeshFilter* Filter() const;

    mutable const MeshFilter* _filter = nullptr;
    mutable uint32_t _filterVersion = 0;  // the owner's components version it was found at
    mutable bool _filterKnown = false;
};

// Appends the draws of a mesh with a material list; shared by the mesh-drawing renderers.
void CollectMeshDraws(const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                      const Matrix4x4& objectToWorld, std::vector<RendererDraw>& out);
// The world box of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& objectToWorld);

}  // namespace engine

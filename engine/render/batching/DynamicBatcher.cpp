/*
 * Bakes the index ranges of several placed meshes into one pooled mesh with a single submesh.
 * Positions come out in world space, so the result needs no further placement. The pool grows only
 * when _used has reached its end, and a returned mesh keeps its contents until its slot is handed
 * out again.
 */
#include "engine/render/batching/DynamicBatcher.h"

#include "engine/render/assets/Mesh.h"

namespace engine {

bool DynamicBatcher::Batchable(const Mesh& mesh) {
    return mesh.VertexCount() > 0 && mesh.VertexCount() <= MaxMemberVertices;
}

const Mesh& DynamicBatcher::Combine(const std::vector<Member>& members) {
    if (_used == _pool.size()) {
        _pool.push_back(std::make_shared<Mesh>());
        _pool.back()->SetName("Dynamic Batch");
    }
    Mesh& out = *_pool[_used++];
    out._vertices.clear();
    out._normals.clear();
    out._uv.clear();
    out._colors.clear();
    out._indices.clear();
    Bounds bounds;
    bool first = true;
    for (const Member& m : members) {
        const Mesh& mesh = *m.mesh;
        const Matrix4x4& world = *m.objectToWorld;
        // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1,
        // 1), (1, 1, 0) becomes (0.5, 1, 0) before normalising.
        const Matrix4x4 normalMatrix = Matrix4x4::Transpose(Matrix4x4::Inverse(world));
        // All vertices of a member are copied, even those outside its index range, so adding base
        // is enough: after 24 vertices, index 3 becomes 27.
        const auto base = static_cast<uint32_t>(out._vertices.size());
        const std::size_t count = mesh._vertices.size();
        // A stream that is absent or of another length is filled with defaults, keeping the output
        // arrays equally long.
        const bool hasNormals = mesh._normals.size() == count;
        const bool hasUV = mesh._uv.size() == count;
        const bool hasColors = mesh._colors.size() == count;
        for (std::size_t v = 0; v < count; ++v) {
            const Vector3 p = world.MultiplyPoint3x4(mesh._vertices[v]);
            out._vertices.push_back(p);
            out._normals.push_back(hasNormals ? normalMatrix.MultiplyVector(mesh._normals[v]).Normalized()
                                              : Vector3::Up());
            out._uv.push_back(hasUV ? mesh._uv[v] : Vector2());
            out._colors.push_back(hasColors ? mesh._colors[v] : Color::White());
            if (first) {
                bounds = Bounds(p, Vector3::Zero());
                first = false;
            } else {
                bounds.Encapsulate(p);
            }
        }
        // A mirrored placement turns the winding over; flip it back so fronts stay fronts.
        const bool mirrored = Matrix4x4::Determinant(world) < 0;
        const uint32_t end = m.indexStart + m.indexCount;
        // Only whole triangles are copied: start 0 and count 7 give those at 0 and 3, and index 6
        // is left out.
        for (std::size_t i = m.indexStart; i + 2 < end && i + 2 < mesh._indices.size(); i += 3) {
            out._indices.push_back(base + mesh._indices[i]);
            out._indices.push_back(base + mesh._indices[mirrored ? i + 2 : i + 1]);
            out._indices.push_back(base + mesh._indices[mirrored ? i + 1 : i + 2]);
        }
    }
    out._subMeshes.resize(1);
    out._subMeshes[0] = Mesh::SubMesh{0, static_cast<uint32_t>(out._indices.size())};
    out._bounds = bounds;
    out.Changed();
    return out;
}

}  // namespace engine

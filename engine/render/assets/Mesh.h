#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/backend/GpuResource.h"

namespace engine {

// Triangles in one or more sub-meshes over one vertex list. Front faces wind clockwise as seen
// from outside (our space is left-handed). A mesh is uploaded to the graphics device at its next
// draw after any change.
class Mesh final : public RenderAsset {
public:
    Mesh() = default;
    // A copy of the data (not of the device storage): what a renderer's own instance starts from.
    Mesh(const Mesh& other);

    std::string_view Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Removes every vertex and triangle; the sub-mesh count goes back to one.
    void Clear();

    const std::vector<Vector3>& Vertices() const { return _vertices; }
    void SetVertices(std::vector<Vector3> vertices);
    int32_t VertexCount() const { return static_cast<int32_t>(_vertices.size()); }
    // Normals, UVs and colours must be empty or have one entry per vertex when drawn.
    const std::vector<Vector3>& Normals() const { return _normals; }
    void SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& UV() const { return _uv; }
    void SetUV(std::vector<Vector2> uv);
    // Channel 0 is the texture coordinate; other channels are not kept.
    void SetUVs(int32_t channel, std::vector<Vector2> uv);
    const std::vector<Color>& Colors() const { return _colors; }
    void SetColors(std::vector<Color> colors);
    // Copying setters for meshes rebuilt often (UI, sprites): they assign into the storage the
    // mesh already has, so a rebuild of the same size allocates nothing.
    void SetVertices(std::span<const Vector3> vertices);
    void SetNormals(std::span<const Vector3> normals);
    void SetUV(std::span<const Vector2> uv);
    void SetColors(std::span<const Color> colors);

    int32_t SubMeshCount() const { return static_cast<int32_t>(_subMeshes.size()); }
    void SetSubMeshCount(int32_t count);
    // Index triples for one sub-mesh, each index plus baseVertex naming a vertex. Throws
    // ArgumentError when the count is not a multiple of three or an index has no vertex, and
    // ArgumentOutOfRangeError for a sub-mesh index outside the count.
    void SetTriangles(const std::vector<int32_t>& triangles, int32_t subMesh = 0, bool calculateBounds = true,
                      int32_t baseVertex = 0);
    void SetTriangles(std::span<const int32_t> triangles, int32_t subMesh = 0, bool calculateBounds = true,
                      int32_t baseVertex = 0);
    std::vector<int32_t> GetTriangles(int32_t subMesh) const;
    // All sub-meshes one after the other.
    std::vector<int32_t> Triangles() const;

    // Area-weighted face normals averaged at each vertex (shared vertices are smoothed, split
    // vertices keep hard edges).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return _bounds; }
    void SetBounds(const Bounds& bounds) {
        _bounds = bounds;
        BoundsChanged();
    }
    // A cache that keeps the box of a renderer drawing this mesh marks it here: from then on a
    // change of its box moves GeometrySerial().
    void WatchBounds() const { _boundsWatched = true; }
    // Moves when a watched mesh's box changes and when a MeshFilter comes, goes or takes another
    // mesh: what a cached world box of a mesh renderer depends on besides its transform.
    static uint64_t GeometrySerial();
    static void GeometryChanged();

    // Device-side layout: every sub-mesh's indices one after the other in one index list.
    const std::vector<uint32_t>& Indices() const { return _indices; }
    uint32_t IndexStart(int32_t subMesh) const { return _subMeshes.at(subMesh).start; }
    uint32_t IndexCount(int32_t subMesh) const { return _subMeshes.at(subMesh).count; }

    uint64_t Version() const { return _version; }
    const GpuSlot& Gpu() const { return _gpu; }

private:
    // Refill their meshes every frame in place, keeping their storage.
    friend class DynamicBatcher;
    friend class ParticleSystem;

    struct SubMesh {
        uint32_t start = 0;
        uint32_t count = 0;
    };
    void Changed() { ++_version; }
    void BoundsChanged() const {
        if (_boundsWatched) GeometryChanged();
    }

    std::string _name;
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uv;
    std::vector<Color> _colors;
    std::vector<uint32_t> _indices;
    std::vector<SubMesh> _subMeshes{SubMesh{}};
    Bounds _bounds;
    uint64_t _version = 1;
    mutable bool _boundsWatched = false;  // not copied: a copy is a mesh nobody watches yet
    GpuSlot _gpu;
};

}  // namespace engine

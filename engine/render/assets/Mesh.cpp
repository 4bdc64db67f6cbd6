/*
 * Keeps a mesh's vertex lists, its single index list and the sub-mesh runs that divide it. The
 * runs lie back to back in sub-mesh order, and the methods that resize one keep the later starts
 * in step. Edits to vertex or index data bump the mesh's version, while changes of the box go
 * through BoundsChanged, which moves a serial shared by all meshes if this one is watched.
 * Vertices must be set before triangles, because SetTriangles checks its indices against the
 * current vertex list.
 */
#include "engine/render/assets/Mesh.h"

#include <atomic>
#include <string>

#include "engine/base/Errors.h"

namespace engine {

namespace {
// Relaxed order is enough for a number that is only compared for change: it is not used to publish
// other data between threads.
std::atomic<uint64_t> gGeometrySerial{0};
}  // namespace

uint64_t Mesh::GeometrySerial() { return gGeometrySerial.load(std::memory_order_relaxed); }
void Mesh::GeometryChanged() { gGeometrySerial.fetch_add(1, std::memory_order_relaxed); }

// The version, the watched flag and the device slot are left at their defaults, so the copy starts
// at version 1 with a slot of its own.
Mesh::Mesh(const Mesh& other)
    : RenderAsset(other),
      _name(other._name),
      _vertices(other._vertices),
      _normals(other._normals),
      _uv(other._uv),
      _colors(other._colors),
      _indices(other._indices),
      _subMeshes(other._subMeshes),
      _bounds(other._bounds) {}

void Mesh::Clear() {
    _vertices.clear();
    _normals.clear();
    _uv.clear();
    _colors.clear();
    _indices.clear();
    // One empty run stays, so sub-mesh 0 is valid for SetTriangles straight after a Clear.
    _subMeshes.assign(1, SubMesh{});
    _bounds = Bounds();
    BoundsChanged();
    Changed();
}

// Leaves the box and the indices as they are; the box follows at the next SetTriangles that
// calculates bounds, or at RecalculateBounds.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
    _vertices = std::move(vertices);
    Changed();
}
void Mesh::SetNormals(std::vector<Vector3> normals) {
    _normals = std::move(normals);
    Changed();
}
void Mesh::SetUV(std::vector<Vector2> uv) {
    _uv = std::move(uv);
    Changed();
}
void Mesh::SetUVs(int32_t channel, std::vector<Vector2> uv) {
    // Data for another channel is dropped, and the version does not move.
    if (channel == 0) SetUV(std::move(uv));
}
void Mesh::SetColors(std::vector<Color> colors) {
    _colors = std::move(colors);
    Changed();
}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    _vertices.assign(vertices.begin(), vertices.end());
    Changed();
}
void Mesh::SetNormals(std::span<const Vector3> normals) {
    _normals.assign(normals.begin(), normals.end());
    Changed();
}
void Mesh::SetUV(std::span<const Vector2> uv) {
    _uv.assign(uv.begin(), uv.end());
    Changed();
}
void Mesh::SetColors(std::span<const Color> colors) {
    _colors.assign(colors.begin(), colors.end());
    Changed();
}

void Mesh::SetSubMeshCount(int32_t count) {
    if (count < 1) throw ArgumentOutOfRangeError("a mesh has at least one sub-mesh, not " + std::to_string(count));
    // The last run ends the index list, so removing it shifts no other start. With runs of 6 and 3
    // indices, going down to one sub-mesh erases indices 6 to 8. Added sub-meshes are empty runs
    // that start at the end of the list.
    while (SubMeshCount() > count) {
        const SubMesh last = _subMeshes.back();
        _indices.erase(_indices.begin() + last.start, _indices.begin() + last.start + last.count);
        _subMeshes.pop_back();
    }
    while (SubMeshCount() < count) _subMeshes.push_back(SubMesh{static_cast<uint32_t>(_indices.size()), 0});
    Changed();
}

void Mesh::SetTriangles(const std::vector<int32_t>& triangles, int32_t subMesh, bool calculateBounds,
                        int32_t baseVertex) {
    SetTriangles(std::span<const int32_t>(triangles), subMesh, calculateBounds, baseVertex);
}

// Checks everything before the first write, so a throw from these checks leaves the mesh as it
// was.
void Mesh::SetTriangles(std::span<const int32_t> triangles, int32_t subMesh, bool calculateBounds, int32_t baseVertex) {
    if (subMesh < 0 || subMesh >= SubMeshCount())
        throw ArgumentOutOfRangeError("sub-mesh " + std::to_string(subMesh) + " of a mesh with " +
                                      std::to_string(SubMeshCount()));
    if (triangles.size() % 3 != 0)
        throw ArgumentError("a triangle list needs a multiple of three indices, not " +
                            std::to_string(triangles.size()));
    const int64_t count = static_cast<int64_t>(_vertices.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // Added in 64 bits so that a large index plus baseVertex cannot wrap round into the valid
        // range. Index 2 with baseVertex 4 names vertex 6.
        const int64_t v = static_cast<int64_t>(triangles[i]) + baseVertex;
        if (v < 0 || v >= count)
            throw ArgumentError("triangle index " + std::to_string(i) + " names vertex " + std::to_string(v) +
                                " of a mesh with " + std::to_string(count) + " vertices");
    }
    SubMesh& target = _subMeshes[subMesh];
    const uint32_t oldCount = target.count;
    const auto newCount = static_cast<uint32_t>(triangles.size());
    // Grow or shrink the sub-mesh's run in place and write over it: meshes refilled every frame
    // (the UI's) then reuse the index list's storage instead of building a new list each time.
    const auto runEnd = _indices.begin() + target.start + oldCount;
    if (newCount > oldCount)
        _indices.insert(runEnd, newCount - oldCount, 0u);
    else
        _indices.erase(runEnd - (oldCount - newCount), runEnd);
    for (uint32_t i = 0; i < newCount; ++i)
        _indices[target.start + i] = static_cast<uint32_t>(triangles[i] + baseVertex);
    target.count = newCount;
    // Later runs moved with the insert or erase above. With runs of 6 and 3, refilling the first
    // with 9 indices moves the second's start from 6 to 6 - 6 + 9 = 9.
    for (int32_t s = subMesh + 1; s < SubMeshCount(); ++s)
        _subMeshes[s].start = _subMeshes[s].start - oldCount + target.count;
    // When false, the old box stays and the caller has to set a fitting one.
    if (calculateBounds) RecalculateBounds();
    Changed();
}

std::vector<int32_t> Mesh::GetTriangles(int32_t subMesh) const {
    // at() throws std::out_of_range for a bad sub-mesh index, a negative one included, since it
    // converts to a huge unsigned value.
    const SubMesh& s = _subMeshes.at(subMesh);
    return std::vector<int32_t>(_indices.begin() + s.start, _indices.begin() + s.start + s.count);
}

std::vector<int32_t> Mesh::Triangles() const { return std::vector<int32_t>(_indices.begin(), _indices.end()); }

void Mesh::RecalculateNormals() {
    // Written into the list the mesh already has: meshes rebuilt often (shapes) then allocate
    // nothing here once their size has settled.
    std::vector<Vector3>& normals = _normals;
    // The sums below need to start from zero, and this also brings the list to one normal per
    // vertex.
    normals.assign(_vertices.size(), Vector3::Zero());
    // Runs over the whole index list, so a vertex shared between sub-meshes is smoothed across
    // them.
    for (std::size_t i = 0; i + 2 < _indices.size(); i += 3) {
        const uint32_t a = _indices[i], b = _indices[i + 1], c = _indices[i + 2];
        // Clockwise front faces in a left-handed space: this cross product points outwards, and
        // its length weights the face by its area.
        const Vector3 n = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
        normals[a] += n, normals[b] += n, normals[c] += n;
    }
    for (Vector3& n : normals) n = n.Normalized();
    Changed();
}

// Tells watchers about the new box but does not bump the version.
void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = Bounds();
        BoundsChanged();
        return;
    }
    // Starts from a real vertex, not from zero, which would pull the origin into the box: x values
    // 3 to 5 must give 3 to 5, not 0 to 5.
    Vector3 lo = _vertices[0], hi = _vertices[0];
    for (const Vector3& v : _vertices) lo = Vector3::Min(lo, v), hi = Vector3::Max(hi, v);
    _bounds.SetMinMax(lo, hi);
    BoundsChanged();
}

}  // namespace engine

/*
 * Holds a shared list of points and hands it to the base collider as a convex hull shape. Both
 * ways of setting the points end in SetSharedMesh, which checks them, stores them and then reports
 * the change through ShapeChanged.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

void MeshCollider::SetSharedMesh(std::shared_ptr<const std::vector<Vector3>> vertices) {
    // Every point is checked before the member changes, so a throw leaves the previous mesh in
    // place.
    if (vertices) {
        for (const Vector3& v : *vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                throw ArgumentError("A mesh collider's vertices must be finite.");
    }
    _mesh = std::move(vertices);
    ShapeChanged();
}

void MeshCollider::SetVertices(std::vector<Vector3> vertices) {
    SetSharedMesh(std::make_shared<const std::vector<Vector3>>(std::move(vertices)));
}

void MeshCollider::SetConvex(bool convex) {
    _convex = convex;
    // Shape() does not read the flag, so changing it needs no ShapeChanged().
    if (!convex && !_warnedConcave) {
        _warnedConcave = true;
        Log::Warning("Mesh collider on '" + std::string(Owner().Name()) +
                         "': only convex mesh colliders are simulated; using the convex hull.",
                     this);
    }
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::ConvexMesh;
    // Borrowed from _mesh: the pointer is guaranteed only until the next SetSharedMesh.
    s.points = _mesh.get();
    return s;
}

// The mesh itself comes from code (a mesh asset or a generated shape), not from the file.
void MeshCollider::DeclareFields(Declaration<MeshCollider>& d) {
    d.Base<Collider>().Field("_convex", &MeshCollider::_convex);
}

GR_REGISTER_COMPONENT(MeshCollider);

}  // namespace engine

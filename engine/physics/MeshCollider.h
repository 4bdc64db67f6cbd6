#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// The convex hull of a mesh's vertices, in the object's space. Only convex hulls are simulated:
// a collider set to non-convex still uses the hull and says so once in the log.
class MeshCollider : public Collider {
public:
    static void DeclareFields(engine::Declaration<MeshCollider>& d);
    // The vertices the hull wraps (triangles are not needed for a hull). Shared, so that one mesh
    // can serve many colliders; a null mesh leaves the collider without volume.
    const std::shared_ptr<const std::vector<Vector3>>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<const std::vector<Vector3>> vertices);
    // Copies the vertices into a mesh of this collider's own.
    void SetVertices(std::vector<Vector3> vertices);

    bool Convex() const { return _convex; }
    void SetConvex(bool convex);

    ColliderShape Shape() const override;

private:
    std::shared_ptr<const std::vector<Vector3>> _mesh;
    bool _convex = true;
    bool _warnedConcave = false;
};

}  // namespace engine

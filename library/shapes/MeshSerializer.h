#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Keeps a copy of its mesh filter's mesh in its own fields, so that a generated mesh (a shape's)
// is stored with the scene and can be made again from it. Serialize and Rebuild are tooling and
// scene commands; no code calls them.
class MeshSerializer : public engine::Component {
public:
    // The mesh filter's shared mesh into the fields.
    void Serialize();
    // A new mesh from the fields, normals and bounds recalculated, as the filter's shared mesh.
    void Rebuild();

    const std::vector<engine::Vector2>& UV() const { return _uv; }
    const std::vector<engine::Vector3>& Verticies() const { return _verticies; }
    const std::vector<int32_t>& Triangles() const { return _triangles; }

    static void DeclareFields(engine::Declaration<MeshSerializer>& d);

private:
    std::vector<engine::Vector2> _uv;         // stored with the scene
    std::vector<engine::Vector3> _verticies;  // stored with the scene
    std::vector<int32_t> _triangles;          // stored with the scene
};

}  // namespace library

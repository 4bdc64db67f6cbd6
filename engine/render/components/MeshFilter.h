#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/assets/Mesh.h"

namespace engine {

template <class T>
class Declaration;

// Holds the mesh a MeshRenderer on the same object draws. `GetMesh()` gives this filter's own
// copy (made on first use), `SharedMesh()` the assigned one.
class MeshFilter final : public Component {
public:
    Mesh* SharedMesh() const { return _mesh.get(); }
    const std::shared_ptr<Mesh>& SharedMeshPtr() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _own = false;
    }
    Mesh* GetMesh() {
        if (!_own) {
            _mesh = _mesh != nullptr ? std::make_shared<Mesh>(*_mesh) : std::make_shared<Mesh>();
            _own = true;
        }
        return _mesh.get();
    }
    // The mesh by resource path ("Meshes/Tile").
    static void DeclareFields(Declaration<MeshFilter>& d);

    void SetMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _own = true;
    }

private:
    std::shared_ptr<Mesh> _mesh;
    bool _own = false;
};

}  // namespace engine

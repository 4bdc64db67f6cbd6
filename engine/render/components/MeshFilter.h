#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/assets/Mesh.h"

namespace engine {

template <class T>
class Declaration;

// Holds the mesh a MeshRenderer on the same object draws. `GetMesh()` gives this filter's own
// copy (made on first use), `SharedMesh()` the assigned one.
//
// A watched filter (a mesh renderer's box was kept from its mesh) going or taking another mesh
// moves Mesh::GeometrySerial(): the render system keeps the world boxes of mesh renderers
// between frames. A filter that comes changes no kept box: the renderer keeps the one it found,
// and one that found none keeps no box.
class MeshFilter final : public Component {
public:
    ~MeshFilter() override { MeshChanged(); }

    Mesh* SharedMesh() const { return _mesh.get(); }
    const std::shared_ptr<Mesh>& SharedMeshPtr() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _own = false;
        MeshChanged();
    }
    Mesh* GetMesh() {
        if (!_own) {
            _mesh = _mesh != nullptr ? std::make_shared<Mesh>(*_mesh) : std::make_shared<Mesh>();
            _own = true;
            MeshChanged();
        }
        return _mesh.get();
    }
    // The mesh by resource path ("Meshes/Tile").
    static void DeclareFields(Declaration<MeshFilter>& d);

    void SetMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _own = true;
        MeshChanged();
    }
    // A renderer's kept box came from this filter's mesh.
    void Watch() const { _watched = true; }

private:
    void MeshChanged() const {
        if (_watched) Mesh::GeometryChanged();
    }

    std::shared_ptr<Mesh> _mesh;
    bool _own = false;
    mutable bool _watched = false;
};

}  // namespace engine

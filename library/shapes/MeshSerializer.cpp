/*
 * Moves mesh data between the mesh filter on the component's object and three arrays declared as
 * fields. Serialize reads the filter's shared mesh into the arrays, and Rebuild makes a new mesh
 * from them and hands it to the filter. Both reach the filter through one helper, and the arrays
 * are the only state they share, so Rebuild gives back what the last Serialize or the loaded scene
 * put there.
 */
#include "library/shapes/MeshSerializer.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

namespace {

engine::MeshFilter& FilterOf(engine::Component& self) {
    engine::MeshFilter* filter = self.GetComponent<engine::MeshFilter>();
    // Adds a missing filter, so callers get a reference and need no null check.
    if (filter == nullptr) filter = &self.Owner().AddComponent<engine::MeshFilter>();
    return *filter;
}

}  // namespace

void MeshSerializer::Serialize() {
    const engine::Mesh* mesh = FilterOf(*this).SharedMesh();
    // Leaving before the first assignment keeps the three arrays from one and the same mesh.
    if (mesh == nullptr || !mesh->IsAlive()) {
        engine::Log::Warning("MeshSerializer on '" + std::string(Owner().Name()) +
                                 "' has no mesh to keep; its stored copy is left as it was.",
                             this);
        return;
    }
    _uv = mesh->UV();
    _verticies = mesh->Vertices();
    _triangles = mesh->Triangles();
}

void MeshSerializer::Rebuild() {
    auto mesh = std::make_shared<engine::Mesh>();
    // Vertices go in first, because the triangles index into them and the normals and bounds are
    // worked out from them.
    mesh->SetVertices(_verticies);
    // A stored copy that does not fit together is an error of the file; the filter keeps the
    // mesh it has.
    mesh->SetTriangles(_triangles, 0, false, 0);
    mesh->SetUV(_uv);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    FilterOf(*this).SetSharedMesh(std::move(mesh));
}

void MeshSerializer::DeclareFields(engine::Declaration<MeshSerializer>& d) {
    d.Field("_uv", &MeshSerializer::_uv)
        .Field("_verticies", &MeshSerializer::_verticies)
        .Field("_triangles", &MeshSerializer::_triangles)
        .Method("Serialize", &MeshSerializer::Serialize)
        .Method("Rebuild", &MeshSerializer::Rebuild);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::MeshSerializer);

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class LineRenderer;
class Material;
class Mesh;
template <class T>
class Declaration;
}  // namespace engine

class NavigationShowcase;

// Draws what the navigation sees over the showcase level: the mesh of one agent size as
// see-through triangles coloured by area (each shrunk a little toward its middle, so the
// polygons' edges read as thin gaps), the off-mesh links as arcs, and every agent's current path
// as a line in the agent's colour. The mesh is read again a few times a second, so carving shows
// as it is swapped in.
class NavigationOverlay : public engine::Component {
public:
    // Seconds between two reads of the mesh.
    static constexpr float RefreshInterval = 0.25f;
    // Units above the ground the drawing floats, so it never fights with the floor.
    static constexpr float Lift = 0.04f;

    void OnStart() override;
    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<NavigationOverlay>& d);

private:
    void RefreshMesh();
    void RefreshPaths();

    int32_t _agentTypeID = 0;  // editor-set: which size's mesh is drawn
    engine::Ref<NavigationShowcase> _showcase;
    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Material> _lineMaterial;
    std::vector<engine::Ref<engine::LineRenderer>> _paths;
    std::vector<engine::Ref<engine::LineRenderer>> _links;
    float _untilRefresh = 0;
};

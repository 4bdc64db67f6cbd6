#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class NavigationAgent;
}

// Drives the navigation showcase scene (assets/scenes/Navigation.json): lays out a walled level
// with a mud patch and a channel crossed only by plank bridges (off-mesh links), builds its
// navigation meshes at run time, and sets a dozen agents of three sizes after targets that circle
// the level while crates appear and disappear in the corridors.
//
// The tricky rule: the planks are real floor for the agents' controllers but sit on a layer the
// build leaves out, so the mesh stops at both banks and only the links join them; the crates sit
// outside the level's root, so they carve the mesh as obstacles instead of being built into it.
class NavigationShowcase : public engine::Component {
public:
    static constexpr int32_t AgentCount = 12;
    static constexpr int32_t TargetCount = 4;
    static constexpr int32_t CrateCount = 5;
    // Layer of the bridges' planks (Terrain.Water: collides with everything, built into nothing).
    static constexpr int32_t PlankLayer = 23;
    // Seconds a crate stays up, then down.
    static constexpr float CratePeriod = 5.0f;
    // Units per second by size: small, medium, large.
    static constexpr std::array<float, 3> AgentSpeed{4.5f, 3.8f, 3.0f};
    // Path cost of mud by size: the small ones go round it, the large ones wade through.
    static constexpr std::array<float, 3> MudCost{4.0f, 2.0f, 1.0f};

    void OnStart() override;
    void OnFrame() override;

    const std::vector<engine::Ref<library::NavigationAgent>>& Agents() const { return _agents; }

    static void DeclareFields(engine::Declaration<NavigationShowcase>& d);

private:
    void BuildLevel();
    void AddAgents();

    float _timeScale = 1.0f;  // editor-set: how fast the targets circle
    engine::Ref<engine::Transform> _level;
    std::vector<engine::Ref<library::NavigationAgent>> _agents;
    std::array<engine::Ref<engine::Transform>, TargetCount> _targets{};
    std::array<engine::Ref<engine::SceneObject>, CrateCount> _crates{};
};

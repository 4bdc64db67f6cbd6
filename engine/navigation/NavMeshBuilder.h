#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshTypes.h"

namespace engine {

class Transform;

// Gathers build sources from a scene and starts builds.
class NavMeshBuilder {
public:
    // The physics colliders under root (root included) whose objects are active and on a layer in
    // includedLayerMask, as sources of defaultArea. Triggers and character controllers are left
    // out: they are not ground or walls. A markup's root marks its subtree: ignored, or given its
    // area. Sources are appended to `sources` in hierarchy order.
    static void CollectSources(const Transform& root, int32_t includedLayerMask, int32_t defaultArea,
                               std::span<const NavMeshBuildMarkup> markups, std::vector<NavMeshBuildSource>& sources);

    // Reads the sources now (transforms, meshes) and builds data from them within bounds in the
    // background. The data keeps answering from what it had until the new mesh is swapped in at
    // the end of a frame after the build finished.
    static NavMeshBuildOperation UpdateNavMeshDataAsync(NavMeshData& data, const NavMeshBuildSettings& settings,
                                                        std::span<const NavMeshBuildSource> sources,
                                                        const Bounds& localBounds);
    // The same, waiting for the build and swapping it in before returning (tools, tests).
    static void UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                  std::span<const NavMeshBuildSource> sources, const Bounds& localBounds);
};

}  // namespace engine

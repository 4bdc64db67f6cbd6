#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSource.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshTypes.h"
#include "library/core/Singleton.h"
#include "library/core/SingletonOptions.h"
#include "library/navigation/NavigationAgent.h"

namespace engine {
class MeshFilter;
class Transform;
}  // namespace engine

namespace library {

// The navigation service: builds a level's mesh at run time from the physics colliders under a
// root, and answers path and position queries for agents, one mesh per agent size. Agents queue
// path requests; the frame hook serves the whole queue in order each frame, so path searches run
// in one place and at most every 0.2 s per agent.
//
// The component is disabled (its frame hook does not run) until the first Build and after Clear:
// requests made meanwhile wait in the queue.
class Navigation : public Singleton<Navigation> {
public:
    static constexpr SingletonOptions Options{"NAVIGATION", false};
    // Units: flying agents query the mesh this much above their position.
    static constexpr float FlightAltitude = 1;
    // Units: how far SamplePosition looks for an agent.
    static constexpr float AgentSampleDistance = 20;

    void OnAwake() override;
    void OnFrame() override;

    // Builds the mesh of the level inside rect (x, y standing for world x, z) from the colliders
    // under root on the included layers, with slowGroundSources as slow ground and the subtrees of
    // ignoredTransforms left out, and enables the service. The build runs in the background; the
    // old mesh answers until the new one is swapped in.
    void Build(engine::Transform& root, const engine::Rect& rect, int32_t includedLayerMask,
               const std::vector<engine::MeshFilter*>* slowGroundSources = nullptr,
               const std::vector<engine::Transform*>* ignoredTransforms = nullptr);
    void Clear();

    float GetAgentRadius(NavigationAgent::SizeType size) const;
    bool CalculatePath(NavigationAgent& agent, const engine::Vector3& targetPosition, engine::NavMeshPath& path);
    // Into the shared path, which the next call overwrites.
    engine::NavMeshPath& CalculatePath(NavigationAgent& agent, const engine::Vector3& targetPosition);
    bool CalculatePath(engine::Vector3 sourcePosition, engine::Vector3 targetPosition, engine::NavMeshPath& path,
                       NavigationAgent::SizeType size, bool isFlying);
    engine::Vector3 SamplePosition(const engine::Vector3& position, NavigationAgent& agent);
    engine::Vector3 SamplePosition(engine::Vector3 position, NavigationAgent::SizeType size, bool isFlying,
                                   float maxDistance);
    bool SamplePosition(const engine::Vector3& position, engine::NavMeshHit& hit, NavigationAgent& agent);
    bool SamplePosition(engine::Vector3 position, engine::NavMeshHit& hit, NavigationAgent::SizeType size,
                        bool isFlying, float maxDistance);
    // The same agent may stand in the queue more than once.
    void RequestCalculation(NavigationAgent& agent);
    // Seconds (0 to `interval`) by which an agent's second path request is put off, a different
    // share for each agent that asks, so agents that set off together do not ask together.
    float NextRequestPhase(float interval);

    engine::Transform* TargetsTransform() const { return _targetsTransform.Get(); }
    engine::Transform* ObstaclesTransform() const { return _obstaclesTransform.Get(); }
    const engine::Bounds& LastBounds() const { return _bounds; }
    std::size_t RequestCount() const { return _requestedCalculations.size() - _requestHead; }
    const engine::NavMeshData* Data(int32_t index) const {
        return _navMeshData.at(static_cast<std::size_t>(index)).get();
    }
    const engine::NavMeshQueryFilter& QueryFilter(NavigationAgent::SizeType size, bool isFlight) const {
        return const_cast<Navigation*>(this)->GetQueryFilter(size, isFlight);
    }

private:
    engine::NavMeshQueryFilter& GetQueryFilter(NavigationAgent::SizeType agentRadiusType, bool isFlight);

    engine::NavMeshQueryFilter _navMeshQueryFilterSmallGround;
    engine::NavMeshQueryFilter _navMeshQueryFilterMediumGround;
    engine::NavMeshQueryFilter _navMeshQueryFilterLargeGround;
    engine::NavMeshQueryFilter _navMeshQueryFilterSmallFlight;
    engine::NavMeshQueryFilter _navMeshQueryFilterMediumFlight;
    engine::NavMeshQueryFilter _navMeshQueryFilterLargeFlight;
    std::vector<engine::NavMeshBuildSource> _navMeshBuildSources;
    std::vector<engine::NavMeshBuildMarkup> _navMeshBuildMarkups;
    engine::Bounds _bounds;
    std::vector<std::unique_ptr<engine::NavMeshData>> _navMeshData;
    std::vector<engine::NavMeshDataInstance> _navMeshDataInstances;
    engine::NavMeshPath _navMeshPath;
    // A queue that keeps its storage: served from the head, emptied when the head reaches the end.
    std::vector<engine::Ref<NavigationAgent>> _requestedCalculations;
    uint32_t _requestPhases = 0;
    std::size_t _requestHead = 0;
    std::vector<float> _agentRadiuses;
    engine::Ref<engine::Transform> _targetsTransform;
    engine::Ref<engine::Transform> _obstaclesTransform;
};

}  // namespace library

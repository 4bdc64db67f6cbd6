#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

// The settings one kind of agent is built for: the mesh keeps radius away from walls, needs height
// of clearance, steps up climb and walks slopes up to slope degrees. Voxel size and tile size
// trade build time against detail; the voxel size defaults to a third of the radius.
struct NavMeshBuildSettings {
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  // degrees
    bool overrideVoxelSize = false;
    float voxelSize = 0.1666667f;
    bool overrideTileSize = false;
    int32_t tileSize = 64;       // voxels along a tile's side
    float minRegionArea = 2.0f;  // square units; smaller islands are dropped

    float EffectiveVoxelSize() const { return overrideVoxelSize ? voxelSize : agentRadius / 3.0f; }
    int32_t EffectiveTileSize() const { return overrideTileSize ? tileSize : 64; }
};

enum class NavMeshPathStatus : int32_t { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// The answer of a path query: the corners of the straight path from the start to the end (or to
// the point nearest the end that can be reached) and how far it got. Made once and reused: its
// corner storage never shrinks, so a query of a path it has held before allocates nothing.
class NavMeshPath {
public:
    static constexpr int32_t MaxCorners = 256;
    NavMeshPath() { _corners.reserve(MaxCorners); }

    NavMeshPathStatus Status() const { return _status; }
    std::span<const Vector3> Corners() const { return _corners; }
    int32_t CornerCount() const { return static_cast<int32_t>(_corners.size()); }
    // Copies as many corners as fit; returns how many were copied.
    int32_t GetCornersNonAlloc(std::span<Vector3> results) const;
    void ClearCorners() {
        _corners.clear();
        _status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    std::vector<Vector3> _corners;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

// A point found on the mesh. A query that finds nothing leaves position infinite.
struct NavMeshHit {
    Vector3 position = Vector3::PositiveInfinity();
    Vector3 normal;
    float distance = std::numeric_limits<float>::infinity();
    int32_t mask = 0;  // the area bit of the polygon found
    bool hit = false;
};

// Which mesh a query searches (the agent type) and which areas it may cross at what cost. Filters
// are values, but their cost table is shared: every copy of a filter sees a cost set on any other.
class NavMeshQueryFilter {
public:
    static constexpr int32_t AreaCount = 32;

    int32_t AgentTypeID() const { return _agentTypeID; }
    void SetAgentTypeID(int32_t id) { _agentTypeID = id; }
    // Bit i set: area i may be used.
    int32_t AreaMask() const { return _areaMask; }
    void SetAreaMask(int32_t mask) { _areaMask = mask; }
    bool HasCostTable() const { return _costs != nullptr; }
    // 1 for every area until a cost is set; areas outside 0..31 are refused (ArgumentOutOfRangeError).
    float GetAreaCost(int32_t area) const;
    // The first cost set makes the table, every other area at 1.
    void SetAreaCost(int32_t area, float cost);
    // The table's AreaCount costs, or null while there is none (every area costs 1).
    const float* AreaCosts() const { return _costs != nullptr ? _costs->data() : nullptr; }

private:
    int32_t _agentTypeID = 0;
    int32_t _areaMask = -1;
    std::shared_ptr<std::array<float, AreaCount>> _costs;
};

}  // namespace engine

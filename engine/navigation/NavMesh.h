#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshTypes.h"

namespace engine {

// A shortcut between two points that are not joined by the mesh (a gap to jump, a ledge to drop
// from). Each end is snapped to the mesh within a metre when its tile is built; a one-way link
// is only crossed from start to end. A width above 0 lays parallel links a metre apart across it.
struct NavMeshLinkData {
    Vector3 startPosition;
    Vector3 endPosition;
    float width = 0.0f;
    bool bidirectional = true;
    int32_t area = 0;
    int32_t agentTypeID = -1;  // -1: every agent type
};

class NavMeshLinkInstance {
public:
    NavMeshLinkInstance() = default;
    explicit NavMeshLinkInstance(uint32_t id) : _id(id) {}
    bool Valid() const;
    void Remove();
    uint32_t Id() const { return _id; }

private:
    uint32_t _id = 0;
};

// The polygons of a mesh as triangles, for debug drawing.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
    std::vector<int32_t> areas;  // one per triangle
    std::vector<Vector3> links;  // start and end of every off-mesh link, in pairs
};

// Queries on the navigation data added to the current world, and the project's tables of areas
// and agent types. Queries run on the main thread and read the mesh as it was last swapped in;
// every query is answered from the first added data of the filter's agent type.
class NavMesh {
public:
    static constexpr int32_t AllAreas = -1;

    // --- areas: 0 "Ground" (cost 1), 1 "GroundSlow" (cost 3), 2 "Flight" (cost 1)
    // The index of the named area, or -1.
    static int32_t GetAreaFromName(std::string_view name);
    static std::string GetAreaName(int32_t area);
    // The cost a filter without a cost table uses.
    static float GetAreaCost(int32_t area);
    // Costs below 1 are refused (ArgumentOutOfRangeError): the path search needs them to be at least 1.
    static void SetAreaCost(int32_t area, float cost);

    // --- agent types: 0 small, 1 medium, 2 large
    static int32_t GetSettingsCount();
    // Out of range: ArgumentOutOfRangeError.
    static NavMeshBuildSettings GetSettingsByIndex(int32_t index);
    // An unknown id gives agentTypeID -1.
    static NavMeshBuildSettings GetSettingsByID(int32_t agentTypeID);

    // --- data in the world
    static NavMeshDataInstance AddNavMeshData(NavMeshData& data);
    static void RemoveNavMeshData(NavMeshDataInstance instance);
    static NavMeshLinkInstance AddLink(const NavMeshLinkData& link);
    static void RemoveLink(NavMeshLinkInstance instance);

    // --- queries
    // The path from source to target through the areas the filter allows. True when a path was
    // found: complete, or partial (it ends at the reachable point nearest the target). False when
    // source or target is not near the mesh; the path is then invalid with no corners.
    static bool CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                              NavMeshPath& path);
    // The mesh point nearest position within maxDistance.
    static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                               const NavMeshQueryFilter& filter);
    // Walks the mesh in a straight line from source toward target. True when an edge stopped it
    // (hit says where); false when target was reached (hit is target).
    static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                        const NavMeshQueryFilter& filter);
    static NavMeshTriangulation CalculateTriangulation(int32_t agentTypeID = 0);
};

}  // namespace engine

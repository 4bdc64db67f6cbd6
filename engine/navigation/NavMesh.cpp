/*
 * Answers navigation queries on Detour meshes and keeps the tables of areas and agent types. A
 * query first goes through Prepare, which finds the current world's mesh block for the agent type
 * and loads the caller's filter into a Detour filter shared by that world. It then snaps its input
 * points to nearby polygons and works in the world's shared scratch buffers, so the results are
 * copied out before another query reuses them. Links are recorded in the world state at once, and
 * the change is sent on as a command. When there is no world or block, queries report failure or
 * come back empty instead of throwing.
 */
#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <DetourCommon.h>

#include "engine/base/Errors.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/internal/NavState.h"

namespace engine {

using namespace navigation_detail;

namespace {

// An area's number is its position in the table below, so reordering entries would change what
// existing area numbers mean.
struct AreaEntry {
    const char* name;
    float cost;
};
// The project's areas. "GroundSlow" is area 1, which is also the area an agent's own slow cost
// is written to.
std::array<AreaEntry, 3> gAreas{{{"Ground", 1.0f}, {"GroundSlow", 3.0f}, {"Flight", 1.0f}}};

// Built once, on first use, and constant afterwards. Here each agentTypeID equals its index, but
// callers look the two up through different functions.
const std::array<NavMeshBuildSettings, 3>& AgentTypes() {
    static const std::array<NavMeshBuildSettings, 3> types = [] {
        std::array<NavMeshBuildSettings, 3> t;
        t[0].agentTypeID = 0, t[0].agentRadius = 0.3f, t[0].agentHeight = 2.0f, t[0].agentClimb = 0.4f,
        t[0].agentSlope = 45;
        t[1].agentTypeID = 1, t[1].agentRadius = 0.6f, t[1].agentHeight = 2.0f, t[1].agentClimb = 0.4f,
        t[1].agentSlope = 45;
        t[2].agentTypeID = 2, t[2].agentRadius = 1.0f, t[2].agentHeight = 2.0f, t[2].agentClimb = 0.4f,
        t[2].agentSlope = 40;
        // One voxel size for all: a large agent's mesh then hugs walls as well as a small one's.
        for (auto& s : t) {
            // Without the override flag the explicit voxelSize would not be marked as the one to
            // use. At 0.1 the smallest radius, 0.3, spans three voxels.
            s.overrideVoxelSize = true;
            s.voxelSize = 0.1f;
        }
        return t;
    }();
    return types;
}

// Null when no world is found, so callers must test the result before using it.
State* CurrentState() {
    NavigationWorld* w = NavigationWorld::Find();
    return w != nullptr ? &w->GetState() : nullptr;
}

// How far from the mesh the ends of a path may lie: across, an agent's radius and a bit more;
// vertically, enough to find the ground under a flying agent.
void SearchExtents(int32_t agentTypeID, float ext[3]) {
    const NavMeshBuildSettings s = NavMesh::GetSettingsByID(agentTypeID);
    // An unknown agent type has ID -1 and falls back to a radius of 0.5. Radii of 0.3, 0.6 and 1.0
    // give 1.0, 1.2 and 2.0. Detour takes these as half extents, so the box reaches that far to
    // each side.
    const float across = std::max(1.0f, (s.agentTypeID >= 0 ? s.agentRadius : 0.5f) * 2.0f);
    ext[0] = across;
    ext[1] = 2.0f;
    ext[2] = across;
}

// Borrowed pointers, owned by the world state. The filter is shared, so a later Prepare changes
// what an earlier Query sees.
struct Query {
    Block* block = nullptr;
    const dtQueryFilter* filter = nullptr;
};

// The world's Detour filter set to f: the mask every time, the costs only when their bytes differ
// from the last query's (one memcmp of 128 bytes costs less than 32 calls to refill them).
const dtQueryFilter* PrepareFilter(const NavMeshQueryFilter& f, State& s) {
    // Neutral costs for a filter that brings none, so path cost is then plain distance.
    static const std::array<float, NavMeshQueryFilter::AreaCount> Ones = [] {
        std::array<float, NavMeshQueryFilter::AreaCount> ones;
        ones.fill(1.0f);
        return ones;
    }();
    const float* costs = f.AreaCosts() != nullptr ? f.AreaCosts() : Ones.data();
    // The flag forces the first fill, when the cached copy does not yet describe what the Detour
    // filter holds.
    if (!s.queryFilterFilled || std::memcmp(costs, s.queryFilterCosts.data(), sizeof(s.queryFilterCosts)) != 0) {
        for (int i = 0; i < NavMeshQueryFilter::AreaCount; ++i) s.queryFilter.setAreaCost(i, costs[i]);
        std::memcpy(s.queryFilterCosts.data(), costs, sizeof(s.queryFilterCosts));
        s.queryFilterFilled = true;
    }
    // Detour keeps polygon flags in 16 bits, so only the low 16 bits of the mask get through. With
    // nothing excluded, a polygon passes when it shares at least one flag with the mask.
    s.queryFilter.setIncludeFlags(static_cast<unsigned short>(f.AreaMask() & 0xffff));
    s.queryFilter.setExcludeFlags(0);
    return &s.queryFilter;
}

// On true, both pointers in q are set and the current state is known to exist, which lets callers
// dereference CurrentState() without another check.
bool Prepare(const NavMeshQueryFilter& f, Query& q) {
    State* s = CurrentState();
    if (s == nullptr) return false;
    q.block = s->QueryBlock(f.AgentTypeID());
    if (q.block == nullptr || q.block->query == nullptr) return false;
    q.filter = PrepareFilter(f, *s);
    return true;
}

inline Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

// The match is exact, including case; -1 means no such area.
int32_t NavMesh::GetAreaFromName(std::string_view name) {
    for (std::size_t i = 0; i < gAreas.size(); ++i)
        if (name == gAreas[i].name) return static_cast<int32_t>(i);
    return -1;
}

std::string NavMesh::GetAreaName(int32_t area) {
    if (area < 0 || area >= static_cast<int32_t>(gAreas.size())) return "";
    return gAreas[static_cast<std::size_t>(area)].name;
}

// Unknown areas cost 1, the neutral value, whereas SetAreaCost throws for them.
float NavMesh::GetAreaCost(int32_t area) {
    if (area < 0 || area >= static_cast<int32_t>(gAreas.size())) return 1.0f;
    return gAreas[static_cast<std::size_t>(area)].cost;
}

// Changes only this table; the queries below take their costs from the filter they are given.
void NavMesh::SetAreaCost(int32_t area, float cost) {
    if (area < 0 || area >= static_cast<int32_t>(gAreas.size()))
        throw ArgumentOutOfRangeError("There is no navigation area " + std::to_string(area) + ".");
    // Written as a negated comparison so that NaN is rejected too. Detour's search estimates the
    // remaining cost from straight distance, and a cost below 1 could make that estimate too high
    // and the path worse.
    if (!(cost >= 1.0f) || !std::isfinite(cost))
        throw ArgumentOutOfRangeError("A navigation area's cost must be finite and at least 1.");
    gAreas[static_cast<std::size_t>(area)].cost = cost;
}

int32_t NavMesh::GetSettingsCount() { return static_cast<int32_t>(AgentTypes().size()); }

NavMeshBuildSettings NavMesh::GetSettingsByIndex(int32_t index) {
    if (index < 0 || index >= GetSettingsCount())
        throw ArgumentOutOfRangeError("There is no agent type at index " + std::to_string(index) + ".");
    return AgentTypes()[static_cast<std::size_t>(index)];
}

// An unknown ID does not throw but returns default settings with agentTypeID -1, which
// SearchExtents tests for.
NavMeshBuildSettings NavMesh::GetSettingsByID(int32_t agentTypeID) {
    for (const auto& s : AgentTypes())
        if (s.agentTypeID == agentTypeID) return s;
    NavMeshBuildSettings none;
    none.agentTypeID = -1;
    return none;
}

NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData& data) {
    Block& b = *data.GetBlock();
    if (b.world == nullptr) return {};
    // Adding the same data again keeps its number, so both calls return instances with the same
    // ID. Data whose block has no world gets an empty instance.
    if (b.instance == 0) b.instance = b.world->GetState().nextInstanceId++;
    return NavMeshDataInstance(b.instance);
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) { instance.Remove(); }

NavMeshLinkInstance NavMesh::AddLink(const NavMeshLinkData& link) {
    State& s = NavigationWorld::Current().GetState();
    const uint32_t id = s.nextLinkId++;
    // Recorded before the command is sent, so the returned instance is valid at once.
    s.links.push_back(id);
    s.Send(LinkCommand{id, false, link});
    return NavMeshLinkInstance(id);
}

void NavMesh::RemoveLink(NavMeshLinkInstance instance) { instance.Remove(); }

// Looks the ID up in the world's list, so copies of an instance all turn invalid once one of them
// is removed. An ID of 0 stands for no link.
bool NavMeshLinkInstance::Valid() const {
    State* s = CurrentState();
    return s != nullptr && _id != 0 && std::find(s->links.begin(), s->links.end(), _id) != s->links.end();
}

void NavMeshLinkInstance::Remove() {
    State* s = CurrentState();
    if (s == nullptr) return;
    auto it = std::find(s->links.begin(), s->links.end(), _id);
    // A second Remove, even through a copy, stops here, so a link's removal is sent only once.
    if (it == s->links.end()) return;
    s->links.erase(it);
    s->Send(LinkCommand{_id, true, {}});
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                            NavMeshPath& path) {
    // Cleared first, so each early return leaves an empty path marked invalid instead of the
    // previous result.
    path._corners.clear();
    path._status = NavMeshPathStatus::PathInvalid;
    Query q;
    if (!Prepare(filter, q)) return false;
    State& s = *CurrentState();
    dtNavMeshQuery& nq = *q.block->query;
    float ext[3];
    SearchExtents(filter.AgentTypeID(), ext);
    const float src[3] = {source.x, source.y, source.z};
    const float dst[3] = {target.x, target.y, target.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPt[3], endPt[3];
    // Detour reports success with a reference of 0 when the box holds no matching polygon, so both
    // have to be tested.
    if (dtStatusFailed(nq.findNearestPoly(src, ext, q.filter, &startRef, startPt)) || startRef == 0) return false;
    if (dtStatusFailed(nq.findNearestPoly(dst, ext, q.filter, &endRef, endPt)) || endRef == 0) return false;

    int count = 0;
    const dtStatus found = nq.findPath(startRef, endRef, startPt, endPt, q.filter, s.polys.data(), &count,
                                       static_cast<int>(s.polys.size()));
    if (dtStatusFailed(found) || count == 0) return false;
    // The second test also catches a polygon chain cut short by the buffer, which ends before
    // endRef.
    bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || s.polys[static_cast<std::size_t>(count - 1)] != endRef;
    // When the goal can't be reached, the end moves to the closest point on the last polygon, so
    // the corners finish where the path really leads.
    if (s.polys[static_cast<std::size_t>(count - 1)] != endRef) {
        float closest[3];
        if (dtStatusSucceed(
                nq.closestPointOnPoly(s.polys[static_cast<std::size_t>(count - 1)], endPt, closest, nullptr)))
            dtVcopy(endPt, closest);
    }
    // Pulls the polygon chain tight into corner points, stored as three floats each.
    int corners = 0;
    if (dtStatusFailed(nq.findStraightPath(startPt, endPt, s.polys.data(), count, s.straight.data(),
                                           s.straightFlags.data(), s.straightRefs.data(), &corners,
                                           NavMeshPath::MaxCorners)) ||
        corners == 0)
        return false;
    for (int i = 0; i < corners; ++i) path._corners.push_back(V(&s.straight[static_cast<std::size_t>(i) * 3]));
    path._status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    // Partial paths return true as well, so callers that need to arrive must check the status.
    return true;
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                             const NavMeshQueryFilter& filter) {
    hit = NavMeshHit{};
    Query q;
    // The negated comparison turns away NaN as well as negative distances.
    if (!(maxDistance >= 0.0f) || !Prepare(filter, q)) return false;
    // Caps the search box, so an infinite maxDistance still gives Detour finite extents.
    const float d = std::min(maxDistance, 1e4f);
    const float ext[3] = {d, d, d};
    const float p[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(q.block->query->findNearestPoly(p, ext, q.filter, &ref, nearest)) || ref == 0) return false;
    const Vector3 found = V(nearest);
    const float distance = Vector3::Distance(found, position);
    // The search volume is a box, whose corners lie beyond maxDistance. With a limit of 2, a point
    // offset by (1.5, 0, 1.5) is inside the box but about 2.12 away, so it is refused.
    if (distance > maxDistance) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is acceptable because ref has just come from a query on this block.
    q.block->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    hit.position = found;
    hit.normal = Vector3::Up();
    hit.distance = distance;
    // One bit per area: a polygon in area 1 gives mask 2.
    hit.mask = poly != nullptr ? (1 << poly->getArea()) : 0;
    hit.hit = true;
    return true;
}

// Returns true when something blocks the way and false when the line is clear. False also comes
// back when there is no mesh to query, so it alone does not prove a clear line.
bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, const NavMeshQueryFilter& filter) {
    hit = NavMeshHit{};
    Query q;
    if (!Prepare(filter, q)) return false;
    State& s = *CurrentState();
    dtNavMeshQuery& nq = *q.block->query;
    float ext[3];
    SearchExtents(filter.AgentTypeID(), ext);
    const float src[3] = {source.x, source.y, source.z};
    const float dst[3] = {target.x, target.y, target.z};
    dtPolyRef startRef = 0;
    float startPt[3];
    // A start away from the mesh counts as blocked on the spot, with distance 0.
    if (dtStatusFailed(nq.findNearestPoly(src, ext, q.filter, &startRef, startPt)) || startRef == 0) {
        hit.position = source;
        hit.distance = 0;
        hit.hit = true;
        return true;
    }
    float t = 0, normal[3] = {0, 0, 0};
    int count = 0;
    nq.raycast(startRef, startPt, dst, q.filter, &t, normal, s.polys.data(), &count, static_cast<int>(s.polys.size()));
    const Vector3 from = V(startPt);
    // Detour reports the hit as a fraction of the segment and a huge value when the end is
    // reached. From (0, 0, 0) to (10, 0, 0), t = 0.25 gives a hit at (2.5, 0, 0).
    const bool blocked = t <= 1.0f;
    hit.position = blocked ? Vector3::LerpUnclamped(from, target, t) : target;
    hit.normal = V(normal);
    hit.distance = Vector3::Distance(from, hit.position);
    hit.hit = blocked;
    return blocked;
}

// Produces a flat triangle list: vertices are not shared, so each triangle adds three vertices,
// three consecutive indices and one area. Links are returned as pairs of end points.
NavMeshTriangulation NavMesh::CalculateTriangulation(int32_t agentTypeID) {
    NavMeshTriangulation out;
    State* s = CurrentState();
    Block* b = s != nullptr ? s->QueryBlock(agentTypeID) : nullptr;
    if (b == nullptr) return out;
    const dtNavMesh& mesh = *b->mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Tile slots that are not in use have no header.
        if (tile == nullptr || tile->header == nullptr) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // An off-mesh connection is stored as a polygon with just two vertices, its ends, and
            // has no surface to triangulate.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
                out.links.push_back(V(&tile->verts[poly.verts[0] * 3]));
                out.links.push_back(V(&tile->verts[poly.verts[1] * 3]));
                continue;
            }
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (int t = 0; t < detail.triCount; ++t) {
                // Each detail triangle takes four bytes: three vertex indices and a byte of edge
                // flags, which is not needed here.
                const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned>(t)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount name the polygon's own corners; higher ones name
                    // extra detail vertices. With vertCount 4 and vertBase 10, index 5 is detail
                    // vertex 11, whose floats start at 33.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    // Must run before the push below, while the size is still the index of the new
                    // vertex.
                    out.indices.push_back(static_cast<int32_t>(out.vertices.size()));
                    out.vertices.push_back(V(v));
                }
                out.areas.push_back(poly.getArea());
            }
        }
    }
    return out;
}

}  // namespace engine

#pragma once
// Detour types stay in this module: only engine/navigation's source files include this header.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshTypes.h"

namespace engine {
class NavMeshObstacle;
class NavigationWorld;
}  // namespace engine

namespace engine::navigation_detail {

struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;

// Our area i is Detour's polygon area i; Recast reserves 0 for "not walkable", so voxels carry i + 1.
inline unsigned char VoxelArea(int32_t area) { return static_cast<unsigned char>(area + 1); }
// Polygons carry their area as a flag bit too, which is what an area mask filters on.
inline unsigned short AreaFlag(int32_t area) { return static_cast<unsigned short>(1u << (area & 15)); }

// World-space geometry of one build, made on the main thread from the sources.
struct Geometry {
    std::vector<float> verts;          // x, y, z per vertex
    std::vector<int> tris;             // three vertex indices per triangle
    std::vector<unsigned char> areas;  // voxel area per triangle (0: not walkable)
    // A solid's ground-plane outline (convex, x y z per corner; y unused) and height range: the
    // ground inside is not walkable below its top.
    struct Solid {
        std::vector<float> outline;
        float ymin = 0;
        float ymax = 0;
    };
    std::vector<Solid> solids;
};

struct ObstacleShape {
    bool box = false;
    Vector3 position;  // cylinder: centre of its base; box: centre
    float radius = 0;
    float height = 0;
    Vector3 halfExtents;
    float yRadians = 0;
};

struct BuildCommand {
    uint32_t block = 0;
    NavMeshBuildSettings settings;
    Bounds bounds;
    std::shared_ptr<const Geometry> geometry;
    std::shared_ptr<bool> done;
};
struct ObstacleCommand {
    uint32_t id = 0;
    bool remove = false;  // otherwise add (replacing an obstacle of the same id)
    ObstacleShape shape;
};
struct LinkCommand {
    uint32_t id = 0;
    bool remove = false;
    NavMeshLinkData data;
};
struct DropBlockCommand {
    uint32_t block = 0;
};
using Command = std::variant<BuildCommand, ObstacleCommand, LinkCommand, DropBlockCommand>;

struct TileBlob {
    int tx = 0, ty = 0, layer = 0;
    unsigned char* data = nullptr;  // dtAlloc'd; null: the tile is gone
    int size = 0;
};
struct MeshResult {
    uint32_t block = 0;
    MeshPtr mesh;
    QueryPtr query;
    Bounds bounds;
    std::shared_ptr<bool> done;
};
struct PatchResult {
    uint32_t block = 0;
    std::vector<TileBlob> tiles;
};
using Result = std::variant<MeshResult, PatchResult>;

void FreeResult(Result& result);

// Main-thread side of a data block: the mesh that queries read.
struct Block {
    uint32_t id = 0;
    int32_t agentTypeID = 0;
    MeshPtr mesh;
    QueryPtr query;
    Bounds bounds;
    uint32_t instance = 0;  // 0 while not added to the world
    NavigationWorld* world = nullptr;
};

class Worker;

struct ObstacleRecord {
    NavMeshObstacle* obstacle = nullptr;
    Ref<NavMeshObstacle> ref;
    uint64_t version = 0;
    ObstacleShape shape;
};

struct State {
    State();
    ~State();

    // --- main thread only
    std::vector<Block*> blocks;
    uint32_t nextBlockId = 1;
    uint32_t nextInstanceId = 1;
    uint32_t nextObstacleId = 1;
    uint32_t nextLinkId = 1;
    std::vector<Command> outbox;
    std::vector<Result> taken;
    std::unordered_map<uint32_t, ObstacleRecord> obstacles;
    std::vector<uint32_t> links;  // live link ids
    // Pending builds per block, marked done when their mesh is swapped in.
    std::vector<std::pair<uint32_t, std::shared_ptr<bool>>> pendingBuilds;

    // Scratch for queries, kept so that queries allocate nothing.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavMeshPath::MaxCorners);
    std::vector<float> straight = std::vector<float>(NavMeshPath::MaxCorners * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(NavMeshPath::MaxCorners);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(NavMeshPath::MaxCorners);
    // The Detour filter of the last query and the costs it was filled with: most queries in a
    // frame use the same few filters, so the costs are copied in only when they differ.
    dtQueryFilter queryFilter;
    std::array<float, NavMeshQueryFilter::AreaCount> queryFilterCosts{};
    bool queryFilterFilled = false;

    // --- shared with the worker, under mutex
    std::mutex mutex;
    std::condition_variable wake;  // the worker waits for commands
    std::condition_variable idle;  // WaitUntilIdle waits for the worker
    std::vector<Command> inbox;
    std::vector<Result> results;
    bool working = false;
    bool stop = false;
    std::atomic<bool> hasResults{false};

    std::unique_ptr<Worker> worker;
    std::thread thread;

    Block* FindBlock(uint32_t id) const;
    // The mesh queries of an agent type read: the first added block of that type with a mesh.
    Block* QueryBlock(int32_t agentTypeID) const;
    void Send(Command command) { outbox.push_back(std::move(command)); }
    void EnsureThread();
    void HandOver(bool waitForLock);
    void Apply();
    void WaitUntilIdle();
};

// Builds on the worker thread: its own tile caches and a shadow of every mesh, from which it
// copies the tiles it rebuilt for the main thread.
class Worker {
public:
    Worker();
    ~Worker();
    void Run(State& state);
    // One batch of commands, in order; appends its results.
    void Process(std::vector<Command>& commands, std::vector<Result>& results);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::navigation_detail

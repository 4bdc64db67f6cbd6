// The worker thread's side of navigation: voxelising build geometry into tile-cache layers,
// carving obstacles, laying off-mesh links, and copying the tiles it rebuilt for the main thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "engine/navigation/internal/NavState.h"

namespace engine::navigation_detail {

namespace {

// Layers past this count are dropped in RasterizeTile, Flush copies this many slots for each
// column, and Build sizes both the cache and the meshes by it, so the three stay in step.
constexpr int MaxLayersPerTile = 4;
constexpr int MaxObstacles = 2048;
constexpr int QueryNodes = 4096;
// How far an off-mesh link's ends may be from the mesh and still be joined to it.
constexpr float LinkSnapRadius = 1.0f;
constexpr float LinkLaneSpacing = 1.0f;

// Tiles are kept as built: the memory is small next to the time compression would cost.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// The tile cache's scratch memory for one tile rebuild, handed out from one block that grows to
// the largest rebuild seen, so steady carving does not go to the system heap.
struct ScratchAllocator final : dtTileCacheAlloc {
    ScratchAllocator() : buffer(256 * 1024) {}
    ~ScratchAllocator() override { reset(); }
    // The tile cache calls this before it rebuilds a tile, and it ends the life of every pointer
    // handed out so far, as the block may move when it grows. With a 256 KB block, requests of 200
    // KB and 100 KB send the second to malloc and leave high at 300 KB, so the next reset grows
    // the block to 300 KB and the same rebuild then fits.
    void reset() override {
        for (void* p : overflow) std::free(p);
        if (!overflow.empty() && high > buffer.size()) buffer.resize(high);
        overflow.clear();
        top = 0;
        high = 0;
    }
    void* alloc(const size_t size) override {
        // Rounding up to 16 keeps each offset in the block a multiple of 16: a request for 20
        // bytes takes 32.
        const size_t rounded = (size + 15) & ~static_cast<size_t>(15);
        // Requests that overflow count too, because reset needs the size of the whole rebuild and
        // not just of the part that fitted.
        high += rounded;
        if (top + rounded <= buffer.size()) {
            void* p = buffer.data() + top;
            top += rounded;
            return p;
        }
        void* p = std::malloc(rounded);
        if (p != nullptr) overflow.push_back(p);
        return p;
    }
    // Single frees do nothing; reset takes all the memory back at once.
    void free(void*) override {}

    std::vector<unsigned char> buffer;
    std::vector<void*> overflow;
    size_t top = 0;
    size_t high = 0;
};

// One instance is shared by all blocks: each block's MeshProcess points at it and picks the links
// for its own agent type.
struct Links {
    std::map<uint32_t, NavMeshLinkData> byId;
};

// Turns the layer's voxel areas into polygon areas and flags, and adds the off-mesh links that
// start inside the tile.
struct MeshProcess final : dtTileCacheMeshProcess {
    // The cache calls this during each tile build, after the polygons are made and before the
    // tile's data is packed. It is the only way links reach a tile, so a changed link shows up
    // only once its tile is built again.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            // Areas arrive one higher than their real number because Recast keeps 0 for unwalkable
            // cells: 1 becomes area 0 and 4 becomes area 3.
            const int area = polyAreas[i] > 0 ? polyAreas[i] - 1 : 0;
            polyAreas[i] = static_cast<unsigned char>(area);
            polyFlags[i] = AreaFlag(area);
        }
        // These vectors are members and not locals because params keeps pointers into them, which
        // Detour reads after process has returned.
        verts.clear();
        rads.clear();
        areas.clear();
        dirs.clear();
        flags.clear();
        ids.clear();
        for (const auto& entry : links->byId) {
            // Named copies of the pair's parts: lambdas cannot capture structured bindings on
            // every compiler this builds with.
            const auto& id = entry.first;
            const auto& link = entry.second;
            // An agent type of -1 makes the link open to all agent types.
            if (link.agentTypeID != -1 && link.agentTypeID != agentTypeID) continue;
            ForEachLane(link, [&](const Vector3& s, const Vector3& e) {
                // The tile that holds a lane's start owns the connection. The upper edges are
                // excluded, so a start lying exactly on a border between two tiles is taken by one
                // of them and not by both.
                if (s.x < params->bmin[0] || s.x >= params->bmax[0] || s.z < params->bmin[2] || s.z >= params->bmax[2])
                    return;
                // The height test chooses among the layers stacked in a column, with 2 units of
                // slack for starts placed a little above or below the surface.
                if (s.y < params->bmin[1] - 2.0f || s.y > params->bmax[1] + 2.0f) return;
                verts.insert(verts.end(), {s.x, s.y, s.z, e.x, e.y, e.z});
                rads.push_back(LinkSnapRadius);
                areas.push_back(static_cast<unsigned char>(link.area));
                flags.push_back(AreaFlag(link.area));
                dirs.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
                // All lanes of a wide link carry the same id, so any of them leads back to the one
                // link.
                ids.push_back(id);
            });
        }
        // The arrays run in parallel: each connection has six floats in verts and one entry in
        // each of the others, which is why the count is taken from ids.
        params->offMeshConVerts = verts.data();
        params->offMeshConRad = rads.data();
        params->offMeshConAreas = areas.data();
        params->offMeshConFlags = flags.data();
        params->offMeshConDir = dirs.data();
        params->offMeshConUserID = ids.data();
        params->offMeshConCount = static_cast<int>(ids.size());
    }

    // Splits a wide link into parallel lanes spread evenly from edge to edge. A width of 2.5 gives
    // int(2.5) + 1 = 3 lanes at offsets -1.25, 0 and 1.25, while a width of 0 or 0.5 gives a
    // single lane down the middle. MarkLink walks the same lanes, so the columns it marks are
    // those where process will look for the starts.
    template <class F>
    static void ForEachLane(const NavMeshLinkData& link, F&& f) {
        const int lanes = link.width > 0 ? std::max(1, static_cast<int>(link.width / LinkLaneSpacing) + 1) : 1;
        Vector3 along = link.endPosition - link.startPosition;
        along.y = 0;
        // Turning the ground direction (x, z) into (z, -x) gives the sideways direction. Height
        // was zeroed first so that a sloping link still spreads level.
        const Vector3 across = Vector3(along.z, 0, -along.x).Normalized();
        for (int i = 0; i < lanes; ++i) {
            // The single lane is handled apart because lanes - 1 would divide by zero.
            const float offset = lanes == 1 ? 0.0f : (static_cast<float>(i) / (lanes - 1) - 0.5f) * link.width;
            f(link.startPosition + across * offset, link.endPosition + across * offset);
        }
    }

    // Borrowed from the worker, and read by process without a null check, so Build sets it before
    // the cache builds its first tile.
    const Links* links = nullptr;
    int32_t agentTypeID = 0;
    std::vector<float> verts, rads;
    std::vector<unsigned char> areas, dirs;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;
};

struct TileCacheDeleter {
    void operator()(dtTileCache* tc) const { dtFreeTileCache(tc); }
};

// One built area for one agent type. The cache keeps a raw pointer to process, so a block stays at
// one heap address, and process is declared before cache so that it outlives it.
struct WorkerBlock {
    uint32_t id = 0;
    NavMeshBuildSettings settings;
    Bounds bounds;
    float cs = 0.1f, ch = 0.05f;
    int tileSize = 64;
    float tileWorld = 6.4f;
    int tilesX = 0, tilesY = 0;
    MeshProcess process;
    // Null when the build failed; the obstacle, link and flush steps test this and leave such a
    // block alone.
    std::unique_ptr<dtTileCache, TileCacheDeleter> cache;
    // The mesh the cache builds into. It stays with the worker, and what leaves this thread is
    // copied from it.
    MeshPtr shadow;
    std::map<uint32_t, dtObstacleRef> obstacleRefs;
    std::set<std::pair<int, int>> dirty;     // columns to copy out
    std::set<std::pair<int, int>> relinked;  // columns whose links changed: rebuild, then copy
};

// Blob data is raw memory from dtAlloc with no owner of its own, so it has to go back through
// dtFree.
void FreeBlobs(std::vector<TileBlob>& tiles) {
    for (TileBlob& t : tiles)
        if (t.data != nullptr) dtFree(t.data);
    tiles.clear();
}

}  // namespace

// Patches need this because their blobs are raw pointers; a mesh result holds its mesh and query
// in owning pointers.
void FreeResult(Result& result) {
    if (auto* patch = std::get_if<PatchResult>(&result)) FreeBlobs(patch->tiles);
}

// Holds the full list of obstacles and links apart from the blocks, so a block built later can be
// given everything that was added before it existed.
struct Worker::Impl {
    rcContext ctx{false};
    PassThroughCompressor compressor;
    ScratchAllocator scratch;
    // Declared after the compressor and scratch memory so that the caches, which point at both,
    // are destroyed first.
    std::map<uint32_t, std::unique_ptr<WorkerBlock>> blocks;
    // Shapes as they were sent, before any agent radius is added, because each block grows them by
    // its own radius.
    std::map<uint32_t, ObstacleShape> obstacles;
    Links links;
    // Scratch of one tile's rasterisation.
    std::vector<std::vector<int>> buckets;
    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;

    void Build(BuildCommand& command, std::vector<Result>& results);
    bool RasterizeTile(WorkerBlock& b, const Geometry& g, const std::vector<int>& bucket, int tx, int ty);
    void AddObstacle(WorkerBlock& b, uint32_t id, const ObstacleShape& shape);
    void RemoveObstacle(WorkerBlock& b, uint32_t id);
    void Drain(WorkerBlock& b);
    void MarkColumns(WorkerBlock& b, const Vector3& min, const Vector3& max, std::set<std::pair<int, int>>& into);
    void MarkLink(WorkerBlock& b, const NavMeshLinkData& link);
    void Flush(WorkerBlock& b, std::vector<Result>& results);
    static ObstacleShape Grown(const ObstacleShape& shape, float radius);
    static void ShapeBounds(const ObstacleShape& s, Vector3& min, Vector3& max);
};

Worker::Worker() : _impl(std::make_unique<Impl>()) {}
Worker::~Worker() = default;

// Each turn publishes the last batch's results, waits for work and then processes it with the lock
// released, so other threads can queue commands in the meantime.
void Worker::Run(State& state) {
    std::vector<Command> batch;
    std::vector<Result> out;
    for (;;) {
        {
            std::unique_lock lock(state.mutex);
            // The flag is cleared under the same lock that publishes the results, so a thread that
            // waits on idle and sees the worker at rest also finds the results of its last batch.
            state.working = false;
            if (!out.empty()) {
                for (Result& r : out) state.results.push_back(std::move(r));
                out.clear();
                state.hasResults.store(true, std::memory_order_release);
            }
            state.idle.notify_all();
            // The condition is tested before sleeping, so commands queued while the last batch ran
            // are picked up at once.
            state.wake.wait(lock, [&] { return state.stop || !state.inbox.empty(); });
            // Stop wins over a filled inbox: commands still queued at that point are not run.
            if (state.stop) break;
            // The batch is empty here, so the swap empties the inbox in constant time and hands
            // its old storage back for reuse.
            batch.swap(state.inbox);
            state.working = true;
        }
        Process(batch, out);
        batch.clear();
    }
    for (Result& r : out) FreeResult(r);
}

// Applies the commands in order but flushes once at the end, so an obstacle moved ten times in a
// batch costs one patch per block. Build pushes its result straight away, which puts a new block's
// mesh ahead of any patch for it.
void Worker::Process(std::vector<Command>& commands, std::vector<Result>& results) {
    Impl& w = *_impl;
    for (Command& command : commands) {
        if (auto* build = std::get_if<BuildCommand>(&command)) {
            w.Build(*build, results);
        } else if (auto* obstacle = std::get_if<ObstacleCommand>(&command)) {
            for (auto& [id, b] : w.blocks) {
                // A command for a known id is a move, so the old obstacle is always taken out
                // first; for a new id the removal finds nothing and returns.
                w.RemoveObstacle(*b, obstacle->id);
                if (!obstacle->remove) w.AddObstacle(*b, obstacle->id, obstacle->shape);
            }
            // The stored shape changes only after the loop, because RemoveObstacle reads the old
            // one to find the columns it covered.
            if (obstacle->remove)
                w.obstacles.erase(obstacle->id);
            else
                w.obstacles[obstacle->id] = obstacle->shape;
        } else if (auto* link = std::get_if<LinkCommand>(&command)) {
            auto old = w.links.byId.find(link->id);
            if (old != w.links.byId.end()) {
                // Both the old and the new position are marked: a link moved from one column to
                // another must vanish from the first and appear in the second.
                for (auto& [id, b] : w.blocks) w.MarkLink(*b, old->second);
                w.links.byId.erase(old);
            }
            if (!link->remove) {
                w.links.byId[link->id] = link->data;
                for (auto& [id, b] : w.blocks) w.MarkLink(*b, link->data);
            }
        } else if (auto* drop = std::get_if<DropBlockCommand>(&command)) {
            w.blocks.erase(drop->block);
        }
    }
    for (auto& [id, b] : w.blocks) w.Flush(*b, results);
}

// Builds a block from nothing, replacing any block with the same id. It sets up the cache and the
// shadow mesh, sorts triangles into tiles, voxelises each tile, carves the known obstacles and
// then copies the finished tiles. The failure paths still push a result, with a null mesh, so that
// command.done is passed on.
void Worker::Impl::Build(BuildCommand& command, std::vector<Result>& results) {
    auto& slot = blocks[command.block];
    slot = std::make_unique<WorkerBlock>();
    WorkerBlock& b = *slot;
    b.id = command.block;
    b.settings = command.settings;
    b.bounds = command.bounds;
    b.process.links = &links;
    b.process.agentTypeID = command.settings.agentTypeID;

    const NavMeshBuildSettings& s = command.settings;
    b.cs = std::max(0.02f, s.EffectiveVoxelSize());
    b.ch = std::max(0.01f, b.cs * 0.5f);
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / b.cs));
    const int border = walkableRadius + 3;
    // The upper limit keeps a tile with both borders within 255 cells, so its sizes fit the single
    // bytes of the layer header. With a radius of 0.5 and cells of 0.125, walkableRadius is 4,
    // border is 7 and the limit is 241.
    b.tileSize = std::clamp(s.EffectiveTileSize(), 16, 255 - 2 * border);
    b.tileWorld = b.tileSize * b.cs;

    const Vector3 bmin = b.bounds.Min();
    const Vector3 bmax = b.bounds.Max();
    int gw = 0, gh = 0;
    const float fmin[3] = {bmin.x, bmin.y, bmin.z};
    const float fmax[3] = {bmax.x, bmax.y, bmax.z};
    rcCalcGridSize(fmin, fmax, b.cs, &gw, &gh);
    // Rounds up so that the last tile covers the remainder: 200 cells in tiles of 64 give (200 +
    // 63) / 64 = 4 tiles. RasterizeTile blanks the part that sticks out past the bounds.
    b.tilesX = std::max(1, (gw + b.tileSize - 1) / b.tileSize);
    b.tilesY = std::max(1, (gh + b.tileSize - 1) / b.tileSize);

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, fmin);
    tcp.cs = b.cs;
    tcp.ch = b.ch;
    tcp.width = b.tileSize;
    tcp.height = b.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = b.tilesX * b.tilesY * MaxLayersPerTile;
    tcp.maxObstacles = MaxObstacles;
    b.cache.reset(dtAllocTileCache());
    if (b.cache == nullptr || dtStatusFailed(b.cache->init(&tcp, &scratch, &compressor, &b.process))) {
        b.cache.reset();
        results.push_back(MeshResult{b.id, nullptr, nullptr, b.bounds, command.done});
        return;
    }

    dtNavMeshParams np{};
    dtVcopy(np.orig, fmin);
    np.tileWidth = b.tileWorld;
    np.tileHeight = b.tileWorld;
    // Detour packs tile, polygon and salt into one 32-bit reference and wants at least 10 bits of
    // salt, which leaves 22 to share. A grid of 10 by 10 tiles needs 400 slots, rounded up to 512,
    // so 9 bits go to tiles and 13 to polygons, or 8192 in each tile. The cap of 14 leaves at
    // least 256 polygons.
    const int tileBits =
        std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(b.tilesX * b.tilesY * MaxLayersPerTile)))),
                 14);
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << (22 - tileBits);
    b.shadow.reset(dtAllocNavMesh());
    if (b.shadow == nullptr || dtStatusFailed(b.shadow->init(&np))) {
        b.cache.reset();
        b.shadow.reset();
        results.push_back(MeshResult{b.id, nullptr, nullptr, b.bounds, command.done});
        return;
    }

    // Triangles by the tiles (with their borders) they overlap.
    const Geometry& g = *command.geometry;
    buckets.assign(static_cast<std::size_t>(b.tilesX * b.tilesY), {});
    const float borderWorld = border * b.cs;
    const std::size_t triCount = g.tris.size() / 3;
    for (std::size_t t = 0; t < triCount; ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<std::size_t>(g.tris[t * 3 + k]) * 3];
            lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
        }
        // The border is added because a tile must also see geometry just outside it, or erosion at
        // its edge would go wrong. With tiles of 6.4 and a border of 0.8, a triangle from 6.0 to
        // 6.2 past the minimum gives floor(0.81) = 0 and floor(1.09) = 1, so it lands in both
        // tiles.
        const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - borderWorld - bmin.x) / b.tileWorld)));
        const int x1 =
            std::min(b.tilesX - 1, static_cast<int>(std::floor((hi[0] + borderWorld - bmin.x) / b.tileWorld)));
        const int y0 = std::max(0, static_cast<int>(std::floor((lo[1] - borderWorld - bmin.z) / b.tileWorld)));
        const int y1 =
            std::min(b.tilesY - 1, static_cast<int>(std::floor((hi[1] + borderWorld - bmin.z) / b.tileWorld)));
        // A triangle wholly outside the grid leaves the first index above the last, so nothing is
        // stored.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                buckets[static_cast<std::size_t>(y * b.tilesX + x)].push_back(static_cast<int>(t));
    }
    for (int ty = 0; ty < b.tilesY; ++ty)
        for (int tx = 0; tx < b.tilesX; ++tx) {
            const auto& bucket = buckets[static_cast<std::size_t>(ty * b.tilesX + tx)];
            if (bucket.empty()) continue;
            if (RasterizeTile(b, g, bucket, tx, ty)) b.cache->buildNavMeshTilesAt(tx, ty, b.shadow.get());
        }
    // Obstacles come after the tiles because the cache carves only tiles it already holds.
    // Draining here puts the holes into the shadow mesh before it is copied, and the marks are
    // then cleared because the copy below takes every tile anyway.
    for (const auto& [id, shape] : obstacles) AddObstacle(b, id, shape);
    Drain(b);
    b.dirty.clear();
    b.relinked.clear();

    // The main thread's own copy of every tile.
    MeshPtr mesh(dtAllocNavMesh());
    QueryPtr query(dtAllocNavMeshQuery());
    if (mesh == nullptr || query == nullptr || dtStatusFailed(mesh->init(&np))) {
        results.push_back(MeshResult{b.id, nullptr, nullptr, b.bounds, command.done});
        return;
    }
    const dtNavMesh& shadow = *b.shadow;
    for (int i = 0; i < shadow.getMaxTiles(); ++i) {
        const dtMeshTile* tile = shadow.getTile(i);
        if (tile == nullptr || tile->header == nullptr || tile->dataSize <= 0) continue;
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<std::size_t>(tile->dataSize), DT_ALLOC_PERM));
        std::memcpy(data, tile->data, static_cast<std::size_t>(tile->dataSize));
        // On success the mesh takes over the copy and frees it later; on failure it is still ours
        // to free. A plain byte copy is enough because addTile sets up its pointers and links
        // afresh.
        if (dtStatusFailed(mesh->addTile(data, tile->dataSize, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
    }
    query->init(mesh.get(), QueryNodes);
    results.push_back(MeshResult{b.id, std::move(mesh), std::move(query), b.bounds, command.done});
}

// Takes one tile from triangles to cache layers and returns true if at least one layer was stored.
// Each stage runs only if the ones before it succeeded, and all paths meet at the frees at the
// end.
bool Worker::Impl::RasterizeTile(WorkerBlock& b, const Geometry& g, const std::vector<int>& bucket, int tx, int ty) {
    const NavMeshBuildSettings& s = b.settings;
    rcConfig cfg{};
    cfg.cs = b.cs;
    cfg.ch = b.ch;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Each value is rounded to the cautious side: height and radius up, climb down. With cells
    // 0.05 high, an agent height of 1.83 becomes 37 cells and a climb of 0.42 becomes 8.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / b.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / b.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / b.cs));
    cfg.tileSize = b.tileSize;
    // Must equal the border Build used to sort the triangles, or geometry at the rim would be
    // missing from the tile.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    const Vector3 bmin = b.bounds.Min();
    const Vector3 bmax = b.bounds.Max();
    cfg.bmin[0] = bmin.x + tx * b.tileWorld - cfg.borderSize * b.cs;
    cfg.bmin[1] = bmin.y;
    cfg.bmin[2] = bmin.z + ty * b.tileWorld - cfg.borderSize * b.cs;
    cfg.bmax[0] = bmin.x + (tx + 1) * b.tileWorld + cfg.borderSize * b.cs;
    cfg.bmax[1] = bmax.y;
    cfg.bmax[2] = bmin.z + (ty + 1) * b.tileWorld + cfg.borderSize * b.cs;

    tileTris.clear();
    tileAreas.clear();
    for (int t : bucket) {
        // Only the index triples are copied; they still point into the full vertex array, which is
        // passed whole to Recast.
        tileTris.insert(tileTris.end(), &g.tris[static_cast<std::size_t>(t) * 3],
                        &g.tris[static_cast<std::size_t>(t) * 3] + 3);
        tileAreas.push_back(g.areas[static_cast<std::size_t>(t)]);
    }

    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    bool ok = solid != nullptr && chf != nullptr && lset != nullptr &&
              rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    ok = ok && rcRasterizeTriangles(&ctx, g.verts.data(), static_cast<int>(g.verts.size() / 3), tileTris.data(),
                                    tileAreas.data(), static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb);
    if (ok) {
        // The order matters: this filter can make spans walkable again, so run after the ledge
        // filter it would undo that filter's work.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    }
    if (ok) {
        // Recast voxelises surfaces, not volumes: the ground inside a wall would stay walkable.
        for (const Geometry::Solid& so : g.solids) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (std::size_t i = 0; i < so.outline.size(); i += 3) {
                lo[0] = std::min(lo[0], so.outline[i]), hi[0] = std::max(hi[0], so.outline[i]);
                lo[1] = std::min(lo[1], so.outline[i + 2]), hi[1] = std::max(hi[1], so.outline[i + 2]);
            }
            if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2]) continue;
            // The range is shifted down by one cell so that ground level with the solid's base is
            // blocked while its top surface stays walkable.
            rcMarkConvexPolyArea(&ctx, so.outline.data(), static_cast<int>(so.outline.size() / 3), so.ymin - cfg.ch,
                                 so.ymax - cfg.ch, RC_NULL_AREA, *chf);
        }
        // Tiles cover whole multiples of their size: what lies past the build's bounds is left out.
        const float lo = bmin.y - 100.0f, hi = bmax.y + 100.0f;
        // The strips lie past the low x, high x, low z and high z sides of the bounds. For a tile
        // well inside, a strip comes out inverted and is skipped.
        const float outside[4][6] = {
            {cfg.bmin[0], lo, cfg.bmin[2], bmin.x, hi, cfg.bmax[2]},
            {bmax.x, lo, cfg.bmin[2], cfg.bmax[0], hi, cfg.bmax[2]},
            {cfg.bmin[0], lo, cfg.bmin[2], cfg.bmax[0], hi, bmin.z},
            {cfg.bmin[0], lo, bmax.z, cfg.bmax[0], hi, cfg.bmax[2]},
        };
        for (const auto& box : outside)
            if (box[3] > box[0] && box[5] > box[2]) rcMarkBoxArea(&ctx, &box[0], &box[3], RC_NULL_AREA, *chf);
        // Erosion follows the masking, so the agent's radius is also kept clear of the solids and
        // of the edge of the bounds.
        ok = rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
             rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
    }
    bool added = false;
    if (ok) {
        for (int i = 0; i < std::min(lset->nlayers, MaxLayersPerTile); ++i) {
            const rcHeightfieldLayer* layer = &lset->layers[i];
            dtTileCacheLayerHeader header{};
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            header.ty = ty;
            header.tlayer = i;
            dtVcopy(header.bmin, layer->bmin);
            dtVcopy(header.bmax, layer->bmax);
            header.width = static_cast<unsigned char>(layer->width);
            header.height = static_cast<unsigned char>(layer->height);
            header.minx = static_cast<unsigned char>(layer->minx);
            header.maxx = static_cast<unsigned char>(layer->maxx);
            header.miny = static_cast<unsigned char>(layer->miny);
            header.maxy = static_cast<unsigned char>(layer->maxy);
            header.hmin = static_cast<unsigned short>(layer->hmin);
            header.hmax = static_cast<unsigned short>(layer->hmax);
            unsigned char* data = nullptr;
            int size = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer->heights, layer->areas, layer->cons,
                                                     &data, &size)))
                continue;
            // With this flag the cache owns the layer's memory once addTile succeeds; a refused
            // layer is freed here.
            if (dtStatusFailed(b.cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                dtFree(data);
            else
                added = true;
        }
    }
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightfieldLayerSet(lset);
    return added;
}

ObstacleShape Worker::Impl::Grown(const ObstacleShape& shape, float radius) {
    // Carving keeps each agent type's own radius away from the obstacle, as walls do.
    ObstacleShape s = shape;
    // Only the ground plane grows. The radius is added along the box's own axes, before rotation.
    if (s.box)
        s.halfExtents += Vector3(radius, 0, radius);
    else
        s.radius += radius;
    return s;
}

// A box is centred on its position, while the round shape stands on it and reaches up by its
// height. For a turned box the extents are mixed: half extents of 2 and 1 at 90 degrees become 1
// along x and 2 along z.
void Worker::Impl::ShapeBounds(const ObstacleShape& s, Vector3& min, Vector3& max) {
    if (s.box) {
        const float c = std::fabs(std::cos(s.yRadians)), n = std::fabs(std::sin(s.yRadians));
        const Vector3 e(s.halfExtents.x * c + s.halfExtents.z * n, s.halfExtents.y,
                        s.halfExtents.x * n + s.halfExtents.z * c);
        min = s.position - e;
        max = s.position + e;
    } else {
        min = s.position - Vector3(s.radius, 0, s.radius);
        max = s.position + Vector3(s.radius, s.height, s.radius);
    }
}

// Adds each column the box touches, clamped to the grid; a box wholly outside adds none. With
// tiles of 6.4, a span from 6.0 to 7.0 marks columns 0 and 1.
void Worker::Impl::MarkColumns(WorkerBlock& b, const Vector3& min, const Vector3& max,
                               std::set<std::pair<int, int>>& into) {
    const Vector3 o = b.bounds.Min();
    const int x0 = std::max(0, static_cast<int>(std::floor((min.x - o.x) / b.tileWorld)));
    const int x1 = std::min(b.tilesX - 1, static_cast<int>(std::floor((max.x - o.x) / b.tileWorld)));
    const int y0 = std::max(0, static_cast<int>(std::floor((min.z - o.z) / b.tileWorld)));
    const int y1 = std::min(b.tilesY - 1, static_cast<int>(std::floor((max.z - o.z) / b.tileWorld)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) into.insert({x, y});
}

// This only queues the obstacle with the cache; the carving happens in the next Drain. The
// reference is stored on success alone, so a refused obstacle leaves nothing to remove later.
void Worker::Impl::AddObstacle(WorkerBlock& b, uint32_t id, const ObstacleShape& shape) {
    if (b.cache == nullptr) return;
    const ObstacleShape s = Grown(shape, b.settings.agentRadius);
    for (int attempt = 0; attempt < 2; ++attempt) {
        dtObstacleRef ref = 0;
        const float pos[3] = {s.position.x, s.position.y, s.position.z};
        const float half[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
        const dtStatus status = s.box ? b.cache->addBoxObstacle(pos, half, s.yRadians, &ref)
                                      : b.cache->addObstacle(pos, s.radius, s.height, &ref);
        if (dtStatusSucceed(status)) {
            b.obstacleRefs[id] = ref;
            Vector3 min, max;
            ShapeBounds(s, min, max);
            MarkColumns(b, min, max, b.dirty);
            return;
        }
        // The cache takes a limited number of requests between updates.
        if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) return;
        // Processing the queued requests makes room, and the second attempt then goes through the
        // same call.
        Drain(b);
    }
}

void Worker::Impl::RemoveObstacle(WorkerBlock& b, uint32_t id) {
    auto it = b.obstacleRefs.find(id);
    if (it == b.obstacleRefs.end() || b.cache == nullptr) return;
    auto shape = obstacles.find(id);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const dtStatus status = b.cache->removeObstacle(it->second);
        if (dtStatusSucceed(status)) break;
        if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) break;
        Drain(b);
    }
    if (shape != obstacles.end()) {
        Vector3 min, max;
        // The old shape is grown just as it was when added, so the marks cover all the columns it
        // had carved.
        ShapeBounds(Grown(shape->second, b.settings.agentRadius), min, max);
        MarkColumns(b, min, max, b.dirty);
    }
    b.obstacleRefs.erase(it);
}

void Worker::Impl::MarkLink(WorkerBlock& b, const NavMeshLinkData& link) {
    if (b.cache == nullptr || (link.agentTypeID != -1 && link.agentTypeID != b.settings.agentTypeID)) return;
    // Only the start counts, because process gives a connection to the tile holding its start. The
    // columns go into relinked because the cache knows nothing of links and would not rebuild them
    // by itself.
    MeshProcess::ForEachLane(link, [&](const Vector3& s, const Vector3&) { MarkColumns(b, s, s, b.relinked); });
}

// One update call rebuilds at most one tile, so it is repeated until the cache reports that
// nothing is pending. The guard bounds the loop, and a failed update ends it.
void Worker::Impl::Drain(WorkerBlock& b) {
    bool upToDate = false;
    for (int guard = 0; guard < 100000 && !upToDate; ++guard)
        if (dtStatusFailed(b.cache->update(0, b.shadow.get(), &upToDate))) break;
}

// Sends the block's changed columns as one patch, or nothing if none changed. Draining comes first
// so that the tiles copied below already show the queued obstacles.
void Worker::Impl::Flush(WorkerBlock& b, std::vector<Result>& results) {
    if (b.cache == nullptr || (b.dirty.empty() && b.relinked.empty())) return;
    Drain(b);
    for (const auto& [x, y] : b.relinked) {
        b.cache->buildNavMeshTilesAt(x, y, b.shadow.get());
        // Joining the two sets means a column changed by both an obstacle and a link is copied
        // once.
        b.dirty.insert({x, y});
    }
    PatchResult patch;
    patch.block = b.id;
    const dtNavMesh& shadow = *b.shadow;
    for (const auto& [x, y] : b.dirty) {
        for (int layer = 0; layer < MaxLayersPerTile; ++layer) {
            // Each slot goes into the patch even when it holds no tile, with null data and size 0,
            // which is how a layer carved away completely is reported. Three columns therefore
            // give twelve blobs.
            TileBlob blob{x, y, layer, nullptr, 0};
            const dtMeshTile* tile = shadow.getTileAt(x, y, layer);
            if (tile != nullptr && tile->header != nullptr && tile->dataSize > 0) {
                // The bytes are copied because later batches go on changing the shadow mesh;
                // whoever ends up with the patch owns them.
                blob.data =
                    static_cast<unsigned char*>(dtAlloc(static_cast<std::size_t>(tile->dataSize), DT_ALLOC_PERM));
                std::memcpy(blob.data, tile->data, static_cast<std::size_t>(tile->dataSize));
                blob.size = tile->dataSize;
            }
            patch.tiles.push_back(blob);
        }
    }
    b.dirty.clear();
    b.relinked.clear();
    results.push_back(std::move(patch));
}

}  // namespace engine::navigation_detail

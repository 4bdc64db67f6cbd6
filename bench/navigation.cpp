// What the navigation layer costs over Recast/Detour used by hand, and whether carving stalls
// frames.
//
// The level: a 40 x 40 terrain of 71 x 71 quads (10,082 triangles) with ridges too steep to walk,
// so paths wind between them. "Ours" builds it through NavMeshBuilder::UpdateNavMeshData for the
// small agent (the worker thread's tile-cache pipeline, then the main thread's copy of the mesh);
// "raw" runs the same Recast steps with the same configuration on the same triangles into a tile
// cache and a mesh, by hand. Path queries: NavMesh::CalculatePath against findNearestPoly x 2 +
// findPath + findStraightPath on the raw mesh (the same tiles); nearest points: SamplePosition
// against findNearestPoly, measured in alternating rounds. Goals: build <= 1.05 x, queries <= 1.1 x.
//
// Frames: 50 agents, set off together, walking to random points on a walled floor while 20 crates
// a second appear and disappear (each carving every agent size's mesh in the background). The
// worst frame over the median frame in the main thread's CPU time, goal <= 1.2, and the frames that
// waited, goal 0. Then the same agents without crates, counting heap allocations per frame once
// they walk (goal 0).

#include "library/navigation/Navigation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>
#include <sys/resource.h>

#include "bench/BenchSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/TestWorld.h"
#include "library/navigation/NavigationAgent.h"

namespace {

using namespace engine;

constexpr int Quads = 71;
constexpr float Side = 40.0f;
constexpr float RidgeHeight = 1.2f;
constexpr int PairCount = 256;

// --- the terrain, as our source and as raw triangles

struct Terrain {
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
};

bool Ridge(int i, int j) {
    // Short walls on a staggered grid, each a line of raised vertices.
    const int bi = i % 14, bj = j % 14;
    const bool row = (j / 14) % 2 == 0;
    return (bi == 7 && bj >= 2 && bj <= 11 && row) || (bj == 7 && bi >= 3 && bi <= 10 && !row);
}

const Terrain& TheTerrain() {
    static const Terrain t = [] {
        Terrain r;
        const float step = Side / Quads;
        for (int j = 0; j <= Quads; ++j)
            for (int i = 0; i <= Quads; ++i)
                r.vertices.emplace_back(-Side / 2 + i * step, Ridge(i, j) ? RidgeHeight : 0.0f, -Side / 2 + j * step);
        auto at = [](int i, int j) { return j * (Quads + 1) + i; };
        for (int j = 0; j < Quads; ++j)
            for (int i = 0; i < Quads; ++i)
                // Both triangles face up by e0 x e1 (clockwise seen from above).
                r.triangles.insert(r.triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1),
                                                       at(i + 1, j + 1)});
        return r;
    }();
    return t;
}

Bounds LevelBounds() { return Bounds(Vector3(0, 0.75f, 0), Vector3(Side, 2.5f, Side)); }

// --- the raw pipeline, step for step what the worker does for a build without obstacles

struct PassThrough final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* b, const int n, unsigned char* out, const int max, int* size) override {
        if (n > max) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(out, b, static_cast<std::size_t>(n));
        *size = n;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* b, const int n, unsigned char* out, const int max, int* size) override {
        if (n > max) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(out, b, static_cast<std::size_t>(n));
        *size = n;
        return DT_SUCCESS;
    }
};

struct Flags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* areas, unsigned short* flags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            const int area = areas[i] > 0 ? areas[i] - 1 : 0;
            areas[i] = static_cast<unsigned char>(area);
            flags[i] = static_cast<unsigned short>(1u << area);
        }
    }
};

struct RawMesh {
    dtTileCache* cache = nullptr;
    dtNavMesh* mesh = nullptr;
    ~RawMesh() {
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
    }
};

struct RawBuilder {
    PassThrough compressor;
    Flags process;
    dtTileCacheAlloc alloc;
    rcContext ctx{false};
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;

    RawBuilder() {
        const Terrain& t = TheTerrain();
        for (const Vector3& v : t.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
        tris.assign(t.triangles.begin(), t.triangles.end());
        const NavMeshBuildSettings s = NavMesh::GetSettingsByID(0);
        const float cosSlope = std::cos(s.agentSlope * 3.14159265f / 180.0f);
        for (std::size_t k = 0; k < tris.size(); k += 3) {
            const Vector3 a = t.vertices[static_cast<std::size_t>(tris[k])],
                          b = t.vertices[static_cast<std::size_t>(tris[k + 1])],
                          c = t.vertices[static_cast<std::size_t>(tris[k + 2])];
            const Vector3 n = Vector3::Cross(b - a, c - a);
            areas.push_back(n.y / n.Magnitude() >= cosSlope ? 1 : 0);
        }
    }

    std::unique_ptr<RawMesh> Build() {
        const NavMeshBuildSettings s = NavMesh::GetSettingsByID(0);
        const float cs = s.EffectiveVoxelSize(), ch = cs * 0.5f;
        const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
        const int border = walkableRadius + 3;
        const int tileSize = std::clamp(s.EffectiveTileSize(), 16, 255 - 2 * border);
        const float tileWorld = tileSize * cs;
        const Bounds bounds = LevelBounds();
        const Vector3 bmin = bounds.Min(), bmax = bounds.Max();
        const float fmin[3] = {bmin.x, bmin.y, bmin.z}, fmax[3] = {bmax.x, bmax.y, bmax.z};
        int gw = 0, gh = 0;
        rcCalcGridSize(fmin, fmax, cs, &gw, &gh);
        const int tilesX = (gw + tileSize - 1) / tileSize, tilesY = (gh + tileSize - 1) / tileSize;

        auto raw = std::make_unique<RawMesh>();
        dtTileCacheParams tcp{};
        dtVcopy(tcp.orig, fmin);
        tcp.cs = cs;
        tcp.ch = ch;
        tcp.width = tileSize;
        tcp.height = tileSize;
        tcp.walkableHeight = s.agentHeight;
        tcp.walkableRadius = s.agentRadius;
        tcp.walkableClimb = s.agentClimb;
        tcp.maxSimplificationError = 1.3f;
        tcp.maxTiles = tilesX * tilesY * 4;
        tcp.maxObstacles = 2048;
        raw->cache = dtAllocTileCache();
        raw->cache->init(&tcp, &alloc, &compressor, &process);
        dtNavMeshParams np{};
        dtVcopy(np.orig, fmin);
        np.tileWidth = tileWorld;
        np.tileHeight = tileWorld;
        const int tileBits =
            std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tilesX * tilesY * 4)))), 14);
        np.maxTiles = 1 << tileBits;
        np.maxPolys = 1 << (22 - tileBits);
        raw->mesh = dtAllocNavMesh();
        raw->mesh->init(&np);

        const float borderWorld = border * cs;
        std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tilesX * tilesY));
        for (std::size_t t = 0; t < areas.size(); ++t) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &verts[static_cast<std::size_t>(tris[t * 3 + static_cast<std::size_t>(k)]) * 3];
                lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
            }
            const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - borderWorld - bmin.x) / tileWorld)));
            const int x1 =
                std::min(tilesX - 1, static_cast<int>(std::floor((hi[0] + borderWorld - bmin.x) / tileWorld)));
            const int y0 = std::max(0, static_cast<int>(std::floor((lo[1] - borderWorld - bmin.z) / tileWorld)));
            const int y1 =
                std::min(tilesY - 1, static_cast<int>(std::floor((hi[1] + borderWorld - bmin.z) / tileWorld)));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    buckets[static_cast<std::size_t>(y * tilesX + x)].push_back(static_cast<int>(t));
        }
        std::vector<int> tileTris;
        std::vector<unsigned char> tileAreas;
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx = 0; tx < tilesX; ++tx) {
                const auto& bucket = buckets[static_cast<std::size_t>(ty * tilesX + tx)];
                if (bucket.empty()) continue;
                rcConfig cfg{};
                cfg.cs = cs;
                cfg.ch = ch;
                cfg.walkableSlopeAngle = s.agentSlope;
                cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
                cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
                cfg.walkableRadius = walkableRadius;
                cfg.tileSize = tileSize;
                cfg.borderSize = border;
                cfg.width = cfg.height = tileSize + border * 2;
                cfg.bmin[0] = bmin.x + tx * tileWorld - border * cs;
                cfg.bmin[1] = bmin.y;
                cfg.bmin[2] = bmin.z + ty * tileWorld - border * cs;
                cfg.bmax[0] = bmin.x + (tx + 1) * tileWorld + border * cs;
                cfg.bmax[1] = bmax.y;
                cfg.bmax[2] = bmin.z + (ty + 1) * tileWorld + border * cs;
                tileTris.clear();
                tileAreas.clear();
                for (int t : bucket) {
                    tileTris.insert(tileTris.end(), &tris[static_cast<std::size_t>(t) * 3],
                                    &tris[static_cast<std::size_t>(t) * 3] + 3);
                    tileAreas.push_back(areas[static_cast<std::size_t>(t)]);
                }
                rcHeightfield* solid = rcAllocHeightfield();
                rcCompactHeightfield* chf = rcAllocCompactHeightfield();
                rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
                rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
                rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tileTris.data(),
                                     tileAreas.data(), static_cast<int>(tileAreas.size()), *solid, cfg.walkableClimb);
                rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
                rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
                rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
                rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
                rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
                rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
                for (int i = 0; i < std::min(lset->nlayers, 4); ++i) {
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
                    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer->heights, layer->areas,
                                                             layer->cons, &data, &size)))
                        continue;
                    if (dtStatusFailed(raw->cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                        dtFree(data);
                }
                rcFreeHeightField(solid);
                rcFreeCompactHeightfield(chf);
                rcFreeHeightfieldLayerSet(lset);
                raw->cache->buildNavMeshTilesAt(tx, ty, raw->mesh);
            }
        return raw;
    }
};

// --- our side

struct Ours {
    engine::testing::TestWorld world;
    std::unique_ptr<NavMeshData> data = std::make_unique<NavMeshData>(0);
    NavMeshDataInstance instance = NavMesh::AddNavMeshData(*data);
    std::vector<NavMeshBuildSource> sources;

    Ours() {
        auto mesh = std::make_shared<NavMeshSourceMesh>();
        mesh->vertices = TheTerrain().vertices;
        mesh->triangles = TheTerrain().triangles;
        NavMeshBuildSource s;
        s.shape = NavMeshBuildSourceShape::Mesh;
        s.sourceObject = std::move(mesh);
        sources.push_back(std::move(s));
    }
    void Build() {
        NavMeshBuilder::UpdateNavMeshData(*data, NavMesh::GetSettingsByID(0), sources, LevelBounds());
        NavigationWorld::Current().WaitUntilIdle();
        NavigationWorld::Current().Swap();
    }
};

// One world runs at a time: the query benchmarks share this one, the frame benchmarks drop it.
std::unique_ptr<Ours> gOurs;
Ours& TheOurs() {
    if (gOurs == nullptr) gOurs = std::make_unique<Ours>();
    return *gOurs;
}

std::vector<std::pair<Vector3, Vector3>> Pairs() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-Side / 2 + 1, Side / 2 - 1);
    std::vector<std::pair<Vector3, Vector3>> pairs;
    for (int i = 0; i < PairCount; ++i) pairs.emplace_back(Vector3(d(rng), 0, d(rng)), Vector3(d(rng), 0, d(rng)));
    return pairs;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Builds take 35-60 ms and the shared machine's load moves them by a fifth between two benchmarks
// run one after the other, so they are measured in pairs: rounds of one build of ours and one raw,
// in the process's CPU time (ours works on the worker thread while the main thread waits, so the
// wall clock would count whatever else ran meanwhile). The raw figure is the median of its
// rounds; ours is that times the median of the rounds' ratios.
struct BuildTimes {
    double ours = 0, raw = 0;  // seconds per build
};

const BuildTimes& TheBuildTimes() {
    static const BuildTimes times = [] {
        constexpr int Rounds = 31;
        Ours& o = TheOurs();
        RawBuilder b;
        o.Build();  // the worker thread and its tile caches exist from here on
        std::vector<double> raws, ratios;
        for (int round = 0; round < Rounds; ++round) {
            const double t0 = ProcessSeconds();
            o.Build();
            const double t1 = ProcessSeconds();
            benchmark::DoNotOptimize(b.Build());
            const double t2 = ProcessSeconds();
            raws.push_back(t2 - t1);
            ratios.push_back((t1 - t0) / (t2 - t1));
        }
        const auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        BuildTimes t;
        t.raw = median(raws);
        t.ours = t.raw * median(ratios);
        return t;
    }();
    return times;
}

void BM_Build_Ours(benchmark::State& state) {
    const double perBuild = TheBuildTimes().ours;
    for (auto _ : state) state.SetIterationTime(perBuild);
}
BENCHMARK(BM_Build_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Build_Raw(benchmark::State& state) {
    const double perBuild = TheBuildTimes().raw;
    for (auto _ : state) state.SetIterationTime(perBuild);
}
BENCHMARK(BM_Build_Raw)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

NavMeshQueryFilter SmallFilter() {
    NavMeshQueryFilter f;
    f.SetAgentTypeID(0);
    f.SetAreaMask(NavMesh::AllAreas);
    return f;
}

void BM_Path_Ours(benchmark::State& state) {
    Ours& o = TheOurs();
    o.Build();
    const auto pairs = Pairs();
    const NavMeshQueryFilter filter = SmallFilter();
    NavMeshPath path;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        found += NavMesh::CalculatePath(p.first, p.second, filter, path) ? 1 : 0;
        benchmark::DoNotOptimize(path);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Path_Ours)->Unit(benchmark::kMicrosecond);

struct RawQuery {
    RawBuilder builder;
    std::unique_ptr<RawMesh> raw = builder.Build();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavMeshPath::MaxCorners);
    std::vector<float> straight = std::vector<float>(NavMeshPath::MaxCorners * 3);
    std::vector<unsigned char> flags = std::vector<unsigned char>(NavMeshPath::MaxCorners);
    std::vector<dtPolyRef> refs = std::vector<dtPolyRef>(NavMeshPath::MaxCorners);
    RawQuery() {
        query->init(raw->mesh, 4096);
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
    }
    ~RawQuery() { dtFreeNavMeshQuery(query); }
};

void BM_Path_Raw(benchmark::State& state) {
    RawQuery q;
    const auto pairs = Pairs();
    const float ext[3] = {1, 2, 1};
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        const float s[3] = {p.first.x, p.first.y, p.first.z}, e[3] = {p.second.x, p.second.y, p.second.z};
        dtPolyRef a = 0, b = 0;
        float sp[3], ep[3];
        q.query->findNearestPoly(s, ext, &q.filter, &a, sp);
        q.query->findNearestPoly(e, ext, &q.filter, &b, ep);
        if (a == 0 || b == 0) continue;
        int count = 0;
        q.query->findPath(a, b, sp, ep, &q.filter, q.polys.data(), &count, static_cast<int>(q.polys.size()));
        if (count == 0) continue;
        if (q.polys[static_cast<std::size_t>(count - 1)] != b) {
            float closest[3];
            if (dtStatusSucceed(
                    q.query->closestPointOnPoly(q.polys[static_cast<std::size_t>(count - 1)], ep, closest, nullptr)))
                dtVcopy(ep, closest);
        }
        int corners = 0;
        q.query->findStraightPath(sp, ep, q.polys.data(), count, q.straight.data(), q.flags.data(), q.refs.data(),
                                  &corners, NavMeshPath::MaxCorners);
        found += corners > 0 ? 1 : 0;
        benchmark::DoNotOptimize(q.straight.data());
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Path_Raw)->Unit(benchmark::kMicrosecond);

// Nearest points take half a microsecond, so a shared machine's load moves them more between two
// benchmarks run one after the other than our set-up costs. They are measured in pairs instead:
// rounds of a few thousand queries, ours then raw, on meshes that both stay built. The raw figure
// is the median of its rounds; ours is that times the median of the rounds' ratios.
struct NearestTimes {
    double ours = 0;  // seconds per query
    double raw = 0;
};

const NearestTimes& TheNearestTimes() {
    static const NearestTimes times = [] {
        constexpr int Rounds = 41;
        constexpr int PerRound = 4000;
        Ours& o = TheOurs();
        o.Build();
        RawQuery q;
        const auto pairs = Pairs();
        const NavMeshQueryFilter filter = SmallFilter();
        const float ext[3] = {2, 2, 2};
        NavMeshHit hit;
        std::vector<double> raws, ratios;
        using Clock = std::chrono::steady_clock;
        for (int round = 0; round < Rounds; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < PerRound; ++i) {
                NavMesh::SamplePosition(pairs[static_cast<std::size_t>(i) % pairs.size()].first + Vector3(0, 0.5f, 0),
                                        hit, 2, filter);
                benchmark::DoNotOptimize(hit);
            }
            const auto t1 = Clock::now();
            for (int i = 0; i < PerRound; ++i) {
                const Vector3 p = pairs[static_cast<std::size_t>(i) % pairs.size()].first + Vector3(0, 0.5f, 0);
                const float at[3] = {p.x, p.y, p.z};
                dtPolyRef ref = 0;
                float nearest[3];
                q.query->findNearestPoly(at, ext, &q.filter, &ref, nearest);
                benchmark::DoNotOptimize(nearest);
            }
            const auto t2 = Clock::now();
            const double ours = std::chrono::duration<double>(t1 - t0).count() / PerRound;
            const double raw = std::chrono::duration<double>(t2 - t1).count() / PerRound;
            raws.push_back(raw);
            ratios.push_back(ours / raw);
        }
        const auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        NearestTimes t;
        t.raw = median(raws);
        t.ours = t.raw * median(ratios);
        return t;
    }();
    return times;
}

void BM_Nearest_Ours(benchmark::State& state) {
    const double perQuery = TheNearestTimes().ours;
    for (auto _ : state) state.SetIterationTime(perQuery);
}
BENCHMARK(BM_Nearest_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

void BM_Nearest_Raw(benchmark::State& state) {
    const double perQuery = TheNearestTimes().raw;
    for (auto _ : state) state.SetIterationTime(perQuery);
}
BENCHMARK(BM_Nearest_Raw)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

// --- frames with agents and carving

struct Crowd {
    // The shared query world goes first: one world runs at a time.
    bool dropped = (gOurs.reset(), true);
    engine::testing::TestWorld world;
    SceneObject& root = world.Create("Level");
    std::vector<library::NavigationAgent*> agents;
    std::vector<SceneObject*> crates;
    std::mt19937 rng{11};

    void Box(const Vector3& centre, const Vector3& size, Transform* parent) {
        SceneObject& o = world.Create("Box", parent);
        o.GetTransform().SetPosition(centre);
        o.AddComponent<BoxCollider>().SetSize(size);
    }
    Vector3 RandomPoint() {
        std::uniform_real_distribution<float> d(-Side / 2 + 2, Side / 2 - 2);
        return Vector3(d(rng), 0, d(rng));
    }
    explicit Crowd(int crateCount) {
        Box(Vector3(0, -0.1f, 0), Vector3(Side, 0.2f, Side), &root.GetTransform());
        for (int i = 0; i < 8; ++i)
            Box(Vector3(-14.0f + 4 * i, 0.7f, i % 2 == 0 ? -6.0f : 6.0f), Vector3(0.6f, 1.4f, 14),
                &root.GetTransform());
        library::Navigation::Instance().Build(root.GetTransform(), Rect(-Side / 2, -Side / 2, Side, Side), -1);
        NavigationWorld::Current().WaitUntilIdle();
        NavigationWorld::Current().Swap();
        for (int i = 0; i < crateCount; ++i) {
            SceneObject& c = world.Create("Crate");
            c.GetTransform().SetPosition(RandomPoint());
            auto& o = c.AddComponent<NavMeshObstacle>();
            o.SetShape(NavMeshObstacleShape::Box);
            o.SetSize(Vector3(1.5f, 1.2f, 1.5f));
            o.SetCarving(true);
            c.SetActive(false);
            crates.push_back(&c);
        }
        for (int i = 0; i < 50; ++i) {
            SceneObject& a = world.Create("Agent");
            a.SetActive(false);
            a.GetTransform().SetPosition(RandomPoint());
            auto& agent = a.AddComponent<library::NavigationAgent>();
            agent.SetSize(static_cast<library::NavigationAgent::SizeType>(i % 3));
            agent.SetMoveSpeed(4);
            a.SetActive(true);
            agents.push_back(&agent);
        }
        // All set off in the same frame, as a level's agents do at its start: spreading their
        // requests over the frames is the agents' own business.
        for (auto* agent : agents) agent->MoveTo(RandomPoint(), true);
        world.Step();
    }
    // Agents that arrived set off again; targets are drawn ahead of time so no frame allocates.
    void Retarget(const std::vector<Vector3>& targets, std::size_t& next) {
        for (auto* agent : agents)
            if (!agent->IsUpdatingMove()) agent->MoveTo(targets[next++ % targets.size()], true);
    }
};

struct FrameFigures {
    double worst = 0, median = 0;
    double spike = 0, spikeNeighbours = 0;  // the frame most above the frames around it, and theirs
    int blockedFrames = 0;
};

// Frames are timed in the main thread's CPU time: on a shared machine the wall clock's worst frame
// is whichever one another program's time slice fell into. A frame that waited (for the worker's
// lock, say) would not show in CPU time, so frames in which the thread gave up the processor of
// its own accord (a voluntary context switch) are counted beside it: goal 0.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

FrameFigures RunFrames(bool carving) {
    Crowd crowd(carving ? 20 : 0);
    std::vector<Vector3> targets;
    for (int i = 0; i < 4096; ++i) targets.push_back(crowd.RandomPoint());
    std::size_t next = 0;
    crowd.world.StepFrames(120);
    std::vector<double> times;
    std::size_t crate = 0;
    int blocked = 0;
    for (int frame = 0; frame < 1200; ++frame) {
        // 20 a second at 60 frames a second: one crate comes or goes every third frame.
        if (carving && frame % 3 == 0) {
            SceneObject* c = crowd.crates[crate++ % crowd.crates.size()];
            if (!c->ActiveSelf()) c->GetTransform().SetPosition(targets[next++ % targets.size()]);
            c->SetActive(!c->ActiveSelf());
        }
        crowd.Retarget(targets, next);
        rusage before, after;
        getrusage(RUSAGE_THREAD, &before);
        const double t0 = ThreadSeconds();
        crowd.world.Step();
        times.push_back(ThreadSeconds() - t0);
        getrusage(RUSAGE_THREAD, &after);
        blocked += after.ru_nvcsw != before.ru_nvcsw ? 1 : 0;
    }
    FrameFigures r;
    r.blockedFrames = blocked;
    // The agents' own work drifts over the run (they bunch up, meet walls and each other) by more
    // than any single frame stands out, so a stall shows better against the frames around it: the
    // frame that most exceeds the median of the 31 frames centred on it.
    constexpr std::size_t Half = 15;
    for (std::size_t i = Half; i + Half < times.size(); ++i) {
        std::array<double, 2 * Half + 1> window;
        std::copy(times.begin() + static_cast<std::ptrdiff_t>(i - Half),
                  times.begin() + static_cast<std::ptrdiff_t>(i + Half + 1), window.begin());
        std::nth_element(window.begin(), window.begin() + Half, window.end());
        if (times[i] / window[Half] > r.spike / std::max(r.spikeNeighbours, 1e-12)) {
            r.spike = times[i];
            r.spikeNeighbours = window[Half];
        }
    }
    r.worst = *std::max_element(times.begin(), times.end());
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    r.median = times[times.size() / 2];
    return r;
}

const FrameFigures& CarvingFrames() {
    static const FrameFigures f = [] {
        const FrameFigures r = RunFrames(true);
        std::printf("BLOCKED frames with carving that waited: %d of 1200 (goal 0)\n", r.blockedFrames);
        return r;
    }();
    return f;
}
// The same agents without crates: what the frames vary by without any carving.
const FrameFigures& PlainFrames() {
    static const FrameFigures f = RunFrames(false);
    return f;
}

void BM_Frames_Worst(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(CarvingFrames().worst);
}
BENCHMARK(BM_Frames_Worst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Frames_Median(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(CarvingFrames().median);
}
BENCHMARK(BM_Frames_Median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Frames_Spike(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(CarvingFrames().spike);
}
BENCHMARK(BM_Frames_Spike)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Frames_SpikeNeighbours(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(CarvingFrames().spikeNeighbours);
}
BENCHMARK(BM_Frames_SpikeNeighbours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesNoCarving_Worst(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(PlainFrames().worst);
}
BENCHMARK(BM_FramesNoCarving_Worst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesNoCarving_Median(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(PlainFrames().median);
}
BENCHMARK(BM_FramesNoCarving_Median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Frames_SteadyAllocations(benchmark::State& state) {
    Crowd crowd(0);
    std::vector<Vector3> targets;
    for (int i = 0; i < 4096; ++i) targets.push_back(crowd.RandomPoint());
    std::size_t next = 0;
    crowd.world.StepFrames(240);
    long long allocations = 0, frames = 0;
    for (auto _ : state) {
        crowd.Retarget(targets, next);
        bench::AllocationScope scope;
        crowd.world.Step();
        allocations += scope.Count();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    std::printf("ALLOCATIONS agents' steady movement: %.3f per frame over %lld frames (goal 0)\n",
                static_cast<double>(allocations) / static_cast<double>(frames), frames);
}
BENCHMARK(BM_Frames_SteadyAllocations)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"navigation build: ours / raw Recast", "BM_Build_Ours", "BM_Build_Raw", 1.05},
         {"path query: CalculatePath / raw Detour", "BM_Path_Ours", "BM_Path_Raw", 1.1},
         {"nearest point: SamplePosition / raw Detour", "BM_Nearest_Ours", "BM_Nearest_Raw", 1.1},
         {"frames with carving: worst / median", "BM_Frames_Worst", "BM_Frames_Median", 1.2},
         {"frames with carving: most outstanding / its 31 neighbours", "BM_Frames_Spike", "BM_Frames_SpikeNeighbours",
          1.2},
         {"frames without carving: worst / median (reference)", "BM_FramesNoCarving_Worst", "BM_FramesNoCarving_Median",
          1.2},
         {"frames: carving median / plain median", "BM_Frames_Median", "BM_FramesNoCarving_Median", 1.2}});
}

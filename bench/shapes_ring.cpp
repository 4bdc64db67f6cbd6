// Rebuilding a 64-segment RingShape with its two outlines (a radius change: the 194 vertices and
// UVs, 576 indices, normals, 64 + 128 outline points) against the same arrays filled by hand and
// handed to the same mesh and line calls: goal <= 1.5x. Heap allocations per rebuild after the
// first are reported as a counter: goal 0.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "library/shapes/RingShape.h"

using namespace engine;

namespace {

// Measures how much a RingShape rebuild costs over the bare work it stands for. One benchmark
// changes the radius of a real shape; the other computes the same ring in HandRing and passes it
// to a mesh and two line renderers. Both do one full fill before counting allocations, then switch
// between two radii that keep every array the same size, so each iteration does real work without
// growth. main holds the ratio of the two times against the goal.
constexpr int Segments = 64;
// Each segment has an outer and an inner vertex at its start and an outer one halfway along; two
// more close the ring: 3 * 64 + 2 = 194.
constexpr int VertexCount = 3 * Segments + 2;
// Three triangles, nine indices, for each segment: 3 * 194 - 6 = 576 = 9 * 64.
constexpr int IndexCount = 3 * VertexCount - 6;
// Outer radii 10.1 and 10.11: both 64 segments of at most one unit along the rim.
constexpr float RadiusA = 9.95f;
constexpr float RadiusB = 9.96f;
constexpr float RingWidth = 0.3f;

std::shared_ptr<Material> Unlit() { return std::make_shared<Material>("Unlit/Color"); }

void BM_RingShapeRebuild(benchmark::State& state) {
    Log::SetEcho(false);
    testing::TestWorld world;
    SceneObject& o = world.Create("Ring");
    o.AddComponent<MeshFilter>();
    o.AddComponent<MeshRenderer>().SetSharedMaterial(Unlit());
    auto& ring = o.AddComponent<library::RingShape>();
    for (const auto& line : *ring.LineRenderers()) line.Get()->SetSharedMaterial(Unlit());
    ring.Set(RadiusA, RingWidth);  // the first rebuild with everything in place
    const auto& lines = *ring.LineRenderers();
    // Stops the run if the shape did not build the sizes HandRing assumes, since the ratio would
    // then compare unequal work. The size test comes before lines[1] is read.
    if (ring.VerticesLength() != VertexCount || lines.size() != 2 || lines[1].Get()->PositionCount() != 2 * Segments) {
        state.SkipWithError("the ring does not have 64 segments and two drawn outlines");
        return;
    }
    bool flip = false;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        // RadiusA is already set, so the first pass takes RadiusB, and no pass sets the radius the
        // ring already has.
        ring.SetRadius((flip = !flip) ? RadiusB : RadiusA);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_rebuild"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}

// The ring's arithmetic written out, into arrays of the ring's sizes, then the same mesh and
// line calls the shape makes.
struct HandRing {
    std::array<Vector3, VertexCount> vertices;
    std::array<Vector2, VertexCount> uvs;
    std::array<int32_t, IndexCount> indices;
    std::array<Vector3, Segments> inner;
    // Twice as many points as the inner outline, because the outer rim also has the halfway
    // vertices.
    std::array<Vector3, 2 * Segments> outer;

    // Walks the ring once, writing vertices, UVs and outline points together, then closes the seam
    // and writes the indices. Vertices lie flat at y = 0; toOutline turns them into the space of
    // the lines. With a step of 5.625 degrees, segment 0 puts vertices 0 and 1 at angle 0 and
    // vertex 2 at 2.8125 degrees.
    void Fill(float radius, float width, const Quaternion& toOutline) {
        const float ro = radius + width / 2, ri = radius - width / 2;
        const float step = 2.0f * Math::PI / static_cast<float>(Segments);
        for (int i = 0; i < Segments; ++i) {
            const float theta = step * static_cast<float>(i);
            const float half = step * (static_cast<float>(i) + 0.5f);
            const float c = std::cos(theta), s = std::sin(theta);
            const auto e = static_cast<std::size_t>(3 * i);
            const auto n = static_cast<std::size_t>(i);
            vertices[e] = Vector3(c * ro, 0, s * ro);
            vertices[e + 1] = Vector3(c * ri, 0, s * ri);
            vertices[e + 2] = Vector3(std::cos(half) * ro, 0, std::sin(half) * ro);
            inner[n] = toOutline * vertices[e + 1];
            outer[2 * n] = toOutline * vertices[e];
            outer[2 * n + 1] = toOutline * vertices[e + 2];
            const float u = static_cast<float>(i) / static_cast<float>(Segments);
            uvs[e] = Vector2(u, 1);
            uvs[e + 1] = Vector2(u, 0);
            uvs[e + 2] = Vector2((static_cast<float>(i) + 0.5f) / static_cast<float>(Segments), 1);
        }
        // The closing pair repeats the first two positions but has u = 1; sharing vertices 0 and 1
        // would make the texture run backwards to u = 0 in the last segment.
        vertices[VertexCount - 2] = vertices[0];
        vertices[VertexCount - 1] = vertices[1];
        uvs[VertexCount - 2] = Vector2(1, 1);
        uvs[VertexCount - 1] = Vector2(1, 0);
        for (int i = 0; i < Segments; ++i) {
            const int32_t e = 3 * i;
            const auto j = static_cast<std::size_t>(9 * i);
            // All three triangles meet at the halfway vertex e + 2. The last segment has e = 189,
            // so e + 3 and e + 4 are 192 and 193, the closing pair, and no index has to wrap.
            const int32_t tri[9] = {e + 2, e, e + 1, e + 2, e + 1, e + 4, e + 2, e + 4, e + 3};
            for (std::size_t t = 0; t < 9; ++t) indices[j + t] = tri[t];
        }
    }
};

void BM_HandFill(benchmark::State& state) {
    Log::SetEcho(false);
    testing::TestWorld world;
    Mesh mesh;
    SceneObject& a = world.Create("Inner");
    SceneObject& b = world.Create("Outer");
    LineRenderer& innerLine = a.AddComponent<LineRenderer>();
    LineRenderer& outerLine = b.AddComponent<LineRenderer>();
    innerLine.SetSharedMaterial(Unlit());
    outerLine.SetSharedMaterial(Unlit());
    // Takes the flat ring into the plane z = 0: (x, 0, z) becomes (x, z, 0).
    const Quaternion toOutline = Quaternion::Inverse(Quaternion::Euler(90, 0, 0));
    auto ring = std::make_unique<HandRing>();
    const auto fill = [&](float radius) {
        ring->Fill(radius, RingWidth, toOutline);
        mesh.Clear();
        // Vertices go in before the triangles that index them, and the normals come last because
        // they are computed from both.
        mesh.SetVertices(std::span<const Vector3>(ring->vertices));
        mesh.SetTriangles(std::span<const int32_t>(ring->indices), 0, true, 0);
        mesh.SetUV(std::span<const Vector2>(ring->uvs));
        mesh.RecalculateNormals();
        // The count is set first, so that each index passed to SetPosition is in range.
        innerLine.SetPositionCount(Segments);
        for (int p = 0; p < Segments; ++p) innerLine.SetPosition(p, ring->inner[static_cast<std::size_t>(p)]);
        outerLine.SetPositionCount(2 * Segments);
        for (int p = 0; p < 2 * Segments; ++p) outerLine.SetPosition(p, ring->outer[static_cast<std::size_t>(p)]);
    };
    // Lets the mesh and line buffers reach their size before allocations are counted.
    fill(RadiusA);
    bool flip = false;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        fill((flip = !flip) ? RadiusB : RadiusA);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_rebuild"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}

// At least a second of running for each side steadies the ratio between them.
BENCHMARK(BM_RingShapeRebuild)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_HandFill)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"64-segment ring rebuild / hand fill", "BM_RingShapeRebuild", "BM_HandFill", 1.5}});
}

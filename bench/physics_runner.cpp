// What the physics component layer costs in a runner-like level, and whether its steady step
// allocates.
//
// The scene: 300 static trigger pickups along the track, 40 walls of 6 kinematic pieces (each wall
// with a trigger volume of its own, as the destroyable walls have), and one runner with 3 colliders
// that code moves by its transform every fixed step (60 per second of play). The component side
// runs our whole fixed step: picking up moved transforms, the Bullet step, write-back and trigger
// dispatch to listening components. The bare side builds the identical Bullet world by hand and
// does only what a Bullet program must: move the runner's three objects, step, scan the manifolds
// for trigger overlaps. Goal: component step <= 1.1 x bare step. The component benchmark also
// counts heap allocations per step in its timed loop, Bullet's own included (goal: 0).

#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BareBulletScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace engine;

constexpr float Step = 1.0f / 60.0f;
constexpr float TrackLength = 600.0f;
constexpr float RunSpeed = 8.0f;
constexpr int Pickups = 300;
constexpr int Walls = 40;
constexpr int PiecesPerWall = 6;

Vector3 PickupPosition(int i) { return {static_cast<float>(i % 3 - 1) * 2.0f, 0.5f, 2.0f + i * 2.0f}; }
Vector3 WallPosition(int w) { return {0.0f, 0.0f, 10.0f + w * 15.0f}; }
Vector3 PiecePosition(int p) { return {static_cast<float>(p % 3 - 1) * 1.0f, 0.5f + static_cast<float>(p / 3), 0.0f}; }

// Where the runner is after n steps: forward along the track, weaving left and right.
Vector3 RunnerPosition(long n) {
    const float t = static_cast<float>(n) * Step;
    const float z = std::fmod(t * RunSpeed, TrackLength);
    return {std::sin(t * 1.3f) * 2.0f, 0.0f, z};
}

// The runner's three colliders, relative to its root.
const Vector3 Parts[3] = {{0, 0.3f, 0}, {0, 1.0f, 0}, {0, 1.6f, 0}};

class Counter : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    long enters = 0;
    long exits = 0;
};

void BM_RunnerStep_Components(benchmark::State& state) {
    engine::testing::TestWorld test;
    World& world = test.GetWorld();
    for (int i = 0; i < Pickups; ++i) {
        SceneObject& o = test.Create("Pickup");
        o.GetTransform().SetPosition(PickupPosition(i));
        o.AddComponent<BoxCollider>().SetIsTrigger(true);
        o.AddComponent<Counter>();
    }
    for (int w = 0; w < Walls; ++w) {
        SceneObject& wall = test.Create("Wall");
        wall.GetTransform().SetPosition(WallPosition(w));
        auto& zone = wall.AddComponent<BoxCollider>();
        zone.SetIsTrigger(true);
        zone.SetSize({3.5f, 2.5f, 1.5f});
        zone.SetCenter({0, 1, 0});
        wall.AddComponent<Counter>();
        for (int p = 0; p < PiecesPerWall; ++p) {
            SceneObject& piece = test.Create("Piece", &wall.GetTransform());
            piece.GetTransform().SetLocalPosition(PiecePosition(p));
            piece.GetTransform().SetLocalScale({0.95f, 0.95f, 0.3f});
            piece.AddComponent<BoxCollider>();
            piece.AddComponent<Rigidbody>().SetIsKinematic(true);
        }
    }
    SceneObject& runner = test.Create("Runner");
    runner.GetTransform().SetPosition(RunnerPosition(0));
    for (int i = 0; i < 3; ++i) {
        SceneObject& part = test.Create("Part", &runner.GetTransform());
        part.GetTransform().SetLocalPosition(Parts[i]);
        if (i == 1) {
            auto& capsule = part.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.35f);
            capsule.SetHeight(1.0f);
        } else {
            part.AddComponent<SphereCollider>().SetRadius(0.3f);
        }
        part.AddComponent<Counter>();
    }
    PhysicsWorld& physics = PhysicsWorld::Of(world);

    long n = 0;
    auto step = [&] {
        runner.GetTransform().SetPosition(RunnerPosition(++n));
        physics.Synchronize();
        physics.Simulate(Step);
        physics.ReportTriggers();
    };
    // Warm up past the kinematic pieces' first sleep and one lap of the track, so every pair and
    // buffer the run needs has been made once.
    for (int i = 0; i < 5000; ++i) step();

    long steps = 0;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        step();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(steps > 0 ? steps : 1));
    state.counters["pairs"] = static_cast<double>(physics.TriggerPairCount());
}
BENCHMARK(BM_RunnerStep_Components)->MinTime(2.0);

void BM_RunnerStep_BareBullet(benchmark::State& state) {
    using Kind = BareBulletScene::Kind;
    BareBulletScene scene;
    for (int i = 0; i < Pickups; ++i) scene.AddBox(PickupPosition(i), {1, 1, 1}, Kind::Static, true);
    for (int w = 0; w < Walls; ++w) {
        const Vector3 wall = WallPosition(w);
        scene.AddBox(wall + Vector3(0, 1, 0), {3.5f, 2.5f, 1.5f}, Kind::Static, true);
        for (int p = 0; p < PiecesPerWall; ++p)
            scene.AddBox(wall + PiecePosition(p), {0.95f, 0.95f, 0.3f}, Kind::Kinematic, false);
    }
    std::size_t parts[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3 at = RunnerPosition(0) + Parts[i];
        parts[i] = i == 1 ? scene.AddCapsule(at, 0.35f, 1.0f, Kind::Moving, false)
                          : scene.AddSphere(at, 0.3f, Kind::Moving, false);
    }

    long n = 0;
    std::size_t overlaps = 0;
    auto step = [&] {
        const Vector3 root = RunnerPosition(++n);
        for (int i = 0; i < 3; ++i) scene.SetPosition(parts[i], root + Parts[i]);
        overlaps = scene.Step(Step);
    };
    for (int i = 0; i < 5000; ++i) step();
    for (auto _ : state) step();
    benchmark::DoNotOptimize(overlaps);
    state.counters["pairs"] = static_cast<double>(overlaps);
}
BENCHMARK(BM_RunnerStep_BareBullet)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"runner step, components / bare Bullet", "BM_RunnerStep_Components",
                                  "BM_RunnerStep_BareBullet", 1.1}});
}

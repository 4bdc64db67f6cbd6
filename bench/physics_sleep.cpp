// What sleeping saves: 300 dynamic bodies resting on the ground among 50 trigger volumes, stepped
// while every body is kept awake and then once they have all fallen asleep. Goal: the asleep step
// costs at most 0.2 x the awake one.

#include <vector>

#include "BenchSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace engine;

constexpr float Step = 1.0f / 60.0f;

// Each benchmark call builds a Scene of its own, so bodies put to sleep or woken in one run never
// carry over into another. The pointers refer to objects reached through test and own nothing.
struct Scene {
    engine::testing::TestWorld test;
    std::vector<Rigidbody*> bodies;
    PhysicsWorld* physics = nullptr;

    Scene() {
        SceneObject& ground = test.Create("Ground");
        // The ground is 1 thick and centred at -0.5, so its top lies at y = 0.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
        for (int i = 0; i < 300; ++i) {
            SceneObject& o = test.Create("Body");
            // Rows of 20, 2 apart: body 21 has column 1 and row 1, so it stands at x = -17, z =
            // -13.
            o.GetTransform().SetPosition(
                {static_cast<float>(i % 20) * 2.0f - 19.0f, 0.5f, static_cast<float>(i / 20) * 2.0f - 15.0f});
            if (i % 2 == 0)
                o.AddComponent<BoxCollider>();
            else
                o.AddComponent<SphereCollider>();
            bodies.push_back(&o.AddComponent<Rigidbody>());
        }
        for (int i = 0; i < 50; ++i) {
            SceneObject& zone = test.Create("Zone");
            // Each zone spans 3 in x and z, enough for the centres of four bodies: zone 0 covers x
            // -19.5 to -16.5 and z -15.5 to -12.5, around bodies 0, 1, 20 and 21.
            zone.GetTransform().SetPosition(
                {static_cast<float>(i % 10) * 4.0f - 18.0f, 0.5f, static_cast<float>(i / 10) * 6.0f - 14.0f});
            auto& box = zone.AddComponent<BoxCollider>();
            box.SetIsTrigger(true);
            box.SetSize({3, 2, 3});
        }
        physics = &PhysicsWorld::Of(test.GetWorld());
    }

    void StepOnce() {
        physics->Synchronize();
        physics->Simulate(Step);
        physics->ReportTriggers();
    }
};

void BM_Bodies_Awake(benchmark::State& state) {
    Scene scene;
    // Two simulated seconds of settling, kept out of the timing.
    for (int i = 0; i < 120; ++i) scene.StepOnce();
    for (auto _ : state) {
        // Waking comes before every step so that no body stays asleep through it; these 300 calls
        // are part of the measured time.
        for (Rigidbody* rb : scene.bodies) rb->WakeUp();
        scene.StepOnce();
    }
    long awake = 0;
    for (Rigidbody* rb : scene.bodies) awake += rb->IsSleeping() ? 0 : 1;
    state.counters["awake"] = static_cast<double>(awake);
    // A body found asleep after the last step would make the ratio meaningless, so the run reports
    // an error.
    if (awake != static_cast<long>(scene.bodies.size())) state.SkipWithError("not every body was kept awake");
}
BENCHMARK(BM_Bodies_Awake)->MinTime(1.0);

void BM_Bodies_Asleep(benchmark::State& state) {
    Scene scene;
    // Ten simulated seconds without a wake call let the bodies come to rest before timing starts.
    for (int i = 0; i < 600; ++i) scene.StepOnce();
    for (auto _ : state) scene.StepOnce();
    long awake = 0;
    for (Rigidbody* rb : scene.bodies) awake += rb->IsSleeping() ? 0 : 1;
    state.counters["awake"] = static_cast<double>(awake);
    if (awake != 0) state.SkipWithError("not every body fell asleep");
}
BENCHMARK(BM_Bodies_Asleep)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // The asleep benchmark is named first because it is the numerator; both names must match the
    // registered functions.
    return bench::RunWithRatios(argc, argv,
                                {{"300 bodies among 50 triggers, asleep / awake", "BM_Bodies_Asleep", "BM_Bodies_Awake",
                                  0.2}});
}

// Per-frame dispatch cost of the engine core.
//   - frame hooks of 10,000 components on 1,000 objects, against a plain loop making the same
//     virtual calls over a vector (goal <= 1.3x);
//   - 10,000 components that override no per-frame hook, against an empty world (goal <= 1.05x);
//   - heap allocations in a steady-state frame of that scene (goal: zero).
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr int Objects = 1000;
constexpr int PerObject = 10;

class Spinner : public Component {
public:
    void OnFrame() override { value = value * 1.0001f + 1.0f; }
    float value = 0;
};

class Idle : public Component {
public:
    float value = 0;
};

template <class T>
void Populate(World& world, std::vector<Component*>* out) {
    for (int i = 0; i < Objects; ++i) {
        auto& o = world.CreateObject("o");
        for (int k = 0; k < PerObject; ++k) {
            auto& c = o.AddComponent<T>();
            if (out) out->push_back(&c);
        }
    }
}

void Warm(World& world, ManualClock& clock) {
    for (int i = 0; i < 5; ++i) {
        clock.Advance(1.0 / 60);
        world.Frame();
    }
}

// Runs frames of the world for the benchmark and reports the heap allocations they made.
void RunFrames(benchmark::State& state, World& world, ManualClock& clock) {
    Warm(world, clock);
    long long allocations = 0;
    for (auto _ : state) {
        clock.Advance(1.0 / 60);
        bench::AllocationScope scope;
        world.Frame();
        allocations += scope.Count();
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_FrameHooks(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    Populate<Spinner>(world, nullptr);
    RunFrames(state, world, clock);
    state.SetItemsProcessed(state.iterations() * Objects * PerObject);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Component*> components;
    Populate<Spinner>(world, &components);
    Warm(world, clock);
    for (auto _ : state) {
        for (Component* c : components) c->OnFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Objects * PerObject);
}

void BM_IdleScene(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    Populate<Idle>(world, nullptr);
    RunFrames(state, world, clock);
}

void BM_EmptyScene(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    RunFrames(state, world, clock);
}

}  // namespace

BENCHMARK(BM_FrameHooks)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainVirtualLoop)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleScene)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmptyScene)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    Log::SetEcho(false);
    return bench::RunWithRatios(argc, argv,
                                {{"frame hooks / plain virtual loop", "BM_FrameHooks", "BM_PlainVirtualLoop", 1.3},
                                 {"idle 10k components / empty world", "BM_IdleScene", "BM_EmptyScene", 1.05}});
}

// Cost of routines.
//   - 10,000 suspended routines resumed each frame, against 10,000 hand-written switch-based state
//     machines doing the same steps (goal <= 3x). Two hand-written forms: bare objects stepped
//     through a virtual call in a plain loop, and the form the game would really use, components
//     whose frame hook holds the switch, stepped by the frame like the routines;
//   - 10,000 routines waiting for seconds, against no routine at all: waiting costs nothing per
//     frame until the wait is due (goal <= 1.1x);
//   - heap allocations in a frame with 10,000 routines running and 200 started and ended (goal: zero).
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Routines.h"

using namespace engine;

namespace {

constexpr int Count = 10000;

struct Counters {
    int a = 0;
    int b = 0;
};

// Two steps, a frame apart, again and again.
Routine TwoSteps(Counters& c) {
    for (;;) {
        ++c.a;
        co_await Wait::NextFrame();
        ++c.b;
        co_await Wait::NextFrame();
    }
}

// The same by hand: each machine is its own class in a real game, so the frame reaches it
// through a virtual call, and it remembers where it is in a switch.
class Machine {
public:
    virtual ~Machine() = default;
    virtual void Step() = 0;
};

class TwoStepMachine final : public Machine {
public:
    explicit TwoStepMachine(Counters& c) : _c(c) {}
    void Step() override {
        switch (_state) {
            case 0:
                ++_c.a;
                _state = 1;
                break;
            case 1:
                ++_c.b;
                _state = 0;
                break;
        }
    }

private:
    Counters& _c;
    int _state = 0;
};

void BM_SwitchStateMachines(benchmark::State& state) {
    std::vector<Counters> counters(Count);
    std::vector<std::unique_ptr<Machine>> machines;
    machines.reserve(Count);
    for (Counters& c : counters) machines.push_back(std::make_unique<TwoStepMachine>(c));
    for (auto _ : state) {
        for (const auto& m : machines) m->Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_SwitchStateMachines);

void BM_RoutinesResumedEachFrame(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Counters> counters(Count);
    for (Counters& c : counters) Routines::Run(TwoSteps(c));
    RoutineScheduler& scheduler = RoutineScheduler::Current();
    scheduler.RunSegment(Segment::Frame);
    bench::AllocationScope allocations;
    for (auto _ : state) {
        scheduler.RunSegment(Segment::Frame);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_RoutinesResumedEachFrame);

// The hand-written machine as the game would write it: a component with a switch in its frame hook.
class TwoStepComponent final : public Component {
public:
    void OnFrame() override {
        switch (_state) {
            case 0:
                ++counters->a;
                _state = 1;
                break;
            case 1:
                ++counters->b;
                _state = 0;
                break;
        }
    }
    Counters* counters = nullptr;

private:
    int _state = 0;
};

void BM_ComponentStateMachinesFrame(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Counters> counters(Count);
    for (Counters& c : counters) world.CreateObject("machine").AddComponent<TwoStepComponent>().counters = &c;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_ComponentStateMachinesFrame);

void BM_RoutinesFrame(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Counters> counters(Count);
    for (Counters& c : counters) Routines::Run(TwoSteps(c));
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_RoutinesFrame);

Routine LongWait(Counters& c) {
    co_await Wait::Seconds(1.0e6f);
    ++c.a;
}

// A scheduler pass with nothing to do.
void BM_SchedulerPassEmpty(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    RoutineScheduler& scheduler = RoutineScheduler::Current();
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    benchmark::DoNotOptimize(&scheduler);
}
BENCHMARK(BM_SchedulerPassEmpty);

// The same frames with 10,000 routines waiting for a million seconds.
void BM_SchedulerPassWithWaitingRoutines(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Counters> counters(Count);
    for (Counters& c : counters) Routines::Run(LongWait(c));
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    state.counters["waiting"] = static_cast<double>(Routines::Count());
}
BENCHMARK(BM_SchedulerPassWithWaitingRoutines);

struct Host : Component {};

Routine Short(Counters& c) {
    co_await Wait::Seconds(0.0f);
    ++c.b;
}

Routine Blink(Counters& c) {
    co_await Wait::NextFrame();
    ++c.a;
    co_await Wait::EndOfFrame();
    ++c.b;
}

// Whole frames where 10,000 routines step, and every frame 100 scheduler routines and 100
// component-owned routines start and, a frame later, end: steady play must not touch the heap.
void BM_FrameWithRoutineChurn(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    std::vector<Counters> counters(Count);
    for (Counters& c : counters) Routines::Run(TwoSteps(c));
    std::vector<Host*> hosts;
    for (int i = 0; i < 100; ++i) hosts.push_back(&world.CreateObject("host").AddComponent<Host>());
    Counters churned;
    auto churn = [&] {
        for (int i = 0; i < 100; ++i) {
            Routines::Run(Short(churned));
            Routines::Start(*hosts[static_cast<std::size_t>(i)], Blink(churned));
        }
    };
    for (int i = 0; i < 10; ++i) {
        churn();
        clock.Advance(1.0 / 60.0);
        world.Frame();
    }
    long long allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        churn();
        clock.Advance(1.0 / 60.0);
        world.Frame();
        allocations += scope.Count();
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(churned.a + churned.b);
}
BENCHMARK(BM_FrameWithRoutineChurn);

}  // namespace

int main(int argc, char** argv) {
    Log::SetEcho(false);
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"routines / bare switch machines (virtual call), 10,000",
                                     "BM_RoutinesResumedEachFrame", "BM_SwitchStateMachines", 3.0},
                                    {"frame of routines / frame of component switch machines", "BM_RoutinesFrame",
                                     "BM_ComponentStateMachinesFrame", 3.0},
                                    {"frame with 10,000 waiting routines / empty frame",
                                     "BM_SchedulerPassWithWaitingRoutines", "BM_SchedulerPassEmpty", 1.1},
                                });
}

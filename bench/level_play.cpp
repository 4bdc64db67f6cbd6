// The first level played through by the winning bot, start to end screen, at a fixed step of
// 1/60 s:
//   - headless (null renderer, the headless app's setting: frames nobody sees are not drawn):
//     frames per second of wall time, the ratio of game time to wall time (how many times faster
//     than real time the level simulates), the share of the wall time spent in the render phase
//     (goal <= 5 %); heap allocations per frame after the first second, counted at the C
//     allocator so every library's count (the physics backend's included, whose part is also shown
//     on its own), the share of those frames that allocated nothing at all, the median and the
//     most allocations of one frame. The goal is 0 in every frame: what the level shows while it
//     runs (popups, shards, effects) comes from the pool, filled at the level's start. The level
//     is played three times in one process; the figures of the first play (nothing warm yet: the
//     physics backend's block cache, the engine's caches) are shown beside those of the last
//     (steady) one.
//   - the same run once more with every allocation's call stack recorded: the worst frame's
//     count, and what allocated there.
//   - drawn at 750 x 1334 on OpenGL (a window under a display such as Xvfb, otherwise the
//     offscreen driver): milliseconds per frame and the most draw calls of any frame, the busiest
//     section of the level (goal <= 100).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "OffscreenWindow.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsHeap.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/GlRenderBackend.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"

using namespace engine;

namespace {

constexpr double Step = 1.0 / 60.0;
constexpr int64_t WarmUpFrames = 60;  // the first second loads and fills the pool
constexpr int64_t FrameLimit = 6000;
constexpr int Width = 750;
constexpr int Height = 1334;

// Every heap allocation in the process, whoever made it.
long long HeapAllocations() { return bench::gAllocations.load(); }

// Clocks the render phase: one stopwatch system runs just before the renderer in that phase and
// one just after (systems of a phase run in the order they were added).
class RenderPhaseClock final : public WorldSystem {
public:
    RenderPhaseClock(bool start, std::chrono::steady_clock::time_point& startedAt, double& seconds)
        : _start(start), _startedAt(startedAt), _seconds(seconds) {}
    void OnPhase(FramePhase) override {
        const auto now = std::chrono::steady_clock::now();
        if (_start)
            _startedAt = now;
        else
            _seconds += std::chrono::duration<double>(now - _startedAt).count();
    }

private:
    bool _start;
    std::chrono::steady_clock::time_point& _startedAt;
    double& _seconds;
};

struct RunFigures {
    int64_t frames = 0;
    double simulated = 0;
    double wall = 0;
    double rendering = 0;  // seconds in the render phase
    long long allocationsAfterWarmUp = 0;
    long long physicsAllocationsAfterWarmUp = 0;     // the backend's part of them
    std::vector<long long> frameAllocations;         // one per frame after the warm-up
    std::vector<long long> framePhysicsAllocations;  // the backend's part of each
    int32_t mostDrawCalls = 0;
    bool ended = false;
};

// With trace, each frame's operator new calls are recorded under the frame's number.
RunFigures PlayOnce(bool draw, bool trace = false) {
    Log::SetEcho(false);
    RunFigures f;
    std::unique_ptr<SdlWindow> window;
    if (draw) window = bench::OpenScreenWindow(Width, Height);
    ManualClock clock;
    {
        World world(clock);
        world.GetScreen().width = Width;
        world.GetScreen().height = Height;
        std::chrono::steady_clock::time_point renderStart;
        world.AddOwnedSystem<RenderPhaseClock>({FramePhase::Render}, true, renderStart, f.rendering);
        RenderSystem::Of(world).SetHeadless(!draw);
        world.AddOwnedSystem<RenderPhaseClock>({FramePhase::Render}, false, renderStart, f.rendering);
        if (draw) RenderSystem::Of(world).SetBackend(std::make_unique<GlRenderBackend>());
        // A folder of this play's own: a saved game moves on to the next level with every win
        // (and other programs on the machine may play in a shared one), and every play must be
        // the first level from a new game.
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / ("gear-runner-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        world.App().persistentDataPath = data;
        BuildSettings::Current().ApplyTo(world);
        game::RunMonitor& monitor = game::RunMonitor::Install(world, true, 0.0);
        game::AutoplayBot::Install(world, game::AutoplayMode::Win);
        world.LoadSceneNow(0);
        const auto start = std::chrono::steady_clock::now();
        long long allocationsAtWarmUp = 0;
        long long physicsAllocationsAtWarmUp = 0;
        // Room for every frame up front: the bookkeeping must not show in its own counts.
        f.frameAllocations.reserve(static_cast<std::size_t>(FrameLimit));
        f.framePhysicsAllocations.reserve(static_cast<std::size_t>(FrameLimit));
        if (trace) bench::AllocationTrace::Enable();
        while (!world.QuitRequested() && f.frames < FrameLimit) {
            if (f.frames == WarmUpFrames) {
                allocationsAtWarmUp = HeapAllocations();
                physicsAllocationsAtWarmUp = PhysicsHeap::Allocations();
            }
            const long long beforeFrame = HeapAllocations();
            const long long physicsBeforeFrame = PhysicsHeap::Allocations();
            if (trace && f.frames >= WarmUpFrames) bench::AllocationTrace::SetTag(f.frames);
            clock.Advance(Step);
            world.Frame();
            bench::AllocationTrace::SetTag(-1);
            if (f.frames >= WarmUpFrames) {
                f.frameAllocations.push_back(HeapAllocations() - beforeFrame);
                f.framePhysicsAllocations.push_back(PhysicsHeap::Allocations() - physicsBeforeFrame);
            }
            ++f.frames;
            if (draw) {
                RenderSystem& renderer = RenderSystem::Of(world);
                f.mostDrawCalls = std::max(f.mostDrawCalls, renderer.LastFrameStats().drawCalls);
                renderer.Present(Width, Height);
                window->Swap();
            }
        }
        f.allocationsAfterWarmUp = HeapAllocations() - allocationsAtWarmUp;
        f.physicsAllocationsAfterWarmUp = PhysicsHeap::Allocations() - physicsAllocationsAtWarmUp;
        f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        f.simulated = world.GetTime().time;
        f.ended = monitor.Over();
        world.Shutdown();
        std::filesystem::remove_all(data);
    }
    return f;
}

// The allocation figures of one play, each counter's name starting with prefix.
void ReportAllocations(benchmark::State& state, const RunFigures& f, const std::string& prefix) {
    const auto counted = static_cast<double>(std::max<int64_t>(1, f.frames - WarmUpFrames));
    state.counters[prefix + "allocs_per_frame"] = static_cast<double>(f.allocationsAfterWarmUp) / counted;
    state.counters[prefix + "physics_allocs_per_frame"] =
        static_cast<double>(f.physicsAllocationsAfterWarmUp) / counted;
    if (!f.frameAllocations.empty()) {
        std::vector<long long> sorted = f.frameAllocations;
        std::sort(sorted.begin(), sorted.end());
        const auto quiet = std::count(sorted.begin(), sorted.end(), 0LL);
        state.counters[prefix + "zero_alloc_frames"] = static_cast<double>(quiet) / static_cast<double>(sorted.size());
        state.counters[prefix + "median_allocs"] = static_cast<double>(sorted[sorted.size() / 2]);
        state.counters[prefix + "most_allocs"] = static_cast<double>(sorted.back());
    }
}

void Report(benchmark::State& state, const RunFigures& f) {
    state.SetIterationTime(f.wall);
    state.counters["frames"] = static_cast<double>(f.frames);
    state.counters["fps"] = static_cast<double>(f.frames) / f.wall;
    state.counters["x_realtime"] = f.simulated / f.wall;
    state.counters["ms_per_frame"] = 1000.0 * f.wall / static_cast<double>(f.frames);
    state.counters["render_share"] = f.rendering / f.wall;
    ReportAllocations(state, f, "");
    if (f.mostDrawCalls > 0) state.counters["most_draw_calls"] = f.mostDrawCalls;
    if (!f.ended) state.SkipWithError("the bot did not reach the end screen");
}

// The first play in the process is reported beside the last: warm caches must not hide what a
// player's first level allocates.
void BM_LevelHeadless(benchmark::State& state) {
    bool first = true;
    for (auto _ : state) {
        const RunFigures f = PlayOnce(false);
        if (first) {
            ReportAllocations(state, f, "first_");
            first = false;
        }
        Report(state, f);
    }
}

void BM_LevelDrawn(benchmark::State& state) {
    for (auto _ : state) {
        try {
            Report(state, PlayOnce(true));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

// The worst frame after the first second, and the call stacks of its allocations (the physics
// backend's part is also given as a count).
void BM_LevelWorstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const RunFigures f = PlayOnce(false, true);
        state.SetIterationTime(f.wall);
        if (f.frameAllocations.empty()) continue;
        const auto worst = std::max_element(f.frameAllocations.begin(), f.frameAllocations.end());
        const auto index = static_cast<std::size_t>(worst - f.frameAllocations.begin());
        const auto frame = static_cast<long long>(index) + WarmUpFrames;
        const long long frames =
            std::count_if(f.frameAllocations.begin(), f.frameAllocations.end(), [](long long n) { return n > 0; });
        state.counters["worst_frame"] = static_cast<double>(frame);
        state.counters["worst_frame_allocs"] = static_cast<double>(*worst);
        state.counters["frames_that_allocate"] = static_cast<double>(frames);
        std::printf(
            "Worst frame after the first second: frame %lld (%.2f s), %lld allocation(s), %lld of them the "
            "physics backend's; %lld frame(s) allocated at all\n",
            frame, static_cast<double>(frame + 1) * Step, *worst, f.framePhysicsAllocations[index], frames);
        if (frames > 0) {
            std::printf("Frames that allocated (frame: count):");
            for (std::size_t i = 0; i < f.frameAllocations.size(); ++i)
                if (f.frameAllocations[i] > 0)
                    std::printf(" %lld: %lld", static_cast<long long>(i) + WarmUpFrames, f.frameAllocations[i]);
            std::printf("\n");
        }
        if (*worst > 0) bench::AllocationTrace::Print(frame, "World::Frame");
        // Every allocating frame's stacks together, when asked for.
        if (std::getenv("GR_TRACE_ALL_FRAMES") != nullptr && frames > 0) {
            std::printf("All frames after the first second:\n");
            bench::AllocationTrace::Print(-1, "World::Frame");
        }
        if (!f.ended) state.SkipWithError("the bot did not reach the end screen");
    }
}

BENCHMARK(BM_LevelHeadless)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_LevelWorstFrame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LevelDrawn)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    using bench::Side;
    return bench::RunWithRatios(argc, argv,
                                {{"first play: heap allocations per frame after the first second",
                                  Side::Counter("BM_LevelHeadless", "first_allocs_per_frame"), Side::Fixed(1), 0.0},
                                 {"steady play: heap allocations per frame after the first second",
                                  Side::Counter("BM_LevelHeadless", "allocs_per_frame"), Side::Fixed(1), 0.0},
                                 {"drawn: most draw calls of a frame / 100",
                                  Side::Counter("BM_LevelDrawn", "most_draw_calls"), Side::Fixed(100), 1.0}});
}

// What the look of the levels costs: the busiest frame (most draw calls) of each level, played by
// the winning bot at a fixed step of 1/60 s and drawn at 750 x 1334 on OpenGL (Mesa's software
// rasteriser here: offscreen, or a window under Xvfb), at the graphics levels Low and High, for
// every level (Level3 to Level6 only for their draw calls: --benchmark_filter='Level:[01]/' keeps
// the timed pair).
// Each new busiest frame is drawn again 7 times (glFinish after each) and the median kept, so the
// figure is that frame's rendering alone. Goals: at most 1.3x the figure before the new look at
// High, no more than before at Low; at most 100 draw calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "BenchSupport.h"
#include "OffscreenWindow.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/SdlWindow.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/GlRenderBackend.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"

using namespace engine;

namespace {

constexpr double Step = 1.0 / 60.0;
constexpr int64_t WarmUpFrames = 60;
constexpr int64_t FrameLimit = 6000;
constexpr int Width = 750;
constexpr int Height = 1334;
constexpr int Repeats = 7;

struct Busiest {
    int32_t drawCalls = 0;
    int64_t frame = 0;
    double ms = 0;
    RenderStats stats;  // where that frame's calls went
};

double RenderAgainMs(RenderSystem& renderer) {
    std::vector<double> ms;
    for (int i = 0; i < Repeats; ++i) {
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        renderer.OnPhase(FramePhase::Render);
        glFinish();
        ms.push_back(1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

Busiest Play(int32_t level, int32_t graphics) {
    Log::SetEcho(false);
    const std::unique_ptr<SdlWindow> screen = bench::OpenScreenWindow(Width, Height);
    SdlWindow& window = *screen;
    ManualClock clock;
    Busiest b;
    {
        World world(clock);
        world.GetScreen().width = Width;
        world.GetScreen().height = Height;
        RenderSystem& renderer = RenderSystem::Of(world);
        renderer.SetBackend(std::make_unique<GlRenderBackend>());
        const auto data = std::filesystem::temp_directory_path() / "gear-runner-bench-look";
        std::filesystem::remove_all(data);
        world.App().persistentDataPath = data;
        BuildSettings::Current().ApplyTo(world);
        Prefs::SetInt("GraphicType", graphics);
        game::RunMonitor::Install(world, true, 0.0);
        game::AutoplayBot::Install(world, game::AutoplayMode::Win);
        world.LoadSceneNow(level);
        for (int64_t frame = 0; !world.QuitRequested() && frame < FrameLimit; ++frame) {
            clock.Advance(Step);
            world.Frame();
            const int32_t calls = renderer.LastFrameStats().drawCalls;
            if (frame >= WarmUpFrames && calls > b.drawCalls) {
                b.drawCalls = calls;
                b.frame = frame;
                b.stats = renderer.LastFrameStats();
                b.ms = RenderAgainMs(renderer);
            }
            renderer.Present(Width, Height);
            window.Swap();
        }
        world.Shutdown();
    }
    return b;
}

void BM_LevelBusiestFrame(benchmark::State& state) {
    const auto level = static_cast<int32_t>(state.range(0));
    const auto graphics = static_cast<int32_t>(state.range(1));
    Busiest b;
    for (auto _ : state) {
        b = Play(level, graphics);
        state.SetIterationTime(b.ms / 1000.0);
    }
    const std::string name = "Level" + std::to_string(level + 1);
    state.SetLabel(name + (graphics == 0 ? " Low" : " High"));
    state.counters["busiest_ms"] = b.ms;
    state.counters["draw_calls"] = b.drawCalls;
    state.counters["shadow_calls"] = b.stats.shadowDrawCalls;
    state.counters["static_batched"] = b.stats.batchedDrawCalls;
    state.counters["dynamic_batched"] = b.stats.dynamicBatchedDrawCalls;
    state.counters["frame"] = static_cast<double>(b.frame);
    std::printf(
        "%s %s: busiest frame %lld, %d draw calls (%d in the shadow map, %d of static batches, %d dynamically "
        "batched), %.2f ms (goal <= 100 calls)\n",
        name.c_str(), graphics == 0 ? "Low" : "High", static_cast<long long>(b.frame), b.drawCalls,
        b.stats.shadowDrawCalls, b.stats.batchedDrawCalls, b.stats.dynamicBatchedDrawCalls, b.ms);
}

}  // namespace

BENCHMARK(BM_LevelBusiestFrame)
    ->ArgNames({"Level", "graphics"})
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({2, 0})
    ->Args({2, 2})
    ->Args({3, 0})
    ->Args({3, 2})
    ->Args({4, 0})
    ->Args({4, 2})
    ->Args({5, 0})
    ->Args({5, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    // The draw-call budget per level and graphics level (a missed one is a finding); the timing
    // goals compare against the figures before the new look, which no program here keeps.
    std::vector<bench::Ratio> ratios;
    for (int level = 0; level < 6; ++level)
        for (int graphics : {0, 2}) {
            const std::string name = "BM_LevelBusiestFrame/Level:" + std::to_string(level) +
                                     "/graphics:" + std::to_string(graphics) + "/iterations:1/manual_time";
            ratios.push_back({"Level" + std::to_string(level + 1) + (graphics == 0 ? " Low" : " High") +
                                  ": busiest frame's draw calls / 100",
                              bench::Side::Counter(name, "draw_calls"), bench::Side::Fixed(100), 1.0});
        }
    return bench::RunWithRatios(argc, argv, ratios);
}

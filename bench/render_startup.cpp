// Start-up of the player: time from process start to the first rendered frame, and peak memory,
// against a minimal SDL2 + OpenGL program that opens the same window and only clears it.
//   - time to first frame: goal <= 3x the minimal program's;
//   - peak resident memory: goal <= 150 MB above the minimal program's.
// Each measurement is a fresh child process (this program run again with --child-...), on
// SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/PlayerLoop.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/SpriteRenderer.h"

using namespace engine;

namespace {

// Times a freshly started player, and a bare SDL2 and OpenGL program, up to the first drawn frame,
// and records the peak memory of each. The benchmark process launches this same executable again
// with a child flag and the number of a pipe; the child draws, waits for the GPU to finish and
// writes one byte, which stops the parent's clock. Peaks gather in gPeaks while the benchmarks
// run, and main compares them afterwards.
void Signal(int fd) {
    const char byte = 1;
    // The parent is blocked waiting for this byte, so a failed write ends the child at once with a
    // code that RunChild counts as a failed run.
    if (write(fd, &byte, 1) != 1) std::_Exit(3);
}

int ChildMinimal(int fd) {
    // A set-up failure returns before any byte is sent; the pipe closes as the process ends, and
    // the parent's read sees end of file.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("minimal", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
    if (window == nullptr) return 2;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 2;
    glClearColor(0.2f, 0.3f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear may only queue work; glFinish waits until it is done, as FirstFrameSignal does for
    // the engine.
    glFinish();
    SDL_GL_SwapWindow(window);
    // Sent before the teardown, so that destroying the context and window is not part of the time.
    Signal(fd);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Tells the parent when the first frame has been drawn: overlays run after every camera.
class FirstFrameSignal final : public RenderOverlay {
public:
    explicit FirstFrameSignal(int fd) : _fd(fd) {}
    void DrawOverlay(RenderSystem&, RenderTexture&) override {
        // The parent closes its end after one byte, so a second write could raise SIGPIPE and
        // spoil a good run.
        if (_sent) return;
        glFinish();
        Signal(_fd);
        _sent = true;
    }

private:
    int _fd;
    bool _sent = false;
};

// A scene like the player's opening one: lit shadowed primitives in fog, a sprite, a line loop
// and particles.
void BuildScene(World& world) {
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(15);
    RenderSettings::SetFogEndDistance(60);
    SceneObject& cam = world.CreateObject("Camera");
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetIsMain(true);
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    cam.GetTransform().SetPosition({0, 7, -9});
    cam.GetTransform().SetEulerAngles({28, 0, 0});
    SceneObject& sun = world.CreateObject("Sun");
    sun.AddComponent<Light>().SetShadows(LightShadows::Hard);
    sun.GetTransform().SetEulerAngles({45, -35, 0});
    Primitives::CreateObject(PrimitiveType::Plane).GetTransform().SetLocalScale({2, 1, 6});
    const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                   PrimitiveType::Cylinder};
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = Primitives::CreateObject(kinds[i % 4]);
        // Five columns by eight rows: i = 7 gives x = (2 - 2) * 2 = 0 and, by integer division, z
        // = 1 * 3 = 3; i = 39 gives x = 4, z = 21.
        o.GetTransform().SetPosition({(i % 5 - 2) * 2.0f, 1, (i / 5) * 3.0f});
        auto m = std::make_shared<Material>("Standard");
        m->SetColor(Color::HSVToRGB(i / 40.0f, 0.6f, 0.9f));
        o.GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    }
    SceneObject& coin = world.CreateObject("Sprite");
    coin.GetTransform().SetPosition({-2, 2.5f, 6});
    coin.AddComponent<SpriteRenderer>().SetSprite(Sprite::Create(Texture2D::ParticleTexture(), 32));
    SceneObject& ring = world.CreateObject("Line");
    auto& line = ring.AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    // The last point lies at 31/32 of the circle, so the first is not repeated; SetLoop closes the
    // gap.
    for (int i = 0; i < 32; ++i)
        points.emplace_back(std::cos(i * 2 * Math::PI / 32) * 2, 0.05f, std::sin(i * 2 * Math::PI / 32) * 2);
    line.SetPositions(points);
    line.SetLoop(true);
    line.SetWidthMultiplier(0.1f);
    SceneObject& fountain = world.CreateObject("Particles");
    fountain.GetTransform().SetEulerAngles({-90, 0, 0});
    fountain.AddComponent<ParticleSystem>().Emission().rateOverTime = 60;
}

int ChildEngine(int fd) {
    PlayerOptions options;
    options.frames = 1;
    options.window.vsync = false;
    PlayerLoop loop(options);
    FirstFrameSignal signal(fd);
    const PlayerSummary summary = loop.Run([&](World& world) {
        // Added before the scene loads, so that the overlay is in place for the only frame.
        RenderSystem::Of(world).AddOverlay(signal);
        world.SetBuildScenes({{"Start", [&](Scene&) { BuildScene(world); }}});
        world.LoadSceneNow(0);
    });
    // A run on another renderer may still have sent its byte; the non-zero code makes RunChild
    // reject it.
    return summary.renderer == "opengl" ? 0 : 4;
}

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

ChildRun RunChild(const char* mode) {
    ChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    // Started before the fork, so that process creation, exec and library loading count as
    // start-up.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        // A descriptor from pipe() stays open across exec, so its number, passed as text, is all
        // the new program needs.
        const std::string fd = std::to_string(pipeFds[1]);
        execl("/proc/self/exe", "bench_render_startup", mode, fd.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; _Exit skips the exit handlers and stdio buffers copied
        // from the parent.
        std::_Exit(127);
    }
    // The parent's copy of the write end must go before the read: while it is open, a child that
    // dies silently would leave the read waiting forever.
    close(pipeFds[1]);
    char byte = 0;
    const bool signalled = read(pipeFds[0], &byte, 1) == 1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest of
    // all children so far. Linux counts ru_maxrss in kilobytes, so 204800 becomes 200 MB.
    wait4(pid, &status, 0, &usage);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = signalled && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Slot 0 holds the engine's peaks, slot 1 the minimal program's, in megabytes, one entry for each
// good run.
std::vector<double> gPeaks[2];

void Measure(benchmark::State& state, const char* mode, int slot) {
    for (auto _ : state) {
        const ChildRun run = RunChild(mode);
        if (!run.ok) {
            state.SkipWithError("the child could not render (no OpenGL context?)");
            return;
        }
        // Manual time leaves out the child's teardown and the wait for its exit.
        state.SetIterationTime(run.seconds);
        gPeaks[slot].push_back(run.peakMegabytes);
    }
    double peak = 0;
    for (double p : gPeaks[slot]) peak = std::max(peak, p);
    state.counters["peak_rss_MB"] = peak;
}

void BM_FirstFrameEngine(benchmark::State& state) { Measure(state, "--child-engine", 0); }
void BM_FirstFrameMinimal(benchmark::State& state) { Measure(state, "--child-minimal", 1); }

// Each iteration starts a whole process, so the count is fixed at ten.
BENCHMARK(BM_FirstFrameEngine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameMinimal)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Checked before the benchmark set-up, so that a child never runs the benchmarks and starts
    // children itself.
    if (argc >= 3 && (std::strcmp(argv[1], "--child-engine") == 0 || std::strcmp(argv[1], "--child-minimal") == 0)) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Must be set before SDL_Init, which picks the video driver; an empty value counts as
        // unset.
        if (driver == nullptr || *driver == '\0') setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const int fd = std::atoi(argv[2]);
        return std::strcmp(argv[1], "--child-engine") == 0 ? ChildEngine(fd) : ChildMinimal(fd);
    }
    const int result = bench::RunWithRatios(argc, argv,
                                            {{"time to first frame vs a minimal SDL2 + OpenGL clear",
                                              "BM_FirstFrameEngine", "BM_FirstFrameMinimal", 3.0}});
    // A benchmark that was filtered out or failed at once leaves its slot empty, and then there is
    // no difference to print. A missed memory goal is only printed; the exit code stays that of
    // RunWithRatios.
    if (!gPeaks[0].empty() && !gPeaks[1].empty()) {
        double engine = 0, minimal = 0;
        for (double p : gPeaks[0]) engine = std::max(engine, p);
        for (double p : gPeaks[1]) minimal = std::max(minimal, p);
        const double delta = engine - minimal;
        std::printf("DELTA peak memory above the minimal program: %.1f MB (goal <= 150 MB) %s\n", delta,
                    delta <= 150 ? "met" : "MISSED");
    }
    return result;
}

// The colour grade's full-screen pass on this machine's software rasteriser, offscreen, at
// 750 x 1334: the grading material (with the levels' grade: tint, contrast, saturation and a
// vignette) against a plain copy of the same image through the same blit path (the engine's copy
// material): goal <= 1.5x. Also, for the record, the grade with every keyword off (one texture
// read, the colour arithmetic only) and with sharpening and blur on as well (14 reads).
// The rasteriser is asked to work on the calling thread (LP_NUM_THREADS=0 unless set), so the
// CPU time is the pass's whole cost: on a shared machine the wall clock of a threaded
// rasteriser mostly measures the other programs.
// Needs an OpenGL context (SDL's offscreen driver on Mesa gives one without a display).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <epoxy/gl.h>

#include "BenchSupport.h"
#include "OffscreenWindow.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetLoaders.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/backend/GlRenderBackend.h"
#include "library/effects/ColorGrading.h"

using namespace engine;

namespace {

constexpr int Width = 750;
constexpr int Height = 1334;

enum class Pass { Copy, GradeNoKeywords, LevelGrade, EverythingOn };

struct Fixture {
    std::unique_ptr<SdlWindow> window;
    ManualClock clock;
    std::unique_ptr<World> world;
    GlRenderBackend* gl = nullptr;
    std::unique_ptr<RenderTexture> source;
    std::unique_ptr<RenderTexture> destination;
    library::ColorGrading* grading = nullptr;

    bool Open(Pass pass) {
        window = bench::OpenHiddenWindow();
        if (!window) return false;
        Log::SetEcho(false);
        world = std::make_unique<World>(clock);
        auto backend = std::make_unique<GlRenderBackend>();
        gl = backend.get();
        RenderSystem::Of(*world).SetBackend(std::move(backend));
        source = std::make_unique<RenderTexture>(Width, Height, 0);
        destination = std::make_unique<RenderTexture>(Width, Height, 0);
        gl->BeginFrame();
        gl->SetTarget(*source, {0, 0, Width, Height});
        gl->Clear(true, Color(0.55f, 0.7f, 0.35f, 1), false);
        gl->EndFrame();

        grading = &world->CreateObject("Camera").AddComponent<library::ColorGrading>();
        grading->Material = RenderAssetLoaders::LoadMaterial("Effects/ColorGrading");
        if (!grading->Material) return false;
        if (pass == Pass::LevelGrade || pass == Pass::EverythingOn) {
            // The levels' grade (the camera rig's template).
            grading->Main.Color = Color(1, 0.98f, 0.95f, 1);
            grading->Main.Contrast = 0.12f;
            grading->Main.Brightness = 0.02f;
            grading->Main.Saturation = 0.18f;
            grading->VignetteColor = Color(0.1f, 0.08f, 0.16f, 0.45f);
            grading->VignetteAmount = 0.1f;
            grading->VignetteSoftness = 0.35f;
        }
        if (pass == Pass::EverythingOn) {
            grading->Sharpness = 0.3f;
            grading->Blur = 1;
        }
        grading->OnStart();
        Step(pass);
        return true;
    }
    // One image through the pass, finished: what a camera's render-image hook costs.
    void Step(Pass pass) {
        gl->BeginFrame();
        if (pass == Pass::Copy)
            Graphics::Blit(*source, *destination);
        else
            grading->OnRenderImage(*source, *destination);
        gl->EndFrame();
        glFinish();
    }
    ~Fixture() {
        source.reset();
        destination.reset();
        world.reset();
        window.reset();
    }
};

void BM_FullScreen(benchmark::State& state, Pass pass) {
    Fixture f;
    if (!f.Open(pass)) {
        state.SkipWithError("no OpenGL context or no grading material");
        return;
    }
    for (auto _ : state) f.Step(pass);
    state.counters["pixels"] = Width * Height;
}

BENCHMARK_CAPTURE(BM_FullScreen, copy, Pass::Copy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FullScreen, grade_keywords_off, Pass::GradeNoKeywords)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FullScreen, grade_levels, Pass::LevelGrade)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FullScreen, grade_everything_on, Pass::EverythingOn)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    return bench::RunWithRatios(
        argc, argv,
        {{"grading pass (levels' grade) / plain copy", "BM_FullScreen/grade_levels", "BM_FullScreen/copy", 1.5},
         {"grading pass, keywords off / plain copy", "BM_FullScreen/grade_keywords_off", "BM_FullScreen/copy", 1.5}});
}

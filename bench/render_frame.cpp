// Frame time of the renderer on this machine's software rasteriser, offscreen:
//   - a scene of 300 lit primitives casting and receiving hard shadows, with fog, at
//     750 x 1334 (one camera, one shadowing sun), against replaying the engine's own draw calls
//     of that frame straight on the GL backend (the same targets, views, meshes, materials and
//     placements, with no culling, sorting or batching work left): goal <= 2x. That is the
//     fastest honest way to draw the same picture; merging everything into one mesh per pass
//     is not, as it draws what the engine culls. Draw calls per frame are reported as a counter.
//   - the same scene with the primitives marked static and combined into batches, against the
//     replay of its own draw calls.
// Everything is timed on the wall clock: the software rasteriser draws on threads of its own,
// whose work the CPU time of this thread would leave out.
// Needs an OpenGL context (SDL's offscreen driver on Mesa gives one without a display).
#include <cstdio>
#include <memory>
#include <variant>
#include <vector>

#include <epoxy/gl.h>

#include "BenchSupport.h"
#include "OffscreenWindow.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/backend/GlRenderBackend.h"
#include "engine/render/batching/StaticBatchingUtility.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"

using namespace engine;

namespace {

constexpr int Width = 750;
constexpr int Height = 1334;
constexpr int Count = 300;

// Passes everything on to the GL backend and remembers the last frame's commands, so that the
// baseline can replay exactly what the engine asked of the device.
class RecordingBackend final : public RenderBackend {
public:
    struct Target {
        const RenderTexture* texture;
        Viewport viewport;
    };
    struct ClearCommand {
        bool color;
        Color clearColor;
        bool depth;
    };
    using Command = std::variant<Target, ClearCommand, ViewConstants, DrawItem>;

    explicit RecordingBackend(std::unique_ptr<GlRenderBackend> gl) : _gl(std::move(gl)) {}
    std::string_view Name() const override { return _gl->Name(); }
    bool ProducesPixels() const override { return true; }
    void BeginFrame() override { commands.clear(), _gl->BeginFrame(); }
    void EndFrame() override { _gl->EndFrame(); }
    void SetTarget(const RenderTexture& t, const Viewport& v) override {
        commands.emplace_back(Target{&t, v}), _gl->SetTarget(t, v);
    }
    void Clear(bool c, const Color& color, bool d) override {
        commands.emplace_back(ClearCommand{c, color, d}), _gl->Clear(c, color, d);
    }
    void SetView(const ViewConstants& k) override { commands.emplace_back(k), _gl->SetView(k); }
    void Draw(const DrawItem& item) override { commands.emplace_back(item), _gl->Draw(item); }
    Image ReadPixels(const RenderTexture& s) override { return _gl->ReadPixels(s); }

    // The last frame's commands again, straight to the device.
    void Replay(const std::vector<Command>& frame) {
        _gl->BeginFrame();
        for (const Command& command : frame) {
            if (const auto* t = std::get_if<Target>(&command)) {
                _gl->SetTarget(*t->texture, t->viewport);
            } else if (const auto* c = std::get_if<ClearCommand>(&command)) {
                _gl->Clear(c->color, c->clearColor, c->depth);
            } else if (const auto* k = std::get_if<ViewConstants>(&command)) {
                _gl->SetView(*k);
            } else {
                _gl->Draw(std::get<DrawItem>(command));
            }
        }
        _gl->EndFrame();
    }
    std::vector<Command> commands;

private:
    std::unique_ptr<GlRenderBackend> _gl;
};

struct Fixture {
    std::unique_ptr<SdlWindow> window;
    ManualClock clock;
    std::unique_ptr<World> world;
    RecordingBackend* backend = nullptr;
    std::vector<MeshRenderer*> renderers;

    bool Open(bool staticBatches) {
        window = bench::OpenHiddenWindow();
        if (!window) return false;
        Log::SetEcho(false);
        world = std::make_unique<World>(clock);
        world->GetScreen().width = Width;
        world->GetScreen().height = Height;
        auto recording = std::make_unique<RecordingBackend>(std::make_unique<GlRenderBackend>());
        backend = recording.get();
        RenderSystem::Of(*world).SetBackend(std::move(recording));

        RenderSettings::SetFog(true);
        RenderSettings::SetFogMode(FogMode::Linear);
        RenderSettings::SetFogStartDistance(20);
        RenderSettings::SetFogEndDistance(70);
        QualitySettings::SetShadows(ShadowQuality::HardOnly);
        SceneObject& cam = world->CreateObject("Camera");
        Camera& camera = cam.AddComponent<Camera>();
        camera.SetClearFlags(CameraClearFlags::SolidColor);
        camera.SetFarClipPlane(120);
        cam.GetTransform().SetPosition({0, 12, -14});
        cam.GetTransform().SetEulerAngles({35, 0, 0});
        SceneObject& sun = world->CreateObject("Sun");
        Light& light = sun.AddComponent<Light>();
        light.SetShadows(LightShadows::Hard);
        sun.GetTransform().SetEulerAngles({50, -30, 0});

        SceneObject& root = world->CreateObject("Scenery");
        SceneObject& ground = Primitives::CreateObject(PrimitiveType::Plane, "Ground", &root.GetTransform());
        ground.GetTransform().SetLocalScale({4, 1, 6});
        ground.GetTransform().SetPosition({0, 0, 20});
        renderers.push_back(ground.GetComponent<MeshRenderer>());
        std::vector<std::shared_ptr<Material>> materials;
        for (int i = 0; i < 6; ++i) {
            auto m = std::make_shared<Material>("Standard");
            m->SetColor(Color::HSVToRGB(i / 6.0f, 0.6f, 0.9f));
            materials.push_back(m);
        }
        const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                       PrimitiveType::Cylinder};
        for (int i = 0; i < Count; ++i) {
            SceneObject& o = Primitives::CreateObject(kinds[i % 4], "Thing", &root.GetTransform());
            const int row = i / 15, col = i % 15;
            o.GetTransform().SetPosition({(col - 7) * 1.6f, 0.8f, row * 2.0f});
            o.GetTransform().SetEulerAngles({0, i * 17.0f, 0});
            o.GetTransform().SetLocalScale({0.8f, 0.8f, 0.8f});
            auto* r = o.GetComponent<MeshRenderer>();
            r->SetSharedMaterial(materials[i % materials.size()]);
            o.SetStatic(staticBatches);
            renderers.push_back(r);
        }
        ground.SetStatic(staticBatches);
        if (staticBatches) StaticBatchingUtility::Combine(root);
        Frame();
        return true;
    }
    void Frame() {
        clock.Advance(1.0 / 60);
        world->Frame();
        glFinish();
    }
    ~Fixture() {
        world.reset();
        window.reset();
    }
};

void BM_EngineFrame300(benchmark::State& state, bool staticBatches) {
    Fixture f;
    if (!f.Open(staticBatches)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) f.Frame();
    const RenderStats& stats = RenderSystem::Of(*f.world).LastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_draws"] = stats.shadowDrawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
}

// The engine's last frame, replayed: every SetTarget, Clear, SetView and Draw it made, in order.
void BM_ReplayEngineDraws(benchmark::State& state, bool staticBatches) {
    Fixture f;
    if (!f.Open(staticBatches)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const std::vector<RecordingBackend::Command> frame = f.backend->commands;
    int32_t draws = 0;
    for (const auto& command : frame) draws += std::holds_alternative<DrawItem>(command) ? 1 : 0;
    if (draws == 0) {
        state.SkipWithError("the engine frame drew nothing");
        return;
    }
    for (auto _ : state) {
        f.backend->Replay(frame);
        glFinish();
    }
    state.counters["draw_calls"] = draws;
}

BENCHMARK_CAPTURE(BM_EngineFrame300, dynamic, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_EngineFrame300, static_batched, true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReplayEngineDraws, dynamic, false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReplayEngineDraws, static_batched, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"300 lit shadowed primitives / replay of their draws", "BM_EngineFrame300/dynamic",
                                  "BM_ReplayEngineDraws/dynamic", 2.0},
                                 {"the same, static batched / replay of its draws", "BM_EngineFrame300/static_batched",
                                  "BM_ReplayEngineDraws/static_batched", 2.0}});
}

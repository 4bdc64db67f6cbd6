// Frame time of the renderer on this machine's software rasteriser, offscreen:
//   - a scene of 300 lit primitives casting and receiving hard shadows, with fog, at
//     750 x 1334 (one camera, one shadowing sun), against a minimal program drawing the same
//     triangles with the same shaders in one draw call per pass (shadow map, then the image):
//     goal <= 2x. Draw calls per frame are reported as a counter.
//   - the same scene with the primitives marked static and combined into batches.
// Needs an OpenGL context (SDL's offscreen driver on Mesa gives one without a display).
#include <cstdio>
#include <memory>
#include <vector>

#include <epoxy/gl.h>

#include "BenchSupport.h"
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

// Passes everything on to the GL backend and remembers the views it was given, so that the
// baseline can draw with exactly the engine's matrices, light and shadow map.
class RecordingBackend final : public RenderBackend {
public:
    explicit RecordingBackend(std::unique_ptr<GlRenderBackend> gl) : _gl(std::move(gl)) {}
    std::string_view Name() const override { return _gl->Name(); }
    bool ProducesPixels() const override { return true; }
    void BeginFrame() override { views.clear(), _gl->BeginFrame(); }
    void EndFrame() override { _gl->EndFrame(); }
    void SetTarget(const RenderTexture& t, const Viewport& v) override { _gl->SetTarget(t, v); }
    void Clear(bool c, const Color& color, bool d) override { _gl->Clear(c, color, d); }
    void SetView(const ViewConstants& k) override { views.push_back(k), _gl->SetView(k); }
    void Draw(const DrawItem& item) override { _gl->Draw(item); }
    Image ReadPixels(const RenderTexture& s) override { return _gl->ReadPixels(s); }
    GlRenderBackend& Gl() { return *_gl; }
    std::vector<ViewConstants> views;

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
        SdlWindow::PreferOffscreenDriver();
        WindowOptions options;
        options.visible = false;
        options.vsync = false;
        options.width = 64;
        options.height = 64;
        try {
            window = std::make_unique<SdlWindow>(options);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "no OpenGL context: %s\n", e.what());
            return false;
        }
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

// The same triangles in one world-space mesh, drawn once into the shadow map and once into the
// image with the same shaders, the engine's own matrices and nothing else.
void BM_MinimalSingleDraw(benchmark::State& state) {
    Fixture f;
    if (!f.Open(false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (f.backend->views.size() < 2) {
        state.SkipWithError("the engine frame did not draw a shadow map");
        return;
    }
    const ViewConstants shadowView = f.backend->views[0];
    const ViewConstants mainView = f.backend->views[1];
    Mesh combined;
    std::vector<Vector3> vertices, normals;
    std::vector<int32_t> indices;
    for (MeshRenderer* r : f.renderers) {
        const Mesh& mesh = *r->DrawnMesh();
        const Matrix4x4& m = r->GetTransform().LocalToWorldMatrix();
        const auto base = static_cast<int32_t>(vertices.size());
        for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
            vertices.push_back(m.MultiplyPoint3x4(mesh.Vertices()[i]));
            normals.push_back(m.MultiplyVector(mesh.Normals()[i]).Normalized());
        }
        for (uint32_t index : mesh.Indices()) indices.push_back(base + static_cast<int32_t>(index));
    }
    combined.SetVertices(std::move(vertices));
    combined.SetNormals(std::move(normals));
    combined.SetTriangles(indices);
    Material lit("Standard");
    Material caster("Hidden/ShadowCaster");
    RenderTexture shadowMap(QualitySettings::ShadowMapSize(), QualitySettings::ShadowMapSize(), 24,
                            RenderTextureFormat::Depth);
    RenderTexture image(Width, Height, 24);
    GlRenderBackend& gl = f.backend->Gl();
    ViewConstants main = mainView;
    main.shadowMap = &shadowMap;
    DrawItem item{&combined, 0, combined.IndexCount(0), &caster, 0, Matrix4x4::Identity(), nullptr};
    for (auto _ : state) {
        gl.BeginFrame();
        gl.SetTarget(shadowMap, {0, 0, shadowMap.Width(), shadowMap.Height()});
        gl.Clear(false, Color::Black(), true);
        gl.SetView(shadowView);
        item.material = &caster;
        gl.Draw(item);
        gl.SetTarget(image, {0, 0, Width, Height});
        gl.Clear(true, Color::Gray(), true);
        gl.SetView(main);
        item.material = &lit;
        gl.Draw(item);
        glFinish();
    }
    state.counters["draw_calls"] = 2;
    state.counters["triangles"] = static_cast<double>(combined.IndexCount(0) / 3 * 2);
}

BENCHMARK_CAPTURE(BM_EngineFrame300, dynamic, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_EngineFrame300, static_batched, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MinimalSingleDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"300 lit shadowed primitives vs one draw per pass", "BM_EngineFrame300/dynamic", "BM_MinimalSingleDraw", 2.0},
         {"the same, static batched", "BM_EngineFrame300/static_batched", "BM_MinimalSingleDraw", 2.0}});
}

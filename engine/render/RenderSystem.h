#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/CullTable.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderOverlay.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderStats.h"
#include "engine/render/assets/Image.h"
#include "engine/render/backend/RenderBackend.h"
#include "engine/render/batching/DynamicBatcher.h"
#include "engine/render/batching/StaticBatch.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class ParticleSystem;
class ParticleCollisionWorld;
class RenderTexture;
class TrailRenderer;

// The world's renderer. It takes part in two phases of the frame: at the end of the frame it
// advances particles and trails (so their notifications run with the other frame work), and in
// the render phase it draws: every enabled camera by depth (shadow map, depth textures, opaque
// queue front to back, transparent queue back to front, render-image effects), then the
// overlays (UI), then pending screenshots, then visibility changes are reported.
//
// A headless world (no window, nobody looking) draws only the frames a screenshot is due in. Its
// other frames do just what the game can observe of rendering: which of the observed renderers
// (visibility hooks on their object, or IsVisible read) the cameras see, the cameras' previous
// view (so the next drawn frame's motion is right), the UI's layout; the culling is the drawn
// path's own test, so a screenshot frame is the picture a windowed run shows. An unobserved
// renderer's visible flag is brought up to the last frame when it becomes observed, so it fires
// no change a drawn run would not.
class RenderSystem final : public WorldSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    // The world's render system, made on first use (with a null backend until the platform
    // gives it a real one).
    static RenderSystem& Of(World& world);
    static RenderSystem& Current() { return Of(World::Current()); }

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *_backend; }

    RenderSettingsState& Settings() { return _settings; }
    QualityState& Quality() { return _quality; }

    void OnPhase(FramePhase phase) override;
    // Batches whose members are all gone (a scene was unloaded) go with them.
    void OnBeforeRelease() override;

    // Draws everything now (the render phase calls this); in a headless world without a
    // screenshot due, only sees (see the class comment).
    void Render();
    // Nobody sees the screen (the platform says so when it has no window): frames are drawn only
    // for screenshots. Off by default, so tests can read what each frame drew.
    void SetHeadless(bool headless) { _headless = headless; }
    bool Headless() const { return _headless; }
    // The screen texture into the window (platforms with a window call this after a frame).
    void Present(int32_t windowWidth, int32_t windowHeight);

    // Small meshes sharing a material are drawn together (on by default; see DynamicBatcher).
    bool DynamicBatching() const { return _dynamicBatching; }
    void SetDynamicBatching(bool enabled) { _dynamicBatching = enabled; }
    const RenderStats& LastFrameStats() const { return _stats; }
    int64_t TotalDrawCalls() const { return _totalDrawCalls; }
    int64_t FramesRendered() const { return _framesRendered; }

    // --- screen and pixels
    RenderTexture& ScreenTarget() { return *_screen; }
    // The screen as last rendered.
    Image ReadScreenPixels();
    Image ReadPixels(const RenderTexture& texture);
    // Writes a PNG of the screen after the next rendered frame.
    void CaptureScreenshot(std::filesystem::path path);

    // --- low-level drawing (blits, overlays)
    void SetTarget(const RenderTexture& target);
    void SetTarget(const RenderTexture& target, const Viewport& viewport);
    void Clear(bool color, const Color& clearColor, bool depth);
    void SetView(const ViewConstants& constants);
    // A mesh draw with every pass of the material (pass -1) or one pass.
    void DrawMesh(const Mesh& mesh, int32_t subMesh, const Material& material, const Matrix4x4& objectToWorld,
                  int32_t pass = -1, const ShaderProperties* properties = nullptr);
    // Copies source to destination through a material pass (-1: all passes; no material: a plain
    // copy). The material reads the source as "_MainTex".
    // A Skybox camera's background: a gradient from the horizon up (see RenderSystem.cpp).
    void DrawSky(const Camera& camera);
    void Blit(const RenderTexture& source, const RenderTexture& destination, const Material* material = nullptr,
              int32_t pass = -1);
    // A target from the pool: reused between frames instead of made anew.
    std::shared_ptr<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depth,
                                                RenderTextureFormat format, int32_t antiAliasing = 1);
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

    // --- overlays: drawn after every camera, lower order first
    void AddOverlay(RenderOverlay& overlay, int32_t order = 0);
    void RemoveOverlay(RenderOverlay& overlay);

    // --- particles collide with the world's colliders through this (physics plugs in)
    void SetParticleCollisionWorld(ParticleCollisionWorld* world) { _collisionWorld = world; }
    ParticleCollisionWorld* GetParticleCollisionWorld() const { return _collisionWorld; }

    // --- registration (the components do this in their enable and disable hooks)
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Enabled cameras in rendering order.
    std::vector<Camera*> Cameras() const;
    // The same order, kept by the system: asking (Camera::Main does, often) allocates nothing.
    // Valid until the next call.
    const std::vector<Camera*>& SortedCameras() const;
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    // A renderer's materials or casting mode changed (its setters call this).
    void RendererChanged(Renderer& renderer);
    // The renderer's IsVisible() was read for the first time: headless frames test it from now on.
    void VisibilityRead(Renderer& renderer);
    // The object's renderers start or stop being observed.
    void OnVisibilityHooksChanged(SceneObject& object) override;
    // In registration order (a renderer enabled again goes to the end).
    const std::vector<Renderer*>& Renderers();
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // The light the world is lit by: the settings' sun when enabled, else the first enabled
    // directional light, else none.
    Light* ActiveSun() const;
    void AddParticleSystem(ParticleSystem& system);
    void RemoveParticleSystem(ParticleSystem& system);
    void AddTrail(TrailRenderer& trail);
    void RemoveTrail(TrailRenderer& trail);
    // Static batches (StaticBatchingUtility makes them).
    StaticBatch& AddStaticBatch(std::unique_ptr<StaticBatch> batch);
    std::size_t StaticBatchCount() const { return _batches.size(); }

private:
    struct QueuedDraw {
        RendererDraw draw;
        Renderer* renderer;
        int32_t queue;
        float distance;
        const ShaderProperties* properties;
    };
    struct TempTexture {
        std::shared_ptr<RenderTexture> texture;
        bool inUse = false;
        int64_t lastUsedFrame = 0;
    };

    void Simulate();
    void RenderCamera(Camera& camera);
    // Whether the camera's object has enabled image effects (appended to out when given), in
    // component order.
    static bool ImageEffects(const Camera& camera, std::vector<Component*>* out);
    // The screen's samples this frame (_frameCameras set).
    int32_t ScreenSamples() const;
    // A frame nobody sees: what the game can observe of it, nothing drawn.
    void Observe();
    void ObserveCameras();
    // The tests every pass applies before its frustum: the camera's mask, the casting mode, a
    // batched renderer left to its batch; for a static batch, its layer, material and casting.
    static bool TakesPart(const Renderer& r, int32_t mask, bool shadowPass);
    static bool BatchTakesPart(const StaticBatch& batch, int32_t mask, bool shadowPass);
    // A member's renderer when its batch still draws it (else nullptr).
    Renderer* MemberDrawn(const StaticBatch& batch, const StaticBatch::Member& m) const;
    void CollectVisible(Camera& camera, const RenderView& view, const Matrix4x4& viewProjection, bool shadowPass,
                        std::vector<QueuedDraw>& out);
    bool RenderShadowMap(Camera& camera, const RenderView& view, ViewConstants& constants);
    void RenderDepthTextures(Camera& camera, const RenderView& view, const ViewConstants& constants,
                             const Viewport& viewport);
    // Draws [first, last) of the queue (the whole queue by default).
    void DrawQueue(std::vector<QueuedDraw>& draws, const Material* replacement, bool shadow, std::size_t first = 0,
                   std::size_t last = SIZE_MAX);
    void Submit(const DrawItem& item, bool shadow, bool batched);
    ViewConstants MakeViewConstants(const Camera& camera, const Matrix4x4& view, const Matrix4x4& projection) const;
    void ReportVisibility();
    // Closes the holes renderers that left made in the list, keeping its order.
    void CloseHoles();
    bool Registered(const Renderer& renderer) const;
    // Starts or stops testing the renderer in frames nobody sees, as its hooks and reads say.
    void UpdateObserved(Renderer& renderer);
    void ReportObserved();
    void DispatchVisibility(Renderer& renderer, bool visible);
    void TrimTemporaries();

    std::unique_ptr<RenderBackend> _backend;
    RenderSettingsState _settings;
    QualityState _quality;
    RenderStats _stats;
    int64_t _totalDrawCalls = 0;
    int64_t _framesRendered = 0;
    uint64_t _viewSerial = 0;
    uint64_t _enableCounter = 0;

    std::vector<Camera*> _cameras;
    mutable std::vector<Camera*> _sortedCameras;
    // Per-frame lists kept between frames so steady frames allocate nothing.
    std::vector<Camera*> _frameCameras;
    std::vector<std::pair<int32_t, RenderOverlay*>> _frameOverlays;
    std::vector<std::pair<Ref<Renderer>, bool>> _visibilityChanges;
    DynamicBatcher _dynamicBatcher;
    bool _dynamicBatching = true;
    bool _headless = false;
    std::vector<DynamicBatcher::Member> _batchMembers;
    std::vector<Renderer*> _renderers;  // nullptr where one left, until CloseHoles
    bool _holes = false;
    std::vector<Light*> _lights;
    std::vector<ParticleSystem*> _particleSystems;
    std::vector<ParticleSystem*> _particleWalk;  // Simulate's copy of them
    std::vector<TrailRenderer*> _trails;
    std::vector<std::unique_ptr<StaticBatch>> _batches;
    std::vector<std::pair<int32_t, RenderOverlay*>> _overlays;
    ParticleCollisionWorld* _collisionWorld = nullptr;

    std::shared_ptr<RenderTexture> _screen;
    std::shared_ptr<RenderTexture> _shadowMap;
    std::vector<TempTexture> _temporaries;
    std::vector<std::filesystem::path> _pendingScreenshots;
    std::shared_ptr<Mesh> _fullScreenQuad;
    std::shared_ptr<Material> _blitCopy;
    std::shared_ptr<Material> _skyGradient;
    std::shared_ptr<Material> _shadowCaster;
    std::shared_ptr<Material> _depthOnly;
    std::shared_ptr<Material> _depthNormals;
    std::shared_ptr<Material> _motionVectors;
    std::vector<QueuedDraw> _scratch;
    std::vector<QueuedDraw> _cameraDraws;
    std::vector<CullTable::View> _cullViews;  // the cameras of the last frame nobody saw
    std::vector<uint8_t> _batchViews;         // whether each batch takes part in each of them
    CullTable _cull;
    std::vector<RendererDraw> _drawScratch;
    // While the last image effect of a camera runs, blits into the camera's target land in the
    // camera's part of it.
    const RenderTexture* _effectTarget = nullptr;
    Viewport _effectViewport;
};

}  // namespace engine

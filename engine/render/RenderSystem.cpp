#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/StableSort.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CullTable.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/batching/StaticBatch.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TrailRenderer.h"

namespace engine {

using render_detail::Frustum;

namespace {

bool InMask(int32_t mask, int32_t layer) {
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0;
}

// A texture handle that does not own: render textures handed to hooks by reference still need
// to sit in a property sheet of shared handles for one draw.
std::shared_ptr<Texture> Borrow(const RenderTexture& t) {
    return std::shared_ptr<Texture>(std::shared_ptr<Texture>(), const_cast<RenderTexture*>(&t));
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

RenderSystem::RenderSystem() : _backend(std::make_unique<NullRenderBackend>()) {
    _screen = std::make_shared<RenderTexture>(540, 960, 24);
    _screen->_isScreen = true;
    _screen->SetName("Screen");

    _fullScreenQuad = std::make_shared<Mesh>();
    _fullScreenQuad->SetName("Full-screen quad");
    _fullScreenQuad->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    _fullScreenQuad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    _fullScreenQuad->SetTriangles({0, 1, 2, 0, 2, 3});
    _blitCopy = std::make_shared<Material>("Hidden/BlitCopy");
    _skyGradient = std::make_shared<Material>("Hidden/SkyGradient");
    _shadowCaster = std::make_shared<Material>("Hidden/ShadowCaster");
    _depthOnly = std::make_shared<Material>("Hidden/Depth");
    _depthNormals = std::make_shared<Material>("Hidden/DepthNormals");
    _motionVectors = std::make_shared<Material>("Hidden/MotionVectors");
}

RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Of(World& world) {
    return world.GetOrAddSystem<RenderSystem>({FramePhase::EndOfFrame, FramePhase::Render});
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    _temporaries.clear();
    _shadowMap.reset();
    _backend = backend != nullptr ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::EndOfFrame) Simulate();
    if (phase == FramePhase::Render) Render();
}

void RenderSystem::OnBeforeRelease() {
    _cull.BatchesChanged();
    std::erase_if(_batches, [](const std::unique_ptr<StaticBatch>& batch) {
        return std::none_of(batch->members.begin(), batch->members.end(),
                            [](const StaticBatch::Member& m) { return static_cast<bool>(m.renderer); });
    });
}

// --- registration

void RenderSystem::AddCamera(Camera& camera) {
    camera._enableOrder = ++_enableCounter;
    if (std::find(_cameras.begin(), _cameras.end(), &camera) == _cameras.end()) _cameras.push_back(&camera);
}
void RenderSystem::RemoveCamera(Camera& camera) { Erase(_cameras, &camera); }

std::vector<Camera*> RenderSystem::Cameras() const { return SortedCameras(); }

const std::vector<Camera*>& RenderSystem::SortedCameras() const {
    _sortedCameras.assign(_cameras.begin(), _cameras.end());
    // A handful of cameras: an insertion sort is stable and needs no scratch buffer.
    auto before = [](const Camera* a, const Camera* b) {
        if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
        return a->_enableOrder < b->_enableOrder;
    };
    for (std::size_t i = 1; i < _sortedCameras.size(); ++i)
        for (std::size_t j = i; j > 0 && before(_sortedCameras[j], _sortedCameras[j - 1]); --j)
            std::swap(_sortedCameras[j], _sortedCameras[j - 1]);
    return _sortedCameras;
}

// A renderer's index in the list is kept on it, so registering and leaving cost the same at any
// size (a level load or clear is thousands of them). Leaving leaves a hole, closed before the next
// walk with the order kept: draw order ties and the order visibility hooks run in follow it.
void RenderSystem::AddRenderer(Renderer& renderer) {
    if (renderer._cullIndex < _renderers.size() && _renderers[renderer._cullIndex] == &renderer) return;
    _renderers.push_back(&renderer);
    _cull.Add(renderer, renderer._visibilityRead || renderer.Owner().VisibilityHooks() > 0);
}
void RenderSystem::RemoveRenderer(Renderer& renderer) {
    if (renderer._cullIndex >= _renderers.size() || _renderers[renderer._cullIndex] != &renderer) return;
    _renderers[renderer._cullIndex] = nullptr;
    _cull.Remove(renderer);
    _holes = true;
}
void RenderSystem::CloseHoles() {
    if (!_holes) return;
    std::erase(_renderers, nullptr);
    _cull.Compact(_renderers);
    _holes = false;
}
const std::vector<Renderer*>& RenderSystem::Renderers() {
    CloseHoles();
    return _renderers;
}
void RenderSystem::RendererChanged(Renderer& renderer) { _cull.Touch(renderer); }

bool RenderSystem::Registered(const Renderer& renderer) const {
    return renderer._cullIndex < _renderers.size() && _renderers[renderer._cullIndex] == &renderer;
}

// Not a frame's work: an object's hook components come and go rarely, so its renderers are found
// by testing its components' types here.
void RenderSystem::OnVisibilityHooksChanged(SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* r = dynamic_cast<Renderer*>(&object.ComponentAt(i)); r != nullptr && Registered(*r))
            UpdateObserved(*r);
}

void RenderSystem::VisibilityRead(Renderer& renderer) {
    if (Registered(renderer)) UpdateObserved(renderer);
}

void RenderSystem::UpdateObserved(Renderer& renderer) {
    const bool observed = renderer._visibilityRead || renderer.Owner().VisibilityHooks() > 0;
    if (observed == _cull.Observed(renderer)) return;
    if (observed && !_cull.Current(renderer)) {
        // Its flag stopped following the cameras after an earlier render. What the last render
        // would have said: its views, and the renderer as it is now (the same unless it changed
        // since). The next report then fires only what the drawn path would fire.
        _batchViews.clear();
        for (const auto& batch : _batches)
            for (const CullTable::View& v : _cullViews)
                _batchViews.push_back(BatchTakesPart(*batch, v.mask, false) ? 1 : 0);
        const bool seen = _cull.SeenBy(renderer, _batches, _cullViews, _batchViews);
        renderer._visible = seen;
        _cull.SetVisible(renderer._cullIndex, seen);
    }
    _cull.SetObserved(renderer, observed);
}
void RenderSystem::AddLight(Light& light) {
    if (std::find(_lights.begin(), _lights.end(), &light) == _lights.end()) _lights.push_back(&light);
}
void RenderSystem::RemoveLight(Light& light) { Erase(_lights, &light); }
void RenderSystem::AddParticleSystem(ParticleSystem& system) {
    if (std::find(_particleSystems.begin(), _particleSystems.end(), &system) == _particleSystems.end())
        _particleSystems.push_back(&system);
}
void RenderSystem::RemoveParticleSystem(ParticleSystem& system) { Erase(_particleSystems, &system); }
void RenderSystem::AddTrail(TrailRenderer& trail) {
    if (std::find(_trails.begin(), _trails.end(), &trail) == _trails.end()) _trails.push_back(&trail);
}
void RenderSystem::RemoveTrail(TrailRenderer& trail) { Erase(_trails, &trail); }

StaticBatch& RenderSystem::AddStaticBatch(std::unique_ptr<StaticBatch> batch) {
    _batches.push_back(std::move(batch));
    _cull.BatchesChanged();
    return *_batches.back();
}

Light* RenderSystem::ActiveSun() const {
    Light* sun = _settings.sun.Get();
    if (sun != nullptr && sun->IsActiveAndEnabled()) return sun;
    for (Light* l : _lights)
        if (l->Type() == LightType::Directional) return l;
    return nullptr;
}

void RenderSystem::AddOverlay(RenderOverlay& overlay, int32_t order) {
    RemoveOverlay(overlay);
    _overlays.emplace_back(order, &overlay);
    std::stable_sort(_overlays.begin(), _overlays.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}
void RenderSystem::RemoveOverlay(RenderOverlay& overlay) {
    std::erase_if(_overlays, [&](const auto& e) { return e.second == &overlay; });
}

// --- simulation

void RenderSystem::Simulate() {
    const TimeState& time = World::Current().GetTime();
    // Hooks run from here may enable or disable emitters: walk a copy, skip the ones gone. The
    // copy's storage is kept, or a scene with particles would allocate every frame.
    _particleWalk.assign(_particleSystems.begin(), _particleSystems.end());
    for (ParticleSystem* ps : _particleWalk) {
        if (std::find(_particleSystems.begin(), _particleSystems.end(), ps) == _particleSystems.end()) continue;
        try {
            ps->Advance(ps->UseUnscaledTime() ? time.unscaledDeltaTime : time.deltaTime);
        } catch (const std::exception& e) {
            Log::Exception(e, ps);
        }
    }
    for (TrailRenderer* t : _trails) t->Advance(static_cast<float>(time.time));
}

// --- drawing

void RenderSystem::SetTarget(const RenderTexture& target) {
    SetTarget(target, Viewport{0, 0, target.Width(), target.Height()});
}

void RenderSystem::SetTarget(const RenderTexture& target, const Viewport& viewport) {
    _backend->SetTarget(target, viewport);
}

void RenderSystem::Clear(bool color, const Color& clearColor, bool depth) { _backend->Clear(color, clearColor, depth); }

void RenderSystem::SetView(const ViewConstants& constants) { _backend->SetView(constants); }

void RenderSystem::Submit(const DrawItem& item, bool shadow, bool batched) {
    _backend->Draw(item);
    ++_stats.drawCalls;
    _stats.triangles += item.indexCount / 3;
    if (shadow) ++_stats.shadowDrawCalls;
    if (batched) ++_stats.batchedDrawCalls;
}

void RenderSystem::DrawMesh(const Mesh& mesh, int32_t subMesh, const Material& material, const Matrix4x4& objectToWorld,
                            int32_t pass, const ShaderProperties* properties) {
    if (subMesh < 0 || subMesh >= mesh.SubMeshCount() || mesh.IndexCount(subMesh) == 0) return;
    DrawItem item{&mesh, mesh.IndexStart(subMesh), mesh.IndexCount(subMesh), &material, 0, objectToWorld, properties};
    const int32_t passes = material.GetShader()->PassCount();
    for (int32_t p = pass < 0 ? 0 : pass; p < (pass < 0 ? passes : std::min(pass + 1, passes)); ++p) {
        item.pass = p;
        Submit(item, false, false);
    }
}

void RenderSystem::DrawSky(const Camera& camera) {
    // No sky box is drawn: a gradient from the horizon up to the background colour at the zenith.
    const RenderSettingsState& env = _settings;
    const Color zenith = camera.BackgroundColor();
    const Color horizon = SkyHorizon(env, zenith);
    const Vector3 eye = camera.GetTransform().Position();
    auto elevation = [&](float v) {
        return (camera.ViewportToWorldPoint(Vector3(0.5f, v, 1.0f)) - eye).Normalized().y;
    };
    ShaderProperties properties;
    properties.SetColor(Shader::PropertyToID("_Zenith"), zenith);
    properties.SetColor(Shader::PropertyToID("_Horizon"), horizon);
    properties.SetVector(Shader::PropertyToID("_SkyRows"), Vector4(elevation(0.0f), elevation(1.0f), 0, 0));
    DrawMesh(*_fullScreenQuad, 0, *_skyGradient, Matrix4x4::Identity(), -1, &properties);
}

void RenderSystem::Blit(const RenderTexture& source, const RenderTexture& destination, const Material* material,
                        int32_t pass) {
    if (&source == &destination) {
        // A texture cannot be read while it is drawn into: go through a copy.
        auto copy = GetTemporary(source.Width(), source.Height(), 0, RenderTextureFormat::ARGB32);
        Blit(source, *copy, nullptr, -1);
        Blit(*copy, destination, material, pass);
        ReleaseTemporary(copy);
        return;
    }
    if (&destination == _effectTarget)
        SetTarget(destination, _effectViewport);
    else
        SetTarget(destination);
    ShaderProperties properties;
    properties.SetTexture(Material::MainTexId(), Borrow(source));
    const Material& m = material != nullptr ? *material : *_blitCopy;
    DrawMesh(*_fullScreenQuad, 0, m, Matrix4x4::Identity(), pass, &properties);
}

std::shared_ptr<RenderTexture> RenderSystem::GetTemporary(int32_t width, int32_t height, int32_t depth,
                                                          RenderTextureFormat format, int32_t antiAliasing) {
    const int32_t samples = RenderTexture::SamplesFor(antiAliasing);
    for (TempTexture& t : _temporaries) {
        if (!t.inUse && t.texture->Width() == width && t.texture->Height() == height && t.texture->Depth() == depth &&
            t.texture->Format() == format && t.texture->AntiAliasing() == samples) {
            t.inUse = true;
            t.lastUsedFrame = _framesRendered;
            return t.texture;
        }
    }
    auto texture = std::make_shared<RenderTexture>(width, height, depth, format);
    texture->SetAntiAliasing(samples);
    texture->SetName("Temporary");
    _temporaries.push_back(TempTexture{texture, true, _framesRendered});
    return texture;
}

void RenderSystem::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (TempTexture& t : _temporaries)
        if (t.texture == texture) t.inUse = false;
}

void RenderSystem::TrimTemporaries() {
    // Targets nobody asked for in a while go, so that a one-off size does not stay allocated.
    std::erase_if(_temporaries,
                  [&](const TempTexture& t) { return !t.inUse && _framesRendered - t.lastUsedFrame > 60; });
}

ViewConstants RenderSystem::MakeViewConstants(const Camera& camera, const Matrix4x4& view,
                                              const Matrix4x4& projection) const {
    ViewConstants k;
    k.view = view;
    k.projection = projection;
    k.viewProjection = projection * view;
    k.previousViewProjection = camera._hasPrevious ? camera._previousViewProjection : k.viewProjection;
    k.cameraPosition = camera.GetTransform().Position();
    k.nearPlane = camera.NearClipPlane();
    k.farPlane = camera.FarClipPlane();
    const auto t = static_cast<float>(World::Current().GetTime().time);
    k.time = Vector4(t / 20, t, t * 2, t * 3);
    const auto w = static_cast<float>(camera.PixelWidth()), h = static_cast<float>(camera.PixelHeight());
    k.screenParams = Vector4(w, h, 1 + 1 / w, 1 + 1 / h);
    if (Light* sun = ActiveSun()) {
        k.lightDirection = (-sun->GetTransform().Forward()).Normalized();
        k.lightColor = sun->GetColor() * sun->Intensity();
        k.lightColor.a = 1;
    }
    const float ai = _settings.ambientIntensity;
    if (_settings.ambientMode == AmbientMode::Flat) {
        k.ambientSky = k.ambientEquator = k.ambientGround = _settings.ambientSkyColor * ai;
    } else {
        k.ambientSky = _settings.ambientSkyColor * ai;
        k.ambientEquator = _settings.ambientEquatorColor * ai;
        k.ambientGround = _settings.ambientGroundColor * ai;
    }
    k.fog = _settings.fog;
    k.fogMode = _settings.fogMode;
    k.fogColor = _settings.fogColor;
    k.fogStart = _settings.fogStartDistance;
    k.fogEnd = _settings.fogEndDistance;
    k.fogDensity = _settings.fogDensity;
    return k;
}

bool RenderSystem::TakesPart(const Renderer& r, int32_t mask, bool shadowPass) {
    // The renderer's own fields first, its object's layer last: most of a level's renderers are
    // left to their static batch, and the object is one more read from elsewhere in memory.
    const ShadowCastingMode casting = r.ShadowCasting();
    if (shadowPass ? casting == ShadowCastingMode::Off : casting == ShadowCastingMode::ShadowsOnly) return false;
    // Batched members are drawn by their batch unless their material changed since.
    if (r._batch != nullptr && r.SharedMaterial() == r._batchMaterial) return false;
    return InMask(mask, r.Owner().Layer());
}

bool RenderSystem::BatchTakesPart(const StaticBatch& batch, int32_t mask, bool shadowPass) {
    if (!InMask(mask, batch.layer) || !Object::Alive(batch.material.get())) return false;
    const ShadowCastingMode casting = batch.shadowCasting;
    if (shadowPass ? casting == ShadowCastingMode::Off : casting == ShadowCastingMode::ShadowsOnly) return false;
    return !shadowPass || batch.material->RenderQueueValue() <= RenderQueue::GeometryLast;
}

Renderer* RenderSystem::MemberDrawn(const StaticBatch& batch, const StaticBatch::Member& m) const {
    Renderer* r = m.renderer.Get();
    const bool drawn = r != nullptr && r->_batch == &batch && r->_system == this && r->IsActiveAndEnabled() &&
                       r->SharedMaterial() == r->_batchMaterial;
    return drawn ? r : nullptr;
}

void RenderSystem::CollectVisible(Camera& camera, const RenderView& view, const Matrix4x4& viewProjection,
                                  bool shadowPass, std::vector<QueuedDraw>& out) {
    const Frustum frustum(viewProjection);
    const int32_t mask = camera.CullingMask();
    auto distanceOf = [&](const Vector3& p) { return Vector3::Dot(p - view.position, view.forward); };

    for (Renderer* r : _renderers) {
        if (r == nullptr || !TakesPart(*r, mask, shadowPass)) continue;
        const Bounds bounds = r->WorldBounds();
        if (!frustum.Intersects(bounds)) continue;
        if (!shadowPass) r->_seenThisFrame = true;
        _drawScratch.clear();
        r->CollectDraws(view, _drawScratch);
        const ShaderProperties* properties = r->PropertyBlock().IsEmpty() ? nullptr : &r->PropertyBlock().Values();
        const float distance = distanceOf(bounds.center);
        for (const RendererDraw& d : _drawScratch) {
            const int32_t queue = d.material->RenderQueueValue();
            if (shadowPass && queue > RenderQueue::GeometryLast) continue;
            out.push_back(QueuedDraw{d, r, queue, distance, d.properties != nullptr ? d.properties : properties});
        }
    }

    for (const auto& batch : _batches) {
        if (!BatchTakesPart(*batch, mask, shadowPass)) continue;
        const int32_t queue = batch->material->RenderQueueValue();
        uint32_t runStart = 0, runEnd = 0;
        Vector3 runCenter;
        auto flush = [&] {
            if (runEnd > runStart) {
                RendererDraw d{batch->mesh.get(), runStart, runEnd - runStart, batch->material.get(),
                               Matrix4x4::Identity()};
                out.push_back(QueuedDraw{d, nullptr, queue, distanceOf(runCenter), nullptr});
            }
            runStart = runEnd = 0;
        };
        for (const StaticBatch::Member& m : batch->members) {
            Renderer* r = MemberDrawn(*batch, m);
            const bool drawn = r != nullptr && frustum.Intersects(m.bounds);
            if (!drawn) {
                flush();
                continue;
            }
            if (!shadowPass) r->_seenThisFrame = true;
            if (runEnd != m.first) {
                flush();
                runStart = m.first;
                runCenter = m.bounds.center;
            }
            runEnd = m.first + m.count;
        }
        flush();
    }
}

void RenderSystem::DrawQueue(std::vector<QueuedDraw>& draws, const Material* replacement, bool shadow,
                             std::size_t first, std::size_t last) {
    last = std::min(last, draws.size());
    // Neighbours in the queue that a dynamic batch can take: small meshes of renderers (static
    // batches are combined already) without values of their own, with the same material and the
    // same shadow receiving. The queue is sorted by material, so they come in runs.
    auto batchable = [this](const QueuedDraw& q) {
        return _dynamicBatching && q.renderer != nullptr && q.properties == nullptr && q.draw.mesh != nullptr &&
               DynamicBatcher::Batchable(*q.draw.mesh);
    };
    auto together = [&](const QueuedDraw& a, const QueuedDraw& b) {
        if (replacement == nullptr && a.draw.material != b.draw.material) return false;
        return shadow || a.renderer->ReceiveShadows() == b.renderer->ReceiveShadows();
    };
    for (std::size_t i = first; i < last;) {
        const QueuedDraw& q = draws[i];
        const Material* material = replacement != nullptr ? replacement : q.draw.material;
        DrawItem item{q.draw.mesh, q.draw.indexStart,    q.draw.indexCount, material,
                      0,           q.draw.objectToWorld, q.properties};
        item.receiveShadows = q.renderer != nullptr ? q.renderer->ReceiveShadows() : true;
        std::size_t next = i + 1;
        bool combined = false;
        if (batchable(q)) {
            std::size_t vertices = static_cast<std::size_t>(q.draw.mesh->VertexCount());
            while (next < last && batchable(draws[next]) && together(q, draws[next]) &&
                   vertices + static_cast<std::size_t>(draws[next].draw.mesh->VertexCount()) <=
                       DynamicBatcher::MaxBatchVertices) {
                vertices += static_cast<std::size_t>(draws[next].draw.mesh->VertexCount());
                ++next;
            }
            if (next - i >= 2) {
                _batchMembers.clear();
                for (std::size_t m = i; m < next; ++m)
                    _batchMembers.push_back({draws[m].draw.mesh, draws[m].draw.indexStart, draws[m].draw.indexCount,
                                             &draws[m].draw.objectToWorld});
                const Mesh& mesh = _dynamicBatcher.Combine(_batchMembers);
                item.mesh = &mesh;
                item.indexStart = mesh.IndexStart(0);
                item.indexCount = mesh.IndexCount(0);
                item.objectToWorld = Matrix4x4::Identity();
                combined = true;
            } else {
                next = i + 1;
            }
        }
        const int32_t passes = replacement != nullptr ? 1 : material->GetShader()->PassCount();
        for (int32_t p = 0; p < passes; ++p) {
            item.pass = p;
            Submit(item, shadow, q.renderer == nullptr);
            if (combined) ++_stats.dynamicBatchedDrawCalls;
        }
        i = next;
    }
}

bool RenderSystem::RenderShadowMap(Camera& camera, const RenderView& view, ViewConstants& k) {
    Light* sun = ActiveSun();
    if (sun == nullptr || sun->Shadows() == LightShadows::None || _quality.shadows == ShadowQuality::Disable ||
        sun->ShadowStrength() <= 0)
        return false;
    const float nearPlane = camera.NearClipPlane();
    const float distance = std::min(_quality.shadowDistance, camera.FarClipPlane());
    if (distance <= nearPlane) return false;

    // The box, in the light's space, around the slice of the view that gets shadows. A runner's
    // camera looks down and along a narrow road, so this box is far smaller than a sphere around
    // the slice and the near track gets most of the map. Its sides grow in steps of a few units
    // and its corner sits on whole texels, so edges do not crawl while the camera moves.
    const Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(sun->GetTransform().Rotation()));
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = lightView.MultiplyPoint3x4(camera.ViewportToWorldPoint(
            Vector3(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), (i & 4) != 0 ? distance : nearPlane)));
        lo = Vector3::Min(lo, corner);
        hi = Vector3::Max(hi, corner);
    }
    constexpr float SizeStep = 4.0f;
    const float side = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / SizeStep) * SizeStep;
    const float radius = side / 2;
    const int32_t size = _quality.shadowMapSize;
    const float texel = side / static_cast<float>(size);
    Vector3 c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depthHalf = std::max(radius, (hi.z - lo.z) / 2);

    // Casters between the light and the slice still throw shadows into it.
    float zMin = c.z - depthHalf;
    const float zMax = c.z + depthHalf;
    for (Renderer* r : _renderers) {
        if (r == nullptr || r->ShadowCasting() == ShadowCastingMode::Off ||
            !InMask(camera.CullingMask(), r->Owner().Layer()))
            continue;
        const Bounds lb = TransformBounds(r->WorldBounds(), lightView);
        if (lb.Max().x < c.x - radius || lb.Min().x > c.x + radius || lb.Max().y < c.y - radius ||
            lb.Min().y > c.y + radius || lb.Min().z > zMax)
            continue;
        zMin = std::min(zMin, lb.Min().z);
    }
    for (const auto& batch : _batches) {
        // Only what this pass draws: casting batches in the camera's mask, members still drawn by
        // their batch.
        if (!BatchTakesPart(*batch, camera.CullingMask(), true)) continue;
        for (const StaticBatch::Member& m : batch->members) {
            if (MemberDrawn(*batch, m) == nullptr) continue;
            const Bounds lb = TransformBounds(m.bounds, lightView);
            if (lb.Max().x < c.x - radius || lb.Min().x > c.x + radius || lb.Max().y < c.y - radius ||
                lb.Min().y > c.y + radius || lb.Min().z > zMax)
                continue;
            zMin = std::min(zMin, lb.Min().z);
        }
    }
    zMin -= 0.5f;

    const Matrix4x4 projection = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, zMin, zMax);
    const Matrix4x4 lightViewProjection = projection * lightView;

    if (_shadowMap == nullptr || _shadowMap->Width() != size) {
        _shadowMap = std::make_shared<RenderTexture>(size, size, 24, RenderTextureFormat::Depth);
        _shadowMap->SetName("Shadow map");
    }
    SetTarget(*_shadowMap);
    Clear(false, Color::Black(), true);
    ViewConstants sk = k;
    sk.view = lightView;
    sk.projection = projection;
    sk.viewProjection = lightViewProjection;
    sk.shadows = false;
    SetView(sk);
    _scratch.clear();
    CollectVisible(camera, view, lightViewProjection, true, _scratch);
    DrawQueue(_scratch, _shadowCaster.get(), true);

    Matrix4x4 bias = Matrix4x4::Translate(Vector3(0.5f, 0.5f, 0.5f)) * Matrix4x4::Scale(Vector3(0.5f, 0.5f, 0.5f));
    k.shadows = true;
    k.shadowMatrix = bias * lightViewProjection;
    k.shadowMap = _shadowMap.get();
    k.shadowStrength = std::clamp(sun->ShadowStrength(), 0.0f, 1.0f);
    k.shadowBias = sun->ShadowBias() / (zMax - zMin);
    k.shadowNormalOffset = sun->ShadowNormalBias() * texel;
    const bool soft = sun->Shadows() == LightShadows::Soft && _quality.shadows == ShadowQuality::All;
    k.shadowFilter = soft ? _quality.softShadowTaps : 0;
    k.shadowTexel = 1.0f / static_cast<float>(size);
    return true;
}

void RenderSystem::RenderDepthTextures(Camera& camera, const RenderView& view, const ViewConstants& k,
                                       const Viewport& viewport) {
    const int32_t mode = camera.GetDepthTextureMode();
    _scratch.clear();
    CollectVisible(camera, view, k.viewProjection, false, _scratch);
    std::erase_if(_scratch, [](const QueuedDraw& q) { return q.queue > RenderQueue::GeometryLast; });
    struct Pass {
        int32_t flag;
        const char* global;
        RenderTextureFormat format;
        Material* material;
        Color clear;
    };
    const Pass passes[] = {
        {DepthTextureDepth, "_CameraDepthTexture", RenderTextureFormat::Depth, _depthOnly.get(), Color::Black()},
        {DepthTextureDepthNormals, "_CameraDepthNormalsTexture", RenderTextureFormat::ARGB32, _depthNormals.get(),
         Color(0.5f, 0.5f, 1.0f, 1.0f)},
        {DepthTextureMotionVectors, "_CameraMotionVectorsTexture", RenderTextureFormat::ARGB32, _motionVectors.get(),
         Color(0.5f, 0.5f, 0.0f, 1.0f)},
    };
    for (const Pass& p : passes) {
        if ((mode & p.flag) == 0) continue;
        auto target = GetTemporary(viewport.width, viewport.height, 24, p.format);
        SetTarget(*target);
        Clear(p.format != RenderTextureFormat::Depth, p.clear, true);
        SetView(k);
        DrawQueue(_scratch, p.material, false);
        Shader::SetGlobalTexture(p.global, target);
        ReleaseTemporary(target);
    }
}

bool RenderSystem::ImageEffects(const Camera& camera, std::vector<Component*>* out) {
    bool any = false;
    const SceneObject& owner = camera.Owner();
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        Component& c = owner.ComponentAt(i);
        if ((c.TypeInfo().hooks & HookRenderImage) == 0 || !c.IsAlive() || !c.IsActiveAndEnabled()) continue;
        any = true;
        if (out == nullptr) break;
        out->push_back(&c);
    }
    return any;
}

int32_t RenderSystem::ScreenSamples() const {
    // Samples smooth the edges of what is drawn straight into the screen. A camera with image
    // effects draws into a sampled image of its own, and its last effect's copy into the screen
    // has no edges to smooth; a camera without anti-aliasing needs none either. Without such a
    // camera the screen holds one sample: no sampled clear, copy and resolve of the whole screen.
    for (const Camera* camera : _frameCameras)
        if (camera->TargetTexture() == nullptr && camera->AllowMsaa() && !ImageEffects(*camera, nullptr))
            return _quality.antiAliasing;
    return 1;
}

void RenderSystem::RenderCamera(Camera& camera) {
    RenderTexture& target = camera.TargetTexture() != nullptr ? *camera.TargetTexture() : *_screen;
    const Rect pr = camera.PixelRect();
    const Viewport viewport{static_cast<int32_t>(std::lround(pr.x)), static_cast<int32_t>(std::lround(pr.y)),
                            camera.PixelWidth(), camera.PixelHeight()};
    const Matrix4x4 view = camera.WorldToCameraMatrix();
    const Matrix4x4 projection = camera.ProjectionMatrix();
    const Transform& t = camera.GetTransform();
    RenderView rv;
    rv.camera = &camera;
    rv.position = t.Position();
    rv.forward = t.Forward();
    rv.up = t.Up();
    rv.view = view;
    rv.serial = ++_viewSerial;
    ViewConstants k = MakeViewConstants(camera, view, projection);

    std::vector<Component*> effects;
    ImageEffects(camera, &effects);

    // The camera's own pass is collected first: a shadow map is drawn only when something it
    // draws receives shadows (the UI camera's never does), which leaves the picture as it was.
    _cameraDraws.clear();
    CollectVisible(camera, rv, k.viewProjection, false, _cameraDraws);
    const bool receivers = std::any_of(_cameraDraws.begin(), _cameraDraws.end(), [](const QueuedDraw& q) {
        return q.renderer == nullptr || q.renderer->ReceiveShadows();
    });
    if (receivers) RenderShadowMap(camera, rv, k);
    if (camera.GetDepthTextureMode() != DepthTextureNone) RenderDepthTextures(camera, rv, k, viewport);

    std::shared_ptr<RenderTexture> image;
    if (!effects.empty()) {
        // Drawn with the samples of the target it stands in for (for the screen, the quality
        // level's), and resolved when the first effect reads it: the effects work on the
        // smoothed picture.
        const int32_t samples = !camera.AllowMsaa()                 ? 1
                                : camera.TargetTexture() != nullptr ? target.AntiAliasing()
                                                                    : _quality.antiAliasing;
        image = GetTemporary(viewport.width, viewport.height, 24, RenderTextureFormat::ARGB32, samples);
        SetTarget(*image);
    } else {
        SetTarget(target, viewport);
    }
    // The sky is drawn after the opaque queue at the far plane, where the depth buffer still holds
    // the clear, so only the pixels nothing covers pay for it (on a runner's screen the road and
    // ground cover most). Colour drawn before it without depth would be covered: the camera-pass UI
    // writes only the stencil, and no opaque-queue material of the game turns zWrite off.
    bool skyLater = false;
    switch (camera.ClearFlags()) {
        case CameraClearFlags::Skybox:
            // Without decoration the sky is its horizon alone: where the fog meets it, the far
            // ground still melts into it, for one clear instead of a full-screen pass.
            skyLater = _quality.decoration;
            Clear(true, skyLater ? camera.BackgroundColor() : SkyHorizon(_settings, camera.BackgroundColor()), true);
            break;
        case CameraClearFlags::SolidColor: Clear(true, camera.BackgroundColor(), true); break;
        case CameraClearFlags::Depth: Clear(!effects.empty(), camera.BackgroundColor(), true); break;
        case CameraClearFlags::Nothing:
            if (!effects.empty()) Clear(true, camera.BackgroundColor(), true);
            break;
    }
    SetView(k);
    bool overlaysDrew = false;
    for (const auto& entry : _overlays)
        overlaysDrew =
            entry.second->DrawInCameraPass(*this, camera, image != nullptr ? *image : target) || overlaysDrew;
    if (overlaysDrew) {
        if (image != nullptr)
            SetTarget(*image);
        else
            SetTarget(target, viewport);
        SetView(k);
    }

    std::vector<QueuedDraw>& draws = _cameraDraws;
    auto split = std::partition(draws.begin(), draws.end(),
                                [](const QueuedDraw& q) { return q.queue <= RenderQueue::GeometryLast; });
    // Opaque: by queue, then by material (fewer program switches), then near to far.
    std::sort(draws.begin(), split, [](const QueuedDraw& a, const QueuedDraw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.draw.material != b.draw.material) return a.draw.material < b.draw.material;
        return a.distance < b.distance;
    });
    // Transparent: by queue, then sorting order, then far to near so blending composes.
    StableSort(split, draws.end(), [](const QueuedDraw& a, const QueuedDraw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        const int32_t oa = a.renderer != nullptr ? a.renderer->SortingOrder() : 0;
        const int32_t ob = b.renderer != nullptr ? b.renderer->SortingOrder() : 0;
        if (oa != ob) return oa < ob;
        return a.distance > b.distance;
    });
    const auto opaqueCount = static_cast<std::size_t>(split - draws.begin());
    DrawQueue(draws, nullptr, false, 0, opaqueCount);
    if (skyLater) DrawSky(camera);
    DrawQueue(draws, nullptr, false, opaqueCount);

    if (!effects.empty()) {
        std::shared_ptr<RenderTexture> source = image;
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const bool last = i + 1 == effects.size();
            std::shared_ptr<RenderTexture> next =
                last ? nullptr : GetTemporary(viewport.width, viewport.height, 0, RenderTextureFormat::ARGB32);
            RenderTexture& destination = last ? target : *next;
            if (last) {
                _effectTarget = &target;
                _effectViewport = viewport;
            }
            try {
                effects[i]->OnRenderImage(*source, destination);
            } catch (const std::exception& e) {
                Log::Exception(e, effects[i]);
            }
            _effectTarget = nullptr;
            ReleaseTemporary(source);
            source = next;
        }
    }
    camera._previousViewProjection = k.viewProjection;
    camera._hasPrevious = true;
    ++_stats.camerasRendered;
}

void RenderSystem::Render() {
    CloseHoles();
    if (_headless && _pendingScreenshots.empty()) {
        Observe();
        return;
    }
    World& world = World::Current();
    _backend->BeginFrame();
    _stats = RenderStats{};
    _dynamicBatcher.BeginFrame();
    const ScreenState& screen = world.GetScreen();
    // Copies: a camera or overlay may come or go while the frame draws.
    const std::vector<Camera*>& sorted = SortedCameras();
    _frameCameras.assign(sorted.begin(), sorted.end());
    _screen->Resize(std::max(1, screen.width), std::max(1, screen.height));
    _screen->SetAntiAliasing(ScreenSamples());
    SetTarget(*_screen);
    Clear(true, Color::Black(), true);
    for (Camera* camera : _frameCameras) {
        try {
            RenderCamera(*camera);
        } catch (const std::exception& e) {
            Log::Exception(e, camera);
        }
    }
    _frameOverlays.assign(_overlays.begin(), _overlays.end());
    for (const auto& entry : _frameOverlays) {
        try {
            entry.second->DrawOverlay(*this, *_screen);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    if (!_pendingScreenshots.empty()) {
        const Image image = _backend->ReadPixels(*_screen);
        for (const auto& path : _pendingScreenshots) {
            try {
                WritePng(path, image);
            } catch (const std::exception& e) {
                Log::Error(std::string("Screenshot failed: ") + e.what());
            }
        }
        _pendingScreenshots.clear();
    }
    ReportVisibility();
    TrimTemporaries();
    _backend->EndFrame();
    ++_framesRendered;
    _totalDrawCalls += _stats.drawCalls;
}

void RenderSystem::Observe() {
    World& world = World::Current();
    _backend->BeginFrame();
    _stats = RenderStats{};
    const ScreenState& screen = world.GetScreen();
    _screen->Resize(std::max(1, screen.width), std::max(1, screen.height));
    const std::vector<Camera*>& sorted = SortedCameras();
    _frameCameras.assign(sorted.begin(), sorted.end());
    ObserveCameras();
    _frameOverlays.assign(_overlays.begin(), _overlays.end());
    for (const auto& entry : _frameOverlays) {
        try {
            entry.second->UpdateUndrawn();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    ReportObserved();
    TrimTemporaries();
    _backend->EndFrame();
    ++_framesRendered;
}

void RenderSystem::ObserveCameras() {
    // What CollectVisible marks seen for the cameras' own passes, with the same tests and nothing
    // else, in one walk for all cameras over the observed entries of the cull table: only they
    // can tell the game anything (a hook, an IsVisible answer), and the table keeps what they
    // would say until one of them changes.
    _cullViews.clear();
    for (Camera* camera : _frameCameras) {
        const Matrix4x4 viewProjection = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
        _cullViews.push_back(CullTable::View{Frustum(viewProjection), camera->CullingMask()});
        camera->_previousViewProjection = viewProjection;
        camera->_hasPrevious = true;
        ++_stats.camerasRendered;
    }
    // Nothing asks what the cameras see: nothing to test.
    if (_cullViews.empty() || _cull.ObservedEntries().empty()) return;
    _batchViews.clear();
    for (const auto& batch : _batches)
        for (const CullTable::View& v : _cullViews)
            _batchViews.push_back(BatchTakesPart(*batch, v.mask, false) ? 1 : 0);
    _cull.Cull(_renderers, _batches, _cullViews, _batchViews);
}

// The headless frame's report: the same as ReportVisibility for the observed renderers, from the
// cull table's flags, so only the renderers whose answer changed are read. The others keep their
// flags (see CullTable::Current).
void RenderSystem::ReportObserved() {
    std::vector<std::pair<Ref<Renderer>, bool>>& changes = _visibilityChanges;
    changes.clear();
    for (const uint32_t i : _cull.ObservedEntries()) {
        const bool seen = _cull.TakeSeen(i);
        if (seen) ++_stats.visibleRenderers;
        if (seen != _cull.Visible(i) && _renderers[i] != nullptr) {
            Renderer* r = _renderers[i];
            _cull.SetVisible(i, seen);
            r->_visible = seen;
            changes.emplace_back(Ref<Renderer>(r), seen);
        }
    }
    // Hooks may make more renderers observed: they are brought up to this frame.
    _cull.Reported(false);
    for (auto& [ref, visible] : changes)
        if (Renderer* r = ref.Get()) DispatchVisibility(*r, visible);
}

void RenderSystem::ReportVisibility() {
    std::vector<std::pair<Ref<Renderer>, bool>>& changes = _visibilityChanges;
    changes.clear();
    for (std::size_t i = 0; i < _renderers.size(); ++i) {
        Renderer* r = _renderers[i];
        if (r == nullptr) continue;
        const bool seen = r->_seenThisFrame;
        r->_seenThisFrame = false;
        if (seen) ++_stats.visibleRenderers;
        if (seen != r->_visible) {
            r->_visible = seen;
            _cull.SetVisible(i, seen);
            changes.emplace_back(Ref<Renderer>(r), seen);
        }
    }
    _cull.Reported(true);
    for (auto& [ref, visible] : changes)
        if (Renderer* r = ref.Get()) DispatchVisibility(*r, visible);
}

void RenderSystem::DispatchVisibility(Renderer& renderer, bool visible) {
    SceneObject& owner = renderer.Owner();
    if (owner.VisibilityHooks() == 0) return;  // nobody to tell
    std::vector<Ref<Component>> targets;
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        Component& c = owner.ComponentAt(i);
        if ((c.TypeInfo().hooks & HookVisibility) != 0 && c.IsAlive()) targets.emplace_back(&c);
    }
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (c == nullptr || !c->IsActiveAndEnabled()) continue;
        try {
            if (visible)
                c->OnBecameVisible();
            else
                c->OnBecameInvisible();
        } catch (const std::exception& e) {
            Log::Exception(e, c);
        }
    }
}

void RenderSystem::Present(int32_t windowWidth, int32_t windowHeight) {
    _backend->Present(*_screen, windowWidth, windowHeight);
}

Image RenderSystem::ReadScreenPixels() { return _backend->ReadPixels(*_screen); }
Image RenderSystem::ReadPixels(const RenderTexture& texture) { return _backend->ReadPixels(texture); }
void RenderSystem::CaptureScreenshot(std::filesystem::path path) { _pendingScreenshots.push_back(std::move(path)); }

}  // namespace engine

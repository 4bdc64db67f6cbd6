/*
 * Records where the object has been and draws the path as a ribbon that narrows and changes colour
 * with age. Advance drops expired points and appends new ones, oldest first; CollectDraws walks
 * them backwards and has BuildStrip make the mesh for the given view. Both share _now, so ages at
 * drawing time are measured from the last Advance.
 */
#include "engine/render/components/TrailRenderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/StripBuilder.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

void TrailRenderer::DeclareFields(Declaration<TrailRenderer>& d) {
    d.Base<Renderer>()
        .Field("_time", &TrailRenderer::_time)
        .Field("_minVertexDistance", &TrailRenderer::_minVertexDistance)
        .Field("_emitting", &TrailRenderer::_emitting)
        .Field("_widthMultiplier", &TrailRenderer::_widthMultiplier)
        .Field("_startWidth", &TrailRenderer::_startWidth)
        .Field("_endWidth", &TrailRenderer::_endWidth)
        .Field("_startColor", &TrailRenderer::_startColor)
        .Field("_endColor", &TrailRenderer::_endColor)
        .Field("_colorGradient", &TrailRenderer::_gradient)
        .Field("_useColorGradient", &TrailRenderer::_useGradient);
    d.Method("Clear", &TrailRenderer::Clear);
}
GR_REGISTER_COMPONENT(TrailRenderer);

TrailRenderer::TrailRenderer() {
    SetDefaultMaterial(LineRenderer::DefaultMaterial());
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // Renderer keeps its own system pointer private, so the trail holds a second one for its
    // separate registration. OnDisable undoes the two registrations in reverse order.
    _trailSystem = &RenderSystem::Of(Owner().GetWorld());
    _trailSystem->AddTrail(*this);
}

void TrailRenderer::OnDisable() {
    if (_trailSystem != nullptr) _trailSystem->RemoveTrail(*this);
    _trailSystem = nullptr;
    Renderer::OnDisable();
}

void TrailRenderer::Advance(float now) {
    _now = now;
    std::erase_if(_points, [&](const Point& p) { return now - p.time > _time; });
    // Expiry has already run, so a trail that stops emitting still fades out point by point.
    if (!_emitting) return;
    const Vector3 here = GetTransform().Position();
    // Points are spaced by distance, not by time: an object at rest adds none once its last point
    // is within the minimum distance, unless that distance is zero.
    if (_points.empty() || Vector3::Distance(_points.back().position, here) >= _minVertexDistance)
        _points.push_back(Point{here, now});
}

Bounds TrailRenderer::WorldBounds() const {
    const Vector3 here = GetTransform().Position();
    // Starting from the object's position covers the live head and gives a valid box when no
    // points are stored.
    Vector3 lo = here, hi = here;
    for (const Point& p : _points) lo = Vector3::Min(lo, p.position), hi = Vector3::Max(hi, p.position);
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(std::max(_startWidth, _endWidth) * _widthMultiplier);
    return b;
}

void TrailRenderer::CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) {
    if (_points.empty()) return;
    // Newest first, with the object's current position as the live head.
    std::vector<Vector3> points;
    std::vector<float> widths;
    std::vector<Color> colors;
    const Vector3 head = GetTransform().Position();
    auto add = [&](const Vector3& p, double time) {
        // Age as a fraction of the lifetime: with _time 2, a point 0.5 old gets t = 0.25, and
        // widths running from 1 to 0 give it 0.75. A lifetime of zero or less uses the end values
        // and avoids the division.
        const float t = _time > 0 ? std::clamp(static_cast<float>((_now - time) / _time), 0.0f, 1.0f) : 1.0f;
        points.push_back(p);
        widths.push_back((_startWidth + (_endWidth - _startWidth) * t) * _widthMultiplier);
        colors.push_back(_useGradient ? _gradient.Evaluate(t) : Color::LerpUnclamped(_startColor, _endColor, t));
    };
    // The head is skipped when it practically coincides with the newest point, which would only
    // add a segment of almost no length.
    if (_emitting && Vector3::Distance(head, _points.back().position) > 1e-4f) add(head, _now);
    for (auto it = _points.rbegin(); it != _points.rend(); ++it) add(it->position, it->time);
    StripFacing facing;
    facing.value = view.position;
    BuildStrip(_mesh, points, widths, colors, false, facing);
    // A single point makes no ribbon, so the mesh can be empty here.
    if (_mesh.IndexCount(0) == 0) return;
    for (const auto& material : SharedMaterials()) {
        if (!Object::Alive(material.get())) continue;
        // The points are already in world space, so the draw uses the identity matrix; the
        // object's transform would move them twice.
        out.push_back(RendererDraw{&_mesh, 0, _mesh.IndexCount(0), material.get(), Matrix4x4::Identity(), nullptr});
    }
}

}  // namespace engine

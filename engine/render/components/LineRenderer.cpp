/*
 * Builds a ribbon mesh from a list of points each time draws are collected, since its shape may
 * depend on the view. CollectDraws settles the space of the points, measures the distance along
 * the line, samples width and colour by the share of that distance, and has BuildStrip fill _mesh.
 * It then emits one draw of that mesh per live material. WorldBounds works from the points and
 * widths alone and does not need the mesh to be built.
 */
#include "engine/render/components/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Transform.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/StripBuilder.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/MathFields.h"

namespace engine {

// Created on the first call and shared by all lines from then on, so a change to it shows on every
// line still using it.
const std::shared_ptr<Material>& LineRenderer::DefaultMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto material = std::make_shared<Material>("Unlit/VertexColor");
        material->SetName("Default-Line");
        return material;
    }();
    return m;
}

void LineRenderer::DeclareFields(Declaration<LineRenderer>& d) {
    // Adds the fields of the base class before the line's own.
    d.Base<Renderer>()
        .Field("_positions", &LineRenderer::_positions)
        .Field("_loop", &LineRenderer::_loop)
        .Field("_useWorldSpace", &LineRenderer::_useWorldSpace)
        .Field("_alignment", &LineRenderer::_alignment)
        .Field("_widthMultiplier", &LineRenderer::_widthMultiplier)
        .Field("_startWidth", &LineRenderer::_startWidth)
        .Field("_endWidth", &LineRenderer::_endWidth)
        .Field("_widthCurve", &LineRenderer::_widthCurve)
        .Field("_useWidthCurve", &LineRenderer::_useWidthCurve)
        .Field("_startColor", &LineRenderer::_startColor)
        .Field("_endColor", &LineRenderer::_endColor)
        .Field("_colorGradient", &LineRenderer::_gradient)
        .Field("_useColorGradient", &LineRenderer::_useGradient)
        .Field("_numCornerVertices", &LineRenderer::_cornerVertices)
        .Field("_numCapVertices", &LineRenderer::_capVertices);
}
GR_REGISTER_COMPONENT(LineRenderer);

LineRenderer::LineRenderer() {
    SetDefaultMaterial(DefaultMaterial());
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
    // Two points are the least that CollectDraws will draw, so a new line is visible without
    // further setup.
    _positions = {Vector3(0, 0, 0), Vector3(0, 0, 1)};
}

// A negative count empties the line; cast directly to an unsigned size it would become a huge
// number.
void LineRenderer::SetPositionCount(int32_t count) { _positions.resize(static_cast<std::size_t>(std::max(0, count))); }

Vector3 LineRenderer::GetPosition(int32_t index) const {
    // The test is made on the signed index, before the subscript turns it into an unsigned one.
    if (index < 0 || index >= PositionCount())
        throw ArgumentOutOfRangeError("line point " + std::to_string(index) + " of " + std::to_string(PositionCount()));
    return _positions[index];
}

void LineRenderer::SetPosition(int32_t index, const Vector3& position) {
    if (index < 0 || index >= PositionCount())
        throw ArgumentOutOfRangeError("line point " + std::to_string(index) + " of " + std::to_string(PositionCount()));
    _positions[index] = position;
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }

Bounds LineRenderer::WorldBounds() const {
    // The code below starts from the first point, so an empty line returns a box of no size at its
    // object.
    if (_positions.empty()) return Bounds(GetTransform().Position(), Vector3::Zero());
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    Vector3 lo = _useWorldSpace ? _positions[0] : m.MultiplyPoint3x4(_positions[0]), hi = lo;
    for (const Vector3& p : _positions) {
        const Vector3 w = _useWorldSpace ? p : m.MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, w), hi = Vector3::Max(hi, w);
    }
    // A straight run between two widths never exceeds the larger one. With a curve in use, its key
    // values join the comparison and the two end widths stay in it, which can only enlarge the
    // box.
    float width = std::max(_startWidth, _endWidth);
    if (_useWidthCurve) {
        for (const Keyframe& k : _widthCurve.Keys()) width = std::max(width, k.value);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    // A negative multiplier would shrink the box, hence the absolute value.
    b.Expand(width * std::fabs(_widthMultiplier));
    return b;
}

void LineRenderer::CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) {
    const std::size_t n = _positions.size();
    if (n < 2) return;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    // View-aligned ribbons are built in world space (they depend on where the camera is);
    // transform-aligned ones in the line's own space, drawn with the object's placement.
    const bool local = !_useWorldSpace && _alignment == LineAlignment::TransformZ;
    std::vector<Vector3> points;
    points.reserve(n);
    // Local points stay untransformed here because the draw's placement applies the matrix later;
    // doing both would move them twice.
    for (const Vector3& p : _positions) points.push_back(_useWorldSpace || local ? p : m.MultiplyPoint3x4(p));

    // A loop has one more entry than points, for the return to the first one, and i % n wraps to
    // it. A looped unit square has lengths 0, 1, 2, 3, 4, so its first corner carries both the
    // start and the end values.
    const std::size_t count = _loop ? n + 1 : n;
    std::vector<float> length(count, 0.0f);
    for (std::size_t i = 1; i < count; ++i) length[i] = length[i - 1] + Vector3::Distance(points[i % n], points[i - 1]);
    // When all points coincide the length is zero; dividing by 1 instead gives t = 0 rather than
    // NaN.
    const float total = length.back() > 0 ? length.back() : 1.0f;
    std::vector<float> widths(count);
    std::vector<Color> colors(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Progress follows distance, not the point's index. Points at 0, 1 and 4 on an axis get t
        // = 0, 0.25 and 1, so a width going from 1 to 3 is 1.5 at the middle point.
        const float t = length[i] / total;
        const float w = _useWidthCurve ? _widthCurve.Evaluate(t) : _startWidth + (_endWidth - _startWidth) * t;
        widths[i] = w * _widthMultiplier;
        colors[i] = _useGradient ? _gradient.Evaluate(t) : Color::LerpUnclamped(_startColor, _endColor, t);
    }
    StripFacing facing;
    if (_alignment == LineAlignment::TransformZ) {
        facing.towardsPoint = false;
        // The facing must be in the same space as the points: a constant for local ones, turned by
        // the object for world ones.
        facing.value = local ? Vector3::Back() : GetTransform().TransformDirection(Vector3::Back());
    } else {
        facing.value = view.position;
    }
    // For a loop, widths and colours are one entry longer than points, and the loop flag tells the
    // builder so.
    BuildStrip(_mesh, points, widths, colors, _loop, facing);
    if (_mesh.IndexCount(0) == 0) return;
    // World-space points already stand where they belong, so their placement is the identity.
    const Matrix4x4 placement = local ? m : Matrix4x4::Identity();
    for (const auto& material : SharedMaterials()) {
        if (!Object::Alive(material.get())) continue;
        // The draw points at _mesh instead of copying it. The next CollectDraws refills that mesh,
        // so draws must be used before then, and the line must outlive them.
        out.push_back(RendererDraw{&_mesh, 0, _mesh.IndexCount(0), material.get(), placement, nullptr});
    }
}

}  // namespace engine

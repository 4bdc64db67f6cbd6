/*
 * Draws a flat sector in the local XZ plane, symmetrical about forward, either solid down to its
 * tip or as a band between two radii. The setters for the radii and the angle ignore an unchanged
 * value and otherwise redraw. VerticesLength and Draw pick the layout by the same test on the
 * inner radius and must stay in step, because Draw works its rim point count back out of that
 * length.
 */
#include "library/shapes/ConeShape.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

namespace {

// The forward axis turned about up by yaw degrees.
Vector3 Yawed(float degrees) {
    // Yaw 0 gives (0, 0, 1) and yaw 90 gives (1, 0, 0).
    const float r = degrees * engine::Math::Deg2Rad;
    return Vector3(std::sin(r), 0, std::cos(r));
}

}  // namespace

void ConeShape::SetRadius(float radius) {
    if (!Differs(_radius, radius)) return;
    _radius = radius;
    Redraw();
    UpdateDirectionLine();
}

void ConeShape::SetInnerRadius(float innerRadius) {
    if (!Differs(_innerRadius, innerRadius)) return;
    _innerRadius = innerRadius;
    Redraw();
    UpdateDirectionLine();
}

// The direction line is left alone: its ends depend on the radii, not on the angle.
void ConeShape::SetAngle(float angle) {
    if (!Differs(_angle, angle)) return;
    _angle = angle;
    Redraw();
}

void ConeShape::SetDrawDirection(bool draw) {
    _drawDirection = draw;
    UpdateDirectionLine();
}

// NaN keeps the present value, so one call can change just some of the three. It redraws once at
// the end, even if nothing changed.
void ConeShape::Set(float radius, float innerRadius, float angle) {
    if (!std::isnan(radius) && Differs(_radius, radius)) _radius = radius;
    if (!std::isnan(innerRadius) && Differs(_innerRadius, innerRadius)) _innerRadius = innerRadius;
    if (!std::isnan(angle) && Differs(_angle, angle)) _angle = angle;
    Redraw();
    UpdateDirectionLine();
}

int32_t ConeShape::Segments() const {
    // Arc length over the largest gap, rounded up; Draw uses it as the number of points on a rim.
    // The minimum of 2 keeps the divisors v - 2 and s - 1 there above zero.
    return CeilCount(_radius * 2.0f * engine::Math::PI * _angle / 360.0f / VerticesMaxDistance, 2);
}

int32_t ConeShape::VerticesLength() const {
    const int32_t s = Segments();
    // The tip plus one rim, or two rims: s = 5 gives 6 or 10.
    return _innerRadius < SolidBelowInnerRadius ? s + 1 : 2 * s;
}

void ConeShape::Draw(std::span<Vector3, MaxVertices> vertices, BorderLoops& borders,
                     std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) {
    const int32_t v = VerticesLength();
    const engine::Quaternion toOutline = OutlineInverseRotation();
    auto& outline = borders[0];
    if (_innerRadius < SolidBelowInnerRadius) {
        vertices[0] = Vector3::Zero();
        outline[0] = toOutline * vertices[0];
        uvs[0] = engine::Vector2(0, 0);
        // Angle 60 with v = 4 gives three rim points, at yaws -30, 0 and 30.
        for (int32_t i = 0; i <= v - 2; ++i) {
            const float yaw = _angle / static_cast<float>(v - 2) * static_cast<float>(i) - _angle / 2;
            const Vector3 d = Yawed(yaw);
            const auto k = static_cast<std::size_t>(i + 1);
            vertices[k] = vertices[0] + d * _radius;
            outline[k] = toOutline * vertices[k];
            uvs[k] = engine::Vector2(d.x * 0.5f + 0.5f, d.z * 0.5f + 0.5f);
        }
        // A fan around the tip: v = 4 gives 2, 0, 1 and 3, 0, 2.
        for (int32_t t = 0; t <= v - 3; ++t) {
            const auto j = static_cast<std::size_t>(3 * t);
            indices[j] = t + 2;
            indices[j + 1] = 0;
            indices[j + 2] = t + 1;
        }
        return;
    }

    // The outer rim is numbered forwards and the inner one backwards, so the vertices in order
    // walk once around the band and serve as its outline too. For s = 3 the outer points are 0, 1,
    // 2 and the inner ones facing them 5, 4, 3.
    const int32_t s = v / 2;
    for (int32_t i = 0; i < s; ++i) {
        const float yaw = _angle / static_cast<float>(s - 1) * static_cast<float>(i) - _angle / 2;
        const Vector3 d = Yawed(yaw);
        const engine::Vector2 uv(d.x * 0.5f + 0.5f, d.z * 0.5f + 0.5f);
        const auto outer = static_cast<std::size_t>(i);
        const auto inner = static_cast<std::size_t>(v - 1 - i);
        vertices[outer] = d * _radius;
        vertices[inner] = d * _innerRadius;
        outline[outer] = toOutline * vertices[outer];
        outline[inner] = toOutline * vertices[inner];
        uvs[outer] = uv;
        uvs[inner] = uv;
    }
    const auto count = static_cast<std::size_t>(IndicesLength());
    // An entry the quads below do not reach stays 0, and a triangle of three equal indices covers
    // no area.
    for (std::size_t j = 0; j < count; ++j) indices[j] = 0;
    // Each quad joins outer q and q + 1 to inner c + 1 and c: with v = 6, q = 0 gives c = 4 and
    // the triangles 0, 1, 5 and 1, 4, 5.
    for (int32_t q = 0; q <= s - 2; ++q) {
        const int32_t c = v - 2 - q;
        const auto j = static_cast<std::size_t>(6 * q);
        indices[j] = q;
        indices[j + 1] = q + 1;
        indices[j + 2] = c + 1;
        indices[j + 3] = q + 1;
        indices[j + 4] = c;
        indices[j + 5] = c + 1;
    }
}

engine::LineRenderer* ConeShape::DirectionLineRenderer() const { return _directionLineRenderer.Get(); }

// The line starts 0.5 before the inner radius and ends 0.5 past the outer one: radii 1 and 3 give
// 0.5 and 3.5 along up.
void ConeShape::UpdateDirectionLine() {
    const Vector3 up = GetTransform().Up();
    Shape::UpdateDirectionLine(_directionLineRenderer, _drawDirection, up * (_innerRadius - 0.5f),
                               up * (_radius + 0.5f));
}

void ConeShape::OnCreate() {
    Shape::OnCreate();
    // The line is not among the declared fields, so it is looked up again at creation.
    _directionLineRenderer = FindChildLine(DirectionLine);
}

void ConeShape::DeclareFields(engine::Declaration<ConeShape>& d) {
    d.Base<Shape>()
        .Field("_radius", &ConeShape::_radius)
        .Field("_innerRadius", &ConeShape::_innerRadius)
        .Field("_angle", &ConeShape::_angle)
        .Field("_drawDirection", &ConeShape::_drawDirection);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ConeShape);

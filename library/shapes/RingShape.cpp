/*
 * Builds a ring whose level of detail follows the length of its outer rim. Segments turns that
 * length into a count k, and the vertex, index and outline counts all follow from k. Redraw asks
 * for those counts before and after Draw, so Draw must fill exactly that many entries and must not
 * change the radius or the width.
 */
#include "library/shapes/RingShape.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

float RingShape::ClampRadius(float radius) {
    if (radius < 0) return 0;
    if (radius > MaxRadius) return MaxRadius;
    return radius;
}

void RingShape::SetRadius(float radius) {
    // Clamping comes before the comparison, so at radius 16 a request for 20 becomes 16 and causes
    // no redraw.
    radius = ClampRadius(radius);
    if (!Differs(_radius, radius)) return;
    _radius = radius;
    Redraw();
}

void RingShape::SetWidth(float width) {
    if (!Differs(_width, width)) return;
    _width = width;
    Redraw();
}

void RingShape::Set(float radius, float width) {
    if (!Differs(_radius, radius) && !Differs(_width, width)) return;
    _radius = ClampRadius(radius);
    _width = width;
    Redraw();
}

int32_t RingShape::Segments() const {
    // The default radius 1 and width 0.3 give an outer radius of 1.15 and a rim of about 7.23, so
    // 8 segments. Three is the fewest that still enclose an area.
    return CeilCount(OuterRadius() * 2.0f * engine::Math::PI / VerticesMaxDistance, 3);
}

int32_t RingShape::GetBordersLength(int32_t index) const {
    // Undoes VerticesLength, which is 3k + 2: 26 vertices give k = 8, hence 8 inner and 16 outer
    // points.
    const int32_t k = (VerticesLength() - 2) / 3;
    return index == 0 ? k : 2 * k;
}

void RingShape::Draw(std::span<Vector3, MaxVertices> vertices, BorderLoops& borders,
                     std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) {
    const int32_t v = VerticesLength();
    const int32_t k = (v - 2) / 3;
    const float ro = OuterRadius(), ri = InnerRadius();
    const float step = 2.0f * engine::Math::PI / static_cast<float>(k);
    const engine::Quaternion toOutline = OutlineInverseRotation();
    auto& inner = borders[0];
    auto& outer = borders[1];
    for (int32_t i = 0; i < k; ++i) {
        const float theta = step * static_cast<float>(i);
        const float half = step * (static_cast<float>(i) + 0.5f);
        const float c = std::cos(theta), s = std::sin(theta);
        // Each segment owns three vertices: outer start, inner start and outer middle. The
        // triangle list below relies on this order.
        const auto e = static_cast<std::size_t>(3 * i);
        const auto n = static_cast<std::size_t>(i);
        vertices[e] = Vector3(c * ro, 0, s * ro);
        vertices[e + 1] = Vector3(c * ri, 0, s * ri);
        vertices[e + 2] = Vector3(std::cos(half) * ro, 0, std::sin(half) * ro);
        inner[n] = toOutline * vertices[e + 1];
        outer[2 * n] = toOutline * vertices[e];
        outer[2 * n + 1] = toOutline * vertices[e + 2];
        const float u = static_cast<float>(i) / static_cast<float>(k);
        uvs[e] = engine::Vector2(u, 1);
        uvs[e + 1] = engine::Vector2(u, 0);
        uvs[e + 2] = engine::Vector2((static_cast<float>(i) + 0.5f) / static_cast<float>(k), 1);
    }
    const auto last = static_cast<std::size_t>(v);
    // The closing pair repeats the first two positions with u = 1. Sharing vertices 0 and 1
    // instead would make the texture run back from nearly 1 to 0 within the last segment.
    vertices[last - 2] = vertices[0];
    vertices[last - 1] = vertices[1];
    uvs[last - 2] = engine::Vector2(1, 1);
    uvs[last - 1] = engine::Vector2(1, 0);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t e = 3 * i;
        const auto j = static_cast<std::size_t>(9 * i);
        // e + 3 and e + 4 are the next segment's outer and inner start. With k = 8 the last
        // segment has e = 21 and so reaches 24 and 25, the closing pair.
        const int32_t tri[9] = {e + 2, e, e + 1, e + 2, e + 1, e + 4, e + 2, e + 4, e + 3};
        for (std::size_t t = 0; t < 9; ++t) indices[j + t] = tri[t];
    }
}

void RingShape::DeclareFields(engine::Declaration<RingShape>& d) {
    // The counts and the inner and outer radii are derived from these two fields, so nothing else
    // needs storing.
    d.Base<Shape>().Field("_radius", &RingShape::_radius).Field("_width", &RingShape::_width);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::RingShape);

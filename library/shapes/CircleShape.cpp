/*
 * Builds a flat disc in the local XZ plane from rim points at equal angles, joined by a triangle
 * fan. A changed radius triggers a redraw, and the vertex count follows from the radius. Draw
 * fills only the first VerticesLength entries of its fixed-size spans.
 */
#include "library/shapes/CircleShape.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

void CircleShape::SetRadius(float radius) {
    if (!Differs(_radius, radius)) return;
    _radius = radius;
    Redraw();
}

int32_t CircleShape::VerticesLength() const {
    // Rim length over the largest gap, rounded up: radius 1 gives 6.283 / 0.2 = 31.4, so 32
    // vertices.
    return CeilCount(_radius * 2.0f * engine::Math::PI / VerticesMaxDistance, 3);
}

void CircleShape::Draw(std::span<Vector3, MaxVertices> vertices, BorderLoops& borders,
                       std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) {
    const int32_t n = VerticesLength();
    const engine::Quaternion toOutline = OutlineInverseRotation();
    const float step = 2.0f * engine::Math::PI / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) {
        const float theta = step * static_cast<float>(i);
        const float c = std::cos(theta), s = std::sin(theta);
        const auto k = static_cast<std::size_t>(i);
        vertices[k] = Vector3(c * _radius, 0, s * _radius);
        borders[0][k] = toOutline * vertices[k];
        uvs[k] = engine::Vector2(c * 0.5f + 0.5f, s * 0.5f + 0.5f);
    }
    // A fan of n - 2 triangles, wound alike: n = 4 gives 0, 2, 1 and 0, 3, 2.
    for (int32_t t = 0; t <= n - 3; ++t) {
        const auto j = static_cast<std::size_t>(3 * t);
        indices[j] = 0;
        indices[j + 1] = t + 2;
        indices[j + 2] = t + 1;
    }
}

void CircleShape::DeclareFields(engine::Declaration<CircleShape>& d) {
    d.Base<Shape>().Field("_radius", &CircleShape::_radius);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::CircleShape);

/*
 * Draws a flat four-cornered figure and keeps an optional direction line in step with it. The
 * setters compare, store and then call Redraw, which comes back into Draw for the corners, the
 * outline loop, the texture coordinates and the two triangles. The direction line lies outside
 * that path, so setters that change the length or the flag for the line update it themselves.
 */
#include "library/shapes/RectangleShape.h"

#include "engine/core/Transform.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

void RectangleShape::SetLength(float length) {
    if (!Differs(_length, length)) return;
    _length = length;
    Redraw();
    UpdateDirectionLine();
}

void RectangleShape::SetWidth(float width) {
    if (!Differs(_width, width)) return;
    _width = width;
    // The direction line depends on the length alone, so it needs no update here.
    Redraw();
}

void RectangleShape::SetCenterOnEdge(bool centerOnEdge) {
    if (_centerOnEdge == centerOnEdge) return;
    _centerOnEdge = centerOnEdge;
    Redraw();
}

void RectangleShape::SetDrawDirection(bool draw) {
    _drawDirection = draw;
    UpdateDirectionLine();
}

void RectangleShape::Set(float length, float width) {
    if (!Differs(_length, length) && !Differs(_width, width)) return;
    _length = length;
    _width = width;
    Redraw();
    UpdateDirectionLine();
}

void RectangleShape::Set(float length, float width, bool centerOnEdge) {
    // Both comparisons must be made before the fields are overwritten. The two-argument Set
    // redraws when a size changed, so the redraw below is needed only when the flag alone changed.
    // On the defaults, Set(4, 1, true) makes the inner call return early and redraws once, here.
    const bool flagChanged = _centerOnEdge != centerOnEdge;
    const bool sizesUnchanged = !Differs(_length, length) && !Differs(_width, width);
    _centerOnEdge = centerOnEdge;
    Set(length, width);
    if (flagChanged && sizesUnchanged) Redraw();
}

void RectangleShape::Draw(std::span<Vector3, MaxVertices> vertices, BorderLoops& borders,
                          std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) {
    // With length 4 and width 1, w is 0.5 and l is 2, so z runs from -2 to 2. With the flag set,
    // the shift of 2 makes it run from 0 to 4.
    const float w = _width / 2, l = _length / 2;
    const Vector3 shift = _centerOnEdge ? Vector3::Forward() * l : Vector3::Zero();
    vertices[0] = Vector3(w, 0, -l) + shift;
    vertices[1] = Vector3(-w, 0, -l) + shift;
    vertices[2] = Vector3(-w, 0, l) + shift;
    vertices[3] = Vector3(w, 0, l) + shift;
    // The corners are in order around the rim, so the closed loop has no crossing lines. Swapping
    // y and z takes them into the outline renderer's turned space.
    for (std::size_t i = 0; i < 4; ++i) borders[0][i] = Vector3(vertices[i].x, vertices[i].z, 0);
    uvs[0] = engine::Vector2(1, 0);
    uvs[1] = engine::Vector2(0, 0);
    uvs[2] = engine::Vector2(0, 1);
    uvs[3] = engine::Vector2(1, 1);
    // The triangles share the diagonal from corner 0 to corner 2 and wind the same way round, so
    // both face the same side.
    constexpr int32_t Triangles[6] = {1, 2, 0, 2, 3, 0};
    for (std::size_t j = 0; j < 6; ++j) indices[j] = Triangles[j];
}

engine::LineRenderer* RectangleShape::DirectionLineRenderer() const { return _directionLineRenderer.Get(); }

void RectangleShape::UpdateDirectionLine() {
    Shape::UpdateDirectionLine(_directionLineRenderer, _drawDirection, Vector3::Zero(), GetTransform().Up() * _length);
}

void RectangleShape::DeclareFields(engine::Declaration<RectangleShape>& d) {
    d.Base<Shape>()
        .Field("_length", &RectangleShape::_length)
        .Field("_width", &RectangleShape::_width)
        .Field("_centerOnEdge", &RectangleShape::_centerOnEdge)
        .Field("_drawDirection", &RectangleShape::_drawDirection);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::RectangleShape);

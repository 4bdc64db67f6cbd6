#pragma once

#include "engine/core/Ref.h"
#include "library/shapes/Shape.h"

namespace library {

// A rectangle of Width across x and Length along z, centred on the origin or, with CenterOnEdge,
// starting at it and running forward (a lane marker ahead of something).
class RectangleShape : public Shape {
public:
    float Length() const { return _length; }
    void SetLength(float length);
    float Width() const { return _width; }
    void SetWidth(float width);
    bool CenterOnEdge() const { return _centerOnEdge; }
    void SetCenterOnEdge(bool centerOnEdge);
    bool DrawDirection() const { return _drawDirection; }
    void SetDrawDirection(bool draw);
    void Set(float length, float width);
    void Set(float length, float width, bool centerOnEdge);

    engine::LineRenderer* DirectionLineRenderer() const;

    int32_t VerticesLength() const override { return 4; }
    int32_t IndicesLength() const override { return 6; }

    static void DeclareFields(engine::Declaration<RectangleShape>& d);

protected:
    void Draw(std::span<engine::Vector3, MaxVertices> vertices, BorderLoops& borders,
              std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) override;

private:
    void UpdateDirectionLine();

    float _length = 4;                                         // editor-set
    float _width = 1;                                          // editor-set
    bool _centerOnEdge = false;                                // editor-set
    bool _drawDirection = false;                               // editor-set
    engine::Ref<engine::LineRenderer> _directionLineRenderer;  // not stored with the scene
};

}  // namespace library

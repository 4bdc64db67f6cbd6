#pragma once

#include "engine/core/Ref.h"
#include "library/shapes/Shape.h"

namespace library {

// A circular sector around the forward axis, from -Angle/2 to +Angle/2 (a field of view): solid
// from the centre while InnerRadius is below 0.1, otherwise cut out around the centre. Rim
// vertices lie at most VerticesMaxDistance apart, and there are always at least two.
class ConeShape : public Shape {
public:
    // Scene units along the rim.
    static constexpr float VerticesMaxDistance = 0.2f;
    // Below this inner radius the sector is solid.
    static constexpr float SolidBelowInnerRadius = 0.1f;

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float InnerRadius() const { return _innerRadius; }
    void SetInnerRadius(float innerRadius);
    // Degrees.
    float Angle() const { return _angle; }
    void SetAngle(float angle);
    bool DrawDirection() const { return _drawDirection; }
    void SetDrawDirection(bool draw);
    // NaN keeps a value; redraws whatever changed.
    void Set(float radius, float innerRadius, float angle);

    engine::LineRenderer* DirectionLineRenderer() const;

    int32_t VerticesLength() const override;
    int32_t IndicesLength() const override { return 3 * VerticesLength() - 6; }

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<ConeShape>& d);

protected:
    void Draw(std::span<engine::Vector3, MaxVertices> vertices, BorderLoops& borders,
              std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) override;

private:
    int32_t Segments() const;
    void UpdateDirectionLine();

    float _radius = 4;                                         // editor-set
    float _innerRadius = 0;                                    // editor-set
    float _angle = 90;                                         // editor-set
    bool _drawDirection = false;                               // editor-set
    engine::Ref<engine::LineRenderer> _directionLineRenderer;  // not stored with the scene
};

}  // namespace library

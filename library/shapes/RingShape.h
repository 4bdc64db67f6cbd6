#pragma once

#include "library/shapes/Shape.h"

namespace library {

// An annulus of Width around the circle of Radius, with two outline loops: the inner circle
// (loop 0) and the outer one (loop 1, twice as many points). Each of its k segments is a fan of
// three triangles around a vertex halfway along its outer arc.
class RingShape : public Shape {
public:
    // Scene units along the outer rim.
    static constexpr float VerticesMaxDistance = 1.0f;
    // The radius is kept within this range.
    static constexpr float MaxRadius = 16.0f;

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Width() const { return _width; }
    void SetWidth(float width);
    void Set(float radius, float width);
    float InnerRadius() const { return _radius - _width / 2; }
    float OuterRadius() const { return _radius + _width / 2; }

    int32_t VerticesLength() const override { return 3 * Segments() + 2; }
    int32_t IndicesLength() const override { return 3 * VerticesLength() - 6; }
    int32_t BordersLengthCount() const override { return 2; }
    int32_t GetBordersLength(int32_t index) const override;

    static void DeclareFields(engine::Declaration<RingShape>& d);

protected:
    void Draw(std::span<engine::Vector3, MaxVertices> vertices, BorderLoops& borders,
              std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) override;

private:
    int32_t Segments() const;
    static float ClampRadius(float radius);

    float _radius = 1;    // editor-set, 0.1 to 10
    float _width = 0.3f;  // editor-set, 0.1 to 10
};

}  // namespace library

#pragma once

#include "library/shapes/Shape.h"

namespace library {

// A disc: a fan from its first rim vertex (there is no centre vertex), with rim vertices at most
// VerticesMaxDistance apart and never fewer than three.
class CircleShape : public Shape {
public:
    // Scene units along the rim.
    static constexpr float VerticesMaxDistance = 0.2f;

    float Radius() const { return _radius; }
    void SetRadius(float radius);

    int32_t VerticesLength() const override;
    int32_t IndicesLength() const override { return 3 * VerticesLength() - 6; }

    static void DeclareFields(engine::Declaration<CircleShape>& d);

protected:
    void Draw(std::span<engine::Vector3, MaxVertices> vertices, BorderLoops& borders,
              std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) override;

private:
    float _radius = 1;  // editor-set, 0.1 to 10
};

}  // namespace library

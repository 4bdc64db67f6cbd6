#pragma once

#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Gradient.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/Renderer.h"

namespace engine {

template <class T>
class Declaration;

// A ribbon through a list of points, open or looped, in world space or in the object's space.
// Width and colour run from start to end along the line's length (or follow the width curve and
// the colour gradient when set). View alignment turns the ribbon to the camera; TransformZ lays
// it flat across the object's z axis (outlines on the ground).
class LineRenderer final : public Renderer {
public:
    LineRenderer();

    int32_t PositionCount() const { return static_cast<int32_t>(_positions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int32_t count);
    Vector3 GetPosition(int32_t index) const;
    // Throws ArgumentOutOfRangeError for an index outside the point count.
    void SetPosition(int32_t index, const Vector3& position);
    void SetPositions(std::vector<Vector3> positions);
    const std::vector<Vector3>& Positions() const { return _positions; }

    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool UseWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool world) { _useWorldSpace = world; }
    LineAlignment Alignment() const { return _alignment; }
    void SetAlignment(LineAlignment alignment) { _alignment = alignment; }

    float WidthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(float width) { _widthMultiplier = width; }
    float StartWidth() const { return _startWidth; }
    void SetStartWidth(float width) { _startWidth = width, _useWidthCurve = false; }
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float width) { _endWidth = width, _useWidthCurve = false; }
    const AnimationCurve& WidthCurve() const { return _widthCurve; }
    void SetWidthCurve(AnimationCurve curve) { _widthCurve = std::move(curve), _useWidthCurve = true; }

    Color StartColor() const { return _startColor; }
    void SetStartColor(const Color& c) { _startColor = c, _useGradient = false; }
    Color EndColor() const { return _endColor; }
    void SetEndColor(const Color& c) { _endColor = c, _useGradient = false; }
    const Gradient& ColorGradient() const { return _gradient; }
    void SetColorGradient(Gradient gradient) { _gradient = std::move(gradient), _useGradient = true; }

    // Kept for the scenes that set them; corners are mitred and caps are square.
    int32_t NumCornerVertices() const { return _cornerVertices; }
    void SetNumCornerVertices(int32_t n) { _cornerVertices = n; }
    int32_t NumCapVertices() const { return _capVertices; }
    void SetNumCapVertices(int32_t n) { _capVertices = n; }

    Bounds WorldBounds() const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;

    static const std::shared_ptr<Material>& DefaultMaterial();
    static void DeclareFields(Declaration<LineRenderer>& d);

private:
    std::vector<Vector3> _positions;
    bool _loop = false;
    bool _useWorldSpace = true;
    LineAlignment _alignment = LineAlignment::View;
    float _widthMultiplier = 1.0f;
    float _startWidth = 1.0f, _endWidth = 1.0f;
    AnimationCurve _widthCurve;
    bool _useWidthCurve = false;
    Color _startColor = Color::White(), _endColor = Color::White();
    Gradient _gradient;
    bool _useGradient = false;
    int32_t _cornerVertices = 0, _capVertices = 0;
    Mesh _mesh;
};

}  // namespace engine

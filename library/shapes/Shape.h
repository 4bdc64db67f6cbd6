#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class LineRenderer;
class Mesh;
class MeshFilter;
class MeshRenderer;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// A flat figure on the object's x-z plane: a filled mesh and, when the outline width is above 0,
// looped outline renderers on children named "Outline" (or "Outline 0", "Outline 1", ... for
// figures with several loops) that float AltitudeShift above the fill. A subclass says how many
// vertices, indices and outline points it needs and writes them into buffers every shape shares;
// this class copies them into the mesh and the outlines.
//
// The shared buffers are never grown: a redraw whose counts do not fit them is refused with an
// error line and leaves the mesh and the outlines as they were. Outline points are written in the
// outline renderer's own space, which is turned 90 degrees about x: a ground point (x, 0, z) of
// the shape is the renderer's (x, z, 0), which is what OutlineInverseRotation() gives.
class Shape : public engine::Component {
public:
    static constexpr int32_t MaxVertices = 1024;
    static constexpr int32_t MaxIndices = 4096;
    static constexpr int32_t MaxBorders = 16;
    static constexpr int32_t MaxBorderPoints = 256;
    // Scene units along the shape's up axis.
    static constexpr float AltitudeShift = 0.01f;

    using BorderLoop = std::array<engine::Vector3, MaxBorderPoints>;
    using BorderLoops = std::array<BorderLoop, MaxBorders>;

    // The buffers every shape draws into (made once, on first use). A redraw fills them and copies
    // them out at once; they hold nothing between redraws.
    static std::span<engine::Vector3, MaxVertices> Vertices();
    static BorderLoops& Borders();
    static std::span<engine::Vector2, MaxVertices> UVs();
    static std::span<int32_t, MaxIndices> Indices();

    virtual int32_t VerticesLength() const = 0;
    virtual int32_t IndicesLength() const = 0;
    virtual int32_t BordersLengthCount() const { return 1; }
    virtual int32_t GetBordersLength(int32_t index) const;

    // The first outline renderer, or none.
    engine::LineRenderer* DefaultLineRenderer() const;
    // The colour of the mesh renderer's own material; none without renderer or material.
    std::optional<engine::Color> FillColor() const;
    void SetFillColor(const std::optional<engine::Color>& color);
    // Reads the default outline renderer's own material colour; writes every outline's start
    // and end colour.
    std::optional<engine::Color> OutlineColor() const;
    void SetOutlineColor(const std::optional<engine::Color>& color);
    float OutlineWidth() const { return _outlineWidth; }
    // Crossing between 0 and a positive width makes or removes the outline objects.
    void SetOutlineWidth(float width);
    engine::Quaternion OutlineInverseRotation() const;

    // The fill and the outlines from the subclass's Draw.
    void Redraw();
    void Initialize();
    void UpdateOutlineSetup();

    // The shape's own mesh (none before the first redraw).
    engine::Mesh* ShapeMesh() const { return _mesh.get(); }
    // The outline list: none until set up, empty when the width is 0.
    const std::optional<std::vector<engine::Ref<engine::LineRenderer>>>& LineRenderers() const {
        return _lineRenderers;
    }

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<Shape>& d);

protected:
    static constexpr std::string_view DirectionLine = "DirectionLine";

    Shape() = default;
    virtual void Draw(std::span<engine::Vector3, MaxVertices> vertices, BorderLoops& borders,
                      std::span<engine::Vector2, MaxVertices> uvs, std::span<int32_t, MaxIndices> indices) = 0;

    // Setters compare with this: smaller changes are not worth a redraw.
    static bool Differs(float a, float b) { return !(std::fabs(a - b) < 0.000001f); }
    // ceil(x), at least minimum; NaN and negative values give the minimum, and huge ones a count
    // the buffers refuse instead of an overflow.
    static int32_t CeilCount(float x, int32_t minimum);

    // The direction line of the cone and the rectangle: a two-point copy of the "Outline" child
    // named "DirectionLine", made or removed as drawDirection says, its points set from p0, p1.
    void UpdateDirectionLine(engine::Ref<engine::LineRenderer>& held, bool drawDirection, const engine::Vector3& p0,
                             const engine::Vector3& p1);
    engine::LineRenderer* FindChildLine(std::string_view name) const;

private:
    bool FitsBuffers() const;
    void ConfigureOutline(engine::LineRenderer& line) const;

    float _outlineWidth = 0.15f;  // editor-set
    engine::Ref<engine::MeshFilter> _meshFilter;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    std::optional<std::vector<engine::Ref<engine::LineRenderer>>> _lineRenderers;
    std::shared_ptr<engine::Mesh> _mesh;
};

}  // namespace library

/*
 * Turns a subclass's counts and Draw output into a filled mesh and a set of outline renderers.
 * Initialize finds or adds the mesh components, sets up the outline children and ends in Redraw,
 * which checks the counts, lets the subclass fill the shared buffers and copies them out. The
 * outline list carries state of its own: no list means the shape was never set up, while an empty
 * one means it has no outline. Width changes go through UpdateOutlineSetup, and new outlines stay
 * without points until the next Redraw.
 */
#include "library/shapes/Shape.h"

#include <cmath>
#include <string>

#include "engine/content/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::LineRenderer;
using engine::Vector3;

namespace {

struct SharedBuffers {
    std::array<Vector3, Shape::MaxVertices> vertices;
    Shape::BorderLoops borders;
    std::array<engine::Vector2, Shape::MaxVertices> uvs;
    std::array<int32_t, Shape::MaxIndices> indices;
};

// All shapes get this same block, so what one Draw wrote must be copied out before another shape
// draws.
SharedBuffers& Buffers() {
    static SharedBuffers* buffers = new SharedBuffers();  // lives as long as the process
    return *buffers;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::span<Vector3, Shape::MaxVertices> Shape::Vertices() { return Buffers().vertices; }
Shape::BorderLoops& Shape::Borders() { return Buffers().borders; }
std::span<engine::Vector2, Shape::MaxVertices> Shape::UVs() { return Buffers().uvs; }
std::span<int32_t, Shape::MaxIndices> Shape::Indices() { return Buffers().indices; }

// Fits a figure whose single outline passes through each vertex once. Figures with other outlines
// override it.
int32_t Shape::GetBordersLength(int32_t /*index*/) const { return VerticesLength(); }

int32_t Shape::CeilCount(float x, int32_t minimum) {
    // The negated comparison is also true for NaN, which would otherwise reach the cast to int.
    // With a minimum of 3, 2.5 gives 3 and 7.23 gives 8.
    if (!(x > static_cast<float>(minimum))) return minimum;
    // Far beyond every buffer, but still an int: the buffer check refuses it.
    if (x > 1.0e8f) return 100000000;
    return static_cast<int32_t>(std::ceil(x));
}

LineRenderer* Shape::DefaultLineRenderer() const {
    if (!_lineRenderers || _lineRenderers->empty()) return nullptr;
    return (*_lineRenderers)[0].Get();
}

std::optional<engine::Color> Shape::FillColor() const {
    engine::MeshRenderer* renderer = _meshRenderer.Get();
    if (renderer == nullptr) return std::nullopt;
    engine::Material* material = renderer->GetMaterial();
    if (material == nullptr) return std::nullopt;
    return material->GetColor();
}

void Shape::SetFillColor(const std::optional<engine::Color>& color) {
    engine::MeshRenderer* renderer = _meshRenderer.Get();
    if (renderer == nullptr || !color) return;
    if (engine::Material* material = renderer->GetMaterial()) material->SetColor(*color);
}

std::optional<engine::Color> Shape::OutlineColor() const {
    LineRenderer* line = DefaultLineRenderer();
    if (line == nullptr) return std::nullopt;
    engine::Material* material = line->GetMaterial();
    if (material == nullptr) return std::nullopt;
    return material->GetColor();
}

void Shape::SetOutlineColor(const std::optional<engine::Color>& color) {
    // Initialize leaves a list behind even when the width is 0, so the loop below can dereference
    // it.
    if (!_lineRenderers) Initialize();
    if (!color) return;
    for (const auto& ref : *_lineRenderers) {
        if (LineRenderer* line = ref.Get()) {
            line->SetStartColor(*color);
            line->SetEndColor(*color);
        }
    }
}

void Shape::SetOutlineWidth(float width) {
    // Stored first, because the setup calls below read the field and not the parameter.
    _outlineWidth = width;
    if (!_lineRenderers) {
        // Initialize ends with a redraw of its own, so this branch needs none.
        Initialize();
    } else if (_lineRenderers->empty() && width > 0) {
        UpdateOutlineSetup();
        // New outline renderers have no points of the shape yet.
        Redraw();
    } else if (!_lineRenderers->empty() && width <= 0) {
        UpdateOutlineSetup();
    }
    // Each path above leaves a list, possibly empty. A change from one positive width to another
    // comes straight here and needs neither new objects nor a redraw.
    for (const auto& ref : *_lineRenderers)
        if (LineRenderer* line = ref.Get()) line->SetWidthMultiplier(width);
}

engine::Quaternion Shape::OutlineInverseRotation() const {
    LineRenderer* line = DefaultLineRenderer();
    if (line == nullptr) return engine::Quaternion::Identity();
    // Undoes the turn given in ConfigureOutline, so a subclass can compute points on the ground
    // plane and convert them for the renderer.
    return engine::Quaternion::Inverse(line->GetTransform().LocalRotation());
}

// Runs before Draw because the buffers have a fixed size and Draw writes by index. The outline
// limit can be reached long before the vertex limit: a ring of radius 16 and width 10 has 132
// segments and 398 vertices, which fit, but its outer loop needs 264 points and is refused.
bool Shape::FitsBuffers() const {
    const int32_t vertices = VerticesLength();
    const int32_t indices = IndicesLength();
    const int32_t loops = BordersLengthCount();
    std::string problem;
    if (vertices < 0 || vertices > MaxVertices)
        problem = std::to_string(vertices) + " vertices (at most " + std::to_string(MaxVertices) + ")";
    else if (indices < 0 || indices > MaxIndices)
        problem = std::to_string(indices) + " indices (at most " + std::to_string(MaxIndices) + ")";
    else if (loops < 0 || loops > MaxBorders)
        problem = std::to_string(loops) + " outline loops (at most " + std::to_string(MaxBorders) + ")";
    // The empty check skips the loop if a count has already failed and otherwise stops it at the
    // first loop that is too long, so the message names one problem.
    for (int32_t i = 0; problem.empty() && i < loops; ++i) {
        const int32_t points = GetBordersLength(i);
        if (points < 0 || points > MaxBorderPoints)
            problem = std::to_string(points) + " points in outline loop " + std::to_string(i) + " (at most " +
                      std::to_string(MaxBorderPoints) + ")";
    }
    if (problem.empty()) return true;
    engine::Log::Error(std::string(TypeInfo().name) + " on '" + std::string(Owner().Name()) + "' needs " + problem +
                           "; the shape is not redrawn.",
                       this);
    return false;
}

void Shape::Redraw() {
    if (!FitsBuffers()) return;
    // The mesh is not among the declared fields, so a loaded shape starts without one. Making it
    // here and handing it to the filter on each redraw covers that case and a mesh destroyed in
    // the meantime.
    if (!_mesh || !_mesh->IsAlive()) _mesh = std::make_shared<engine::Mesh>();
    if (engine::MeshFilter* filter = _meshFilter.Get()) filter->SetSharedMesh(_mesh);

    SharedBuffers& b = Buffers();
    Draw(b.vertices, b.borders, b.uvs, b.indices);

    engine::MeshRenderer* renderer = _meshRenderer.Get();
    // Without a material the fill is left alone, but the outlines below are still updated.
    if (renderer != nullptr && renderer->MaterialCount() > 0) {
        const auto vertices = static_cast<std::size_t>(VerticesLength());
        // Cleared first, so that old triangles never point past the end of a shorter vertex array.
        // The new vertices then go in before the triangles that index them.
        _mesh->Clear();
        _mesh->SetVertices(std::span<const Vector3>(b.vertices.data(), vertices));
        _mesh->SetTriangles(std::span<const int32_t>(b.indices.data(), static_cast<std::size_t>(IndicesLength())), 0,
                            true, 0);
        _mesh->SetUV(std::span<const engine::Vector2>(b.uvs.data(), vertices));
        _mesh->RecalculateNormals();
    }

    if (!_lineRenderers) return;
    const int32_t loops = BordersLengthCount();
    // Renderer i shows loop i. The list and the loop count can differ, so the smaller one ends the
    // copying.
    for (int32_t i = 0; i < static_cast<int32_t>(_lineRenderers->size()) && i < loops; ++i) {
        LineRenderer* line = (*_lineRenderers)[static_cast<std::size_t>(i)].Get();
        if (line == nullptr || line->MaterialCount() == 0) continue;
        const int32_t points = GetBordersLength(i);
        // The count is set before the points so that each index written below exists.
        line->SetPositionCount(points);
        const BorderLoop& loop = b.borders[static_cast<std::size_t>(i)];
        for (int32_t p = 0; p < points; ++p) line->SetPosition(p, loop[static_cast<std::size_t>(p)]);
    }
}

void Shape::OnCreate() {
    // These three references are declared fields, so a shape restored with all of them only needs
    // its mesh drawn again. One added by script lacks them and gets the full setup.
    if (!_meshFilter || !_meshRenderer || !_lineRenderers)
        Initialize();
    else
        Redraw();
}

void Shape::Initialize() {
    // The shape's object must carry both; a script that adds only the shape gets them too.
    engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) renderer = &Owner().AddComponent<engine::MeshRenderer>();
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    if (filter == nullptr) filter = &Owner().AddComponent<engine::MeshFilter>();
    _meshRenderer = renderer;
    _meshFilter = filter;
    if (!_mesh || !_mesh->IsAlive()) _mesh = std::make_shared<engine::Mesh>();

    // Must come before the Redraw at the end, which copies points only into renderers already in
    // the list.
    UpdateOutlineSetup();

    renderer->SetUseLightProbes(false);
    renderer->SetUseReflectionProbes(false);
    renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    renderer->SetReceiveShadows(false);
    Owner().SetActive(true);
    Redraw();
}

void Shape::UpdateOutlineSetup() {
    engine::Transform& self = GetTransform();
    if (_outlineWidth <= 0) {
        if (_lineRenderers) {
            for (auto it = _lineRenderers->rbegin(); it != _lineRenderers->rend(); ++it) {
                if (LineRenderer* line = it->Get()) {
                    // Inactive at once, so that a width made positive again within this frame
                    // makes new outlines instead of taking back these, which are on their way out.
                    line->Owner().SetActive(false);
                    engine::Object::Destroy(&line->Owner());
                }
            }
            _lineRenderers->clear();
        } else {
            // An empty list records that setup has run and no outline is wanted. Without it,
            // OnCreate and SetOutlineWidth would take the shape for one never set up.
            _lineRenderers.emplace();
        }
        return;
    }

    const int32_t loops = BordersLengthCount();
    bool reuse = false;
    if (_lineRenderers) {
        std::vector<LineRenderer*> found;
        Owner().GetComponentsInChildren<LineRenderer>(found, false);
        _lineRenderers->clear();
        for (LineRenderer* line : found) _lineRenderers->emplace_back(line);
        // Going backwards keeps an erase from shifting entries not yet visited. The test comes
        // before the decrement, so the unsigned index ends at 0.
        for (std::size_t i = _lineRenderers->size(); i-- > 0;) {
            LineRenderer* line = (*_lineRenderers)[i].Get();
            // The search covers children, so a nested shape's outlines can turn up too, and the
            // parent test drops them. The name test drops the direction line.
            if (line == nullptr || !StartsWith(line->Owner().Name(), "Outline") ||
                line->GetTransform().Parent() != &self)
                _lineRenderers->erase(_lineRenderers->begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Existing outlines are kept only when there is one for each loop, since Redraw pairs them
        // by position.
        reuse = static_cast<int32_t>(_lineRenderers->size()) == loops;
    }
    if (!reuse) {
        _lineRenderers.emplace();
        for (int32_t i = 0; i < loops; ++i) {
            // A single outline gets the plain name because UpdateDirectionLine looks for exactly
            // "Outline". Two loops give "Outline 0" and "Outline 1".
            std::string name = loops == 1 ? std::string("Outline") : "Outline " + std::to_string(i);
            engine::SceneObject& object = engine::SceneObject::Create(std::move(name));
            LineRenderer& line = object.AddComponent<LineRenderer>();
            _lineRenderers->emplace_back(&line);
            object.GetTransform().SetParent(&self, false);
        }
    }
    // Reused renderers are configured as well, so they take on the current width and settings.
    for (const auto& ref : *_lineRenderers)
        if (LineRenderer* line = ref.Get()) ConfigureOutline(*line);
}

void Shape::ConfigureOutline(LineRenderer& line) const {
    engine::Transform& t = line.GetTransform();
    // The turn lays the renderer's x-y plane on the shape's x-z plane. It must stay in step with
    // the points subclasses write, either through OutlineInverseRotation or by swapping y and z.
    t.SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    // The small lift keeps the outline from sharing a plane with the fill, where the two would
    // flicker.
    t.SetLocalPosition(Vector3::Up() * AltitudeShift);
    line.SetLoop(true);
    // Points are local to the child, so the outline follows the object as it moves without a
    // redraw.
    line.SetUseWorldSpace(false);
    line.SetAlignment(engine::LineAlignment::TransformZ);
    line.SetUseLightProbes(false);
    line.SetShadowCastingMode(engine::ShadowCastingMode::Off);
    line.SetUseReflectionProbes(false);
    line.SetReceiveShadows(false);
    line.SetWidthMultiplier(_outlineWidth);
}

// Looks at direct children only. A child with the right name but no line renderer does not end the
// search.
LineRenderer* Shape::FindChildLine(std::string_view name) const {
    engine::Transform& self = GetTransform();
    for (std::size_t i = 0; i < self.ChildCount(); ++i) {
        engine::Transform& child = self.GetChild(i);
        if (child.Owner().Name() != name || !child.Owner().IsAlive()) continue;
        if (LineRenderer* line = child.Owner().GetComponent<LineRenderer>()) return line;
    }
    return nullptr;
}

void Shape::UpdateDirectionLine(engine::Ref<LineRenderer>& held, bool drawDirection, const Vector3& p0,
                                const Vector3& p1) {
    if (!drawDirection) {
        // Destroyed at once and not merely scheduled, so switching the line back on in the same
        // frame does not pick up the old child by its name.
        if (LineRenderer* line = held.Get()) engine::Object::DestroyImmediate(&line->Owner());
        held.Reset();
        return;
    }
    if (!held) {
        // The held reference is not stored with the scene, but the child may be. Looking for it by
        // name first avoids making a second line beside it.
        if (LineRenderer* line = FindChildLine(DirectionLine)) {
            held = line;
        } else if (LineRenderer* outline = FindChildLine("Outline")) {
            LineRenderer& copy = engine::Cloner::Clone(*outline, &GetTransform());
            // The copy brings the outline's closed loop and its points, so both are cut down to a
            // plain two-point line.
            copy.SetPositionCount(2);
            copy.SetLoop(false);
            // Renaming matters: a name starting with "Outline" would let UpdateOutlineSetup count
            // this line among the outlines.
            copy.Owner().SetName(std::string(DirectionLine));
            held = &copy;
        } else {
            // The line copies its look from the outline; without one (outline width 0) there is
            // nothing to copy, and a line of width 0 would not show anyway.
            engine::Log::Warning(std::string(TypeInfo().name) + " on '" + std::string(Owner().Name()) +
                                     "' has no Outline child to copy its direction line from; none is drawn.",
                                 this);
            return;
        }
    }
    if (LineRenderer* line = held.Get()) {
        if (line->PositionCount() != 2) line->SetPositionCount(2);
        line->SetPosition(0, p0);
        line->SetPosition(1, p1);
    }
}

void Shape::DeclareFields(engine::Declaration<Shape>& d) {
    // Storing the references lets a loaded shape find its renderers again without a new setup.
    // Subclasses add their own fields after these through Base<Shape>().
    d.Field("_outlineWidth", &Shape::_outlineWidth)
        .Field("_meshFilter", &Shape::_meshFilter)
        .Field("_meshRenderer", &Shape::_meshRenderer)
        .Field("_lineRenderers", &Shape::_lineRenderers);
}

}  // namespace library

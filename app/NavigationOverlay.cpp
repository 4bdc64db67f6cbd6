/*
 * Draws navigation data using ordinary mesh and line components. OnStart prepares the mesh and
 * materials that the later steps fill and hand out, so it has to run first. Each late frame then
 * redraws the agents' paths, while the mesh and links are read again only when a countdown runs
 * out. Lines are pooled: they are created on demand as children of this object, reused by index,
 * and emptied instead of destroyed when there is nothing to show.
 */
#include "app/NavigationOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/NavigationShowcase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/navigation/NavigationAgent.h"

using engine::Color;
using engine::Vector3;

namespace {

// Ground, GroundSlow, Flight.
constexpr int32_t AreaCount = 3;
// Indexed by area. OnStart turns these into materials in the same order, so entry n colours
// submesh n.
const Color AreaColours[AreaCount] = {Color(0.2f, 0.55f, 1.0f, 0.45f), Color(0.95f, 0.45f, 0.1f, 0.6f),
                                      Color(0.7f, 0.3f, 0.95f, 0.5f)};
const Color PathColours[3] = {Color(1.0f, 0.9f, 0.2f, 1), Color(1.0f, 0.55f, 0.15f, 1), Color(0.95f, 0.15f, 0.2f, 1)};
// How much of each triangle is drawn (toward its middle): the rest is the gap that shows edges.
constexpr float Fill = 0.9f;
// An odd count puts one point exactly at the top of the arc.
constexpr int32_t ArcPoints = 9;

// The line works in world space, so its parent groups it without shifting its points. It has no
// points, and so draws nothing, until the caller sets some.
engine::LineRenderer& AddLine(engine::Transform& parent, const char* name, const std::shared_ptr<engine::Material>& m,
                              const Color& colour, float width) {
    engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
    auto& line = o.AddComponent<engine::LineRenderer>();
    line.SetSharedMaterial(m);
    line.SetUseWorldSpace(true);
    line.SetStartColor(colour);
    line.SetEndColor(colour);
    line.SetStartWidth(width);
    line.SetEndWidth(width);
    line.SetPositionCount(0);
    return line;
}

}  // namespace

void NavigationOverlay::OnStart() {
    _mesh = std::make_shared<engine::Mesh>();
    _mesh->SetName("Navigation Overlay");
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    // Components already placed on the object are reused; missing ones are added.
    if (filter == nullptr) filter = &Owner().AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(_mesh);
    engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) renderer = &Owner().AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const Color& c : AreaColours) {
        auto m = std::make_shared<engine::Material>("Unlit/Transparent");
        m->SetColor(c);
        materials.push_back(std::move(m));
    }
    renderer->SetSharedMaterials(std::move(materials));
    renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    renderer->SetReceiveShadows(false);
    _lineMaterial = std::make_shared<engine::Material>("Unlit/VertexColor");
}

void NavigationOverlay::OnLateFrame() {
    // The countdown starts at 0, so the first late frame reads the mesh at once. It is reset, not
    // topped up, so a long frame causes one refresh and not several.
    _untilRefresh -= engine::Time::DeltaTime();
    if (_untilRefresh <= 0) {
        _untilRefresh = RefreshInterval;
        RefreshMesh();
    }
    RefreshPaths();
}

void NavigationOverlay::RefreshMesh() {
    const engine::NavMeshTriangulation t = engine::NavMesh::CalculateTriangulation(_agentTypeID);
    std::vector<Vector3> vertices;
    std::array<std::vector<int32_t>, AreaCount> triangles;
    // One vertex per index: every triangle gets its own shrunken corners, so neighbours cannot
    // share any.
    vertices.reserve(t.indices.size());
    const Vector3 lift(0, Lift, 0);
    for (std::size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        const Vector3 a = t.vertices[static_cast<std::size_t>(t.indices[i])];
        const Vector3 b = t.vertices[static_cast<std::size_t>(t.indices[i + 1])];
        const Vector3 c = t.vertices[static_cast<std::size_t>(t.indices[i + 2])];
        // Each corner moves a tenth of the way to the centroid. For (0,0), (3,0), (0,3) the middle
        // is (1,1), and the first corner lands on (0.1, 0.1).
        const Vector3 middle = (a + b + c) / 3.0f;
        const auto first = static_cast<int32_t>(vertices.size());
        for (const Vector3& v : {a, b, c}) vertices.push_back(middle + (v - middle) * Fill + lift);
        // There is one area per triangle, hence i / 3. Clamping keeps the list index valid: an
        // area of 7 is drawn as 2, a negative one as 0.
        const int32_t area = std::clamp(t.areas[i / 3], 0, AreaCount - 1);
        auto& list = triangles[static_cast<std::size_t>(area)];
        // The mesh's triangles wind either way; both windings are drawn so none faces away.
        list.insert(list.end(), {first, first + 1, first + 2, first, first + 2, first + 1});
    }
    // Vertices go in before the triangles that index them. Every submesh is then set, even with an
    // empty list, so an area that has vanished leaves no old triangles behind.
    _mesh->SetVertices(std::move(vertices));
    _mesh->SetSubMeshCount(AreaCount);
    for (int32_t area = 0; area < AreaCount; ++area)
        _mesh->SetTriangles(triangles[static_cast<std::size_t>(area)], area);

    // Links come as pairs of points, start then end.
    const std::size_t linkCount = t.links.size() / 2;
    while (_links.size() < linkCount)
        _links.emplace_back(&AddLine(GetTransform(), "Link", _lineMaterial, Color(1, 1, 1, 1), 0.12f));
    for (std::size_t i = 0; i < _links.size(); ++i) {
        engine::LineRenderer* line = _links[i].Get();
        // A line that no longer exists keeps its slot, so the indices of the others stay the same.
        if (line == nullptr) continue;
        if (i >= linkCount) {
            line->SetPositionCount(0);
            continue;
        }
        // An arc from end to end, as high as a third of its length.
        const Vector3 s = t.links[2 * i], e = t.links[2 * i + 1];
        // The factor 4f(1 - f) below is 0 at both ends and 1 in the middle. A link 6 long gets
        // height 2: it rises 1.5 at a quarter of the way and 2 at half.
        const float height = Vector3::Distance(s, e) / 3;
        std::vector<Vector3> points;
        for (int32_t k = 0; k < ArcPoints; ++k) {
            const float f = static_cast<float>(k) / (ArcPoints - 1);
            points.push_back(s + (e - s) * f + Vector3(0, Lift + height * 4 * f * (1 - f), 0));
        }
        line->SetPositions(std::move(points));
    }
}

void NavigationOverlay::RefreshPaths() {
    const NavigationShowcase* showcase = _showcase.Get();
    if (showcase == nullptr) return;
    const auto& agents = showcase->Agents();
    // Line i belongs to agent i. The colour is picked once, when the line is made, and a missing
    // agent falls back to the first colour; sizes must stay within PathColours.
    while (_paths.size() < agents.size()) {
        const library::NavigationAgent* agent = agents[_paths.size()].Get();
        const int32_t size = agent != nullptr ? static_cast<int32_t>(agent->Size()) : 0;
        _paths.emplace_back(&AddLine(GetTransform(), "Path", _lineMaterial, PathColours[size], 0.1f));
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const library::NavigationAgent* agent = agents[i].Get();
        engine::LineRenderer* line = _paths[i].Get();
        if (line == nullptr) continue;
        if (agent == nullptr || !agent->IsUpdatingMove()) {
            line->SetPositionCount(0);
            continue;
        }
        // From where the agent stands through the corners it has still to reach.
        const auto corners = agent->Corners();
        std::vector<Vector3> points{agent->PositionCenter() + Vector3(0, 2 * Lift, 0)};
        // Corner 0 is skipped because the agent's own position replaces it. With four corners, an
        // index of 0 or 1 adds corners 1 to 3, and an index of 3 adds just the last. Twice the
        // lift keeps paths above the drawn mesh.
        for (std::size_t k = static_cast<std::size_t>(std::max(agent->CornerIndex(), 1)); k < corners.size(); ++k)
            points.push_back(corners[k] + Vector3(0, 2 * Lift, 0));
        line->SetPositions(std::move(points));
    }
}

void NavigationOverlay::DeclareFields(engine::Declaration<NavigationOverlay>& d) {
    d.Field("_agentTypeID", &NavigationOverlay::_agentTypeID).Field("_showcase", &NavigationOverlay::_showcase);
}

GR_REGISTER_COMPONENT(NavigationOverlay);

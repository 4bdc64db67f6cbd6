/*
 * Builds circle, cone, rectangle and ring shapes in a test world and checks their meshes, outline
 * renderers, colours and direction lines. A shape draws itself as soon as it is added and again
 * inside its setters, so most checks follow a setter directly. Removing outline objects is
 * different: those tests step the world before they look at the children. Mesh versions tell
 * whether a redraw took place, and component addresses tell whether an object was reused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "library/shapes/CircleShape.h"
#include "library/shapes/ConeShape.h"
#include "library/shapes/MeshSerializer.h"
#include "library/shapes/RectangleShape.h"
#include "library/shapes/RingShape.h"

using engine::Color;
using engine::LineRenderer;
using engine::Vector3;
using engine::testing::TestWorld;
using namespace library;

namespace {

// Passed as a size to see which setters ignore it and which take it: the cone keeps its old value,
// the circle falls to its smallest mesh.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Every test gets its own world, so objects and logged messages from one test do not reach the
// next.
class ShapesTest : public ::testing::Test {
public:
    // A shape as scenes carry it: a mesh filter and a renderer with a material, then the shape.
    template <class S>
    S& Make(std::string name = "Shape") {
        engine::SceneObject& o = world.Create(std::move(name));
        o.AddComponent<engine::MeshFilter>();
        // The material has to be in place before the shape is added, because a shape that starts
        // without one leaves its mesh empty.
        o.AddComponent<engine::MeshRenderer>().SetSharedMaterial(std::make_shared<engine::Material>("Unlit/Color"));
        return o.AddComponent<S>();
    }
    // Lists the living children in child order. Objects that are no longer alive are skipped, so
    // one that is still attached while being removed does not appear.
    static std::vector<std::string> ChildNames(const Shape& s) {
        std::vector<std::string> names;
        const engine::Transform& t = s.GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i)
            if (t.GetChild(i).Owner().IsAlive()) names.emplace_back(t.GetChild(i).Owner().Name());
        return names;
    }
    // Needs an outline to exist: it opens the optional list and dereferences entry i without
    // checking, so assert the list size first where the outline may be missing.
    static LineRenderer& Line(const Shape& s, std::size_t i) { return *(*s.LineRenderers())[i].Get(); }

    TestWorld world;
};

// One row of expected numbers. loops holds the point count of each outline loop in order, and its
// length is also the expected number of line renderers.
struct CountCase {
    const char* what;
    std::function<Shape&(ShapesTest&)> make;
    int vertices;
    int indices;
    std::vector<int> loops;
};

// The test parameter is an index into Cases(), not the case itself, so what is printed as the
// parameter is a number and the trace supplies the name.
class ShapeCounts : public ShapesTest, public ::testing::WithParamInterface<int> {
public:
    // The expected counts follow from the triangulation. A circle has no centre vertex, so 32
    // points give 30 triangles and 90 indices. A solid cone adds its apex to 32 rim points: 33
    // vertices, 31 triangles. A cut-out cone joins two arcs of 32 with 2 * 31 = 62 triangles. A
    // ring has one triangle per outline point and two vertices more than points: 8 + 16 = 24 gives
    // 72 indices and 26 vertices.
    static std::vector<CountCase> Cases() {
        return {
            {"circle r 1", [](ShapesTest& t) -> Shape& { return t.Make<CircleShape>(); }, 32, 90, {32}},
            {"circle r 0.05 (minimum)",
             [](ShapesTest& t) -> Shape& {
                 auto& c = t.Make<CircleShape>();
                 c.SetRadius(0.05f);
                 return c;
             },
             3,
             3,
             {3}},
            {"solid cone r 4, 90 degrees", [](ShapesTest& t) -> Shape& { return t.Make<ConeShape>(); }, 33, 93, {33}},
            {"cut-out cone, inner 1",
             [](ShapesTest& t) -> Shape& {
                 auto& c = t.Make<ConeShape>();
                 c.SetInnerRadius(1);
                 return c;
             },
             64,
             186,
             {64}},
            {"cone 1 degree, r 1 (one segment)",
             [](ShapesTest& t) -> Shape& {
                 auto& c = t.Make<ConeShape>();
                 // The arguments are radius, inner radius and angle, in that order. One segment
                 // leaves the apex and two rim points, a single triangle.
                 c.Set(1, 0, 1);
                 return c;
             },
             3,
             3,
             {3}},
            {"rectangle", [](ShapesTest& t) -> Shape& { return t.Make<RectangleShape>(); }, 4, 6, {4}},
            {"ring r 1, width 0.3", [](ShapesTest& t) -> Shape& { return t.Make<RingShape>(); }, 26, 72, {8, 16}},
            {"ring r 16, width 0.3",
             [](ShapesTest& t) -> Shape& {
                 auto& r = t.Make<RingShape>();
                 // 16 is the largest radius a ring accepts, so this row holds the ring's biggest
                 // outline for this width: 102 + 204 points.
                 r.SetRadius(16);
                 return r;
             },
             308,
             918,
             {102, 204}},
        };
    }
};

TEST_P(ShapeCounts, MeshAndOutlinesHaveTheCountsOfTheirKind) {
    // Copied on purpose: Cases() returns a temporary vector, and a reference to its element would
    // dangle after this statement.
    const CountCase c = Cases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    Shape& s = c.make(*this);
    EXPECT_EQ(s.VerticesLength(), c.vertices);
    EXPECT_EQ(s.IndicesLength(), c.indices);
    ASSERT_NE(s.ShapeMesh(), nullptr);
    EXPECT_EQ(s.ShapeMesh()->VertexCount(), c.vertices);
    EXPECT_EQ(s.ShapeMesh()->Triangles().size(), static_cast<std::size_t>(c.indices));
    EXPECT_EQ(s.ShapeMesh()->Normals().size(), static_cast<std::size_t>(c.vertices));
    // The filter must hold the very same mesh object, not an equal copy, or later redraws would
    // not show.
    EXPECT_EQ(s.GetComponent<engine::MeshFilter>()->SharedMesh(), s.ShapeMesh());
    ASSERT_EQ(s.BordersLengthCount(), static_cast<int>(c.loops.size()));
    ASSERT_EQ(s.LineRenderers()->size(), c.loops.size());
    for (std::size_t i = 0; i < c.loops.size(); ++i) {
        EXPECT_EQ(s.GetBordersLength(static_cast<int32_t>(i)), c.loops[i]);
        EXPECT_EQ(Line(s, i).PositionCount(), c.loops[i]) << "loop " << i;
        EXPECT_TRUE(Line(s, i).Loop());
    }
}
// The range ends before 8 and so covers indices 0 to 7. It has to grow with Cases(), since a row
// past the end would not run.
INSTANTIATE_TEST_SUITE_P(Kinds, ShapeCounts, ::testing::Range(0, 8));

TEST_F(ShapesTest, GeometryLiesOnTheGroundPlaneWithOutlinesInTheRenderersTiltedSpace) {
    auto& cone = Make<ConeShape>();
    const auto& v = cone.ShapeMesh()->Vertices();
    EXPECT_EQ(v[0], Vector3::Zero());
    // The rim runs from yaw -45 to +45: forward turned toward -x first.
    EXPECT_NEAR(v[1].x, -4 * std::sin(0.7853982f), 1e-5f);
    EXPECT_NEAR(v[1].z, 4 * std::cos(0.7853982f), 1e-5f);
    EXPECT_NEAR(v[32].x, 4 * std::sin(0.7853982f), 1e-5f);
    for (const Vector3& p : v) EXPECT_EQ(p.y, 0.0f);
    // A ground point (x, 0, z) is the outline's (x, z, 0).
    const Vector3 p = Line(cone, 0).GetPosition(32);
    // The outline of a solid cone starts at the apex like the mesh does, so point 32 of the loop
    // and vertex 32 are both the last rim point.
    EXPECT_NEAR(p.x, v[32].x, 1e-5f);
    EXPECT_NEAR(p.y, v[32].z, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    const engine::Transform& outline = Line(cone, 0).GetTransform();
    EXPECT_NEAR(outline.LocalPosition().y, Shape::AltitudeShift, 1e-7f);
    EXPECT_EQ(Line(cone, 0).Alignment(), engine::LineAlignment::TransformZ);
    EXPECT_FALSE(Line(cone, 0).UseWorldSpace());

    cone.SetInnerRadius(1);
    const auto& uv = cone.ShapeMesh()->UV();
    // The two arcs are numbered in opposite directions, so vertex i pairs with 63 - i: 0 with 63,
    // 31 with 32.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(uv[static_cast<std::size_t>(i)], uv[static_cast<std::size_t>(63 - i)]) << i;

    auto& rect = Make<RectangleShape>();
    const engine::Bounds b = rect.ShapeMesh()->GetBounds();
    EXPECT_FLOAT_EQ(b.Min().x, -0.5f);
    EXPECT_FLOAT_EQ(b.Max().x, 0.5f);
    EXPECT_FLOAT_EQ(b.Min().z, -2.0f);
    EXPECT_FLOAT_EQ(b.Max().z, 2.0f);
    // The default rectangle is 4 long on z and 1 wide on x. With its centre on the edge the length
    // runs from 0 to 4 instead of -2 to 2, and the width stays as it was.
    rect.SetCenterOnEdge(true);
    EXPECT_FLOAT_EQ(rect.ShapeMesh()->GetBounds().Min().z, 0.0f);
    EXPECT_FLOAT_EQ(rect.ShapeMesh()->GetBounds().Max().z, 4.0f);
}

TEST_F(ShapesTest, SettersRedrawOnlyForChangesAboveTheTolerance) {
    auto& circle = Make<CircleShape>();
    // The reference is kept across redraws, which works because the shape refills its mesh in
    // place and raises the version.
    const engine::Mesh& mesh = *circle.ShapeMesh();
    uint64_t version = mesh.Version();
    // 5e-7 is about four float steps above 1, so the value really differs and only the tolerance
    // holds the redraw back.
    circle.SetRadius(1.0f + 5e-7f);
    EXPECT_EQ(mesh.Version(), version) << "below 1e-6: no redraw";
    circle.SetRadius(1.01f);
    EXPECT_NE(mesh.Version(), version);

    auto& ring = Make<RingShape>();
    // Out-of-range radii are clamped to 0 and 16 rather than refused. The version is read after
    // the clamp to 0, so setting 0 again counts as no change.
    ring.SetRadius(20);
    EXPECT_EQ(ring.Radius(), 16.0f);
    ring.SetRadius(-1);
    EXPECT_EQ(ring.Radius(), 0.0f);
    version = ring.ShapeMesh()->Version();
    ring.Set(0, 0.3f);
    EXPECT_EQ(ring.ShapeMesh()->Version(), version) << "both unchanged";

    auto& cone = Make<ConeShape>();
    // Each argument is judged on its own: the two NaN values leave radius and angle alone while
    // the inner radius of 2 is applied, and the cone becomes a cut-out one with 64 vertices.
    cone.Set(NaN, 2, NaN);
    EXPECT_EQ(cone.Radius(), 4.0f);
    EXPECT_EQ(cone.InnerRadius(), 2.0f);
    EXPECT_EQ(cone.Angle(), 90.0f);
    EXPECT_EQ(cone.ShapeMesh()->VertexCount(), 64);

    auto& rect = Make<RectangleShape>();
    version = rect.ShapeMesh()->Version();
    rect.Set(4, 1, true);  // sizes unchanged, flag changed: still redrawn
    EXPECT_NE(rect.ShapeMesh()->Version(), version);
    EXPECT_FLOAT_EQ(rect.ShapeMesh()->GetBounds().Min().z, 0.0f);
}

TEST_F(ShapesTest, OutlineWidthBetweenZeroAndPositiveMakesAndRemovesTheOutlineObjects) {
    auto& ring = Make<RingShape>();
    EXPECT_EQ(ChildNames(ring), (std::vector<std::string>{"Outline 0", "Outline 1"}));
    ring.SetOutlineWidth(0);
    world.Step();
    EXPECT_TRUE(ChildNames(ring).empty());
    // Having no outlines is an empty list here, not an absent one; the colour, in contrast, is
    // absent when there is no renderer to read it from.
    ASSERT_TRUE(ring.LineRenderers().has_value());
    EXPECT_TRUE(ring.LineRenderers()->empty());
    EXPECT_EQ(ring.OutlineInverseRotation(), engine::Quaternion::Identity());
    EXPECT_FALSE(ring.OutlineColor().has_value());

    ring.SetOutlineWidth(0.2f);
    ASSERT_EQ(ring.LineRenderers()->size(), 2u);
    EXPECT_FLOAT_EQ(Line(ring, 0).WidthMultiplier(), 0.2f);
    EXPECT_FLOAT_EQ(Line(ring, 1).WidthMultiplier(), 0.2f);
    EXPECT_EQ(Line(ring, 1).PositionCount(), 16);

    // Off and on again within one frame: the outlines on their way out are not taken back.
    ring.SetOutlineWidth(0);
    ring.SetOutlineWidth(0.3f);
    world.Step();
    EXPECT_EQ(ChildNames(ring), (std::vector<std::string>{"Outline 0", "Outline 1"}));
    ASSERT_EQ(ring.LineRenderers()->size(), 2u);
    // Had the second call taken back the old renderers, this handle would refer to an object
    // removed by the step.
    EXPECT_NE((*ring.LineRenderers())[0].Get(), nullptr);
}

TEST_F(ShapesTest, ReinitialisingReusesTheOwnOutlineChild) {
    auto& circle = Make<CircleShape>();
    // The address is the proof of reuse: a replaced child would have the same name but a different
    // renderer.
    LineRenderer* first = &Line(circle, 0);
    circle.Initialize();
    EXPECT_EQ(ChildNames(circle), std::vector<std::string>{"Outline"});
    EXPECT_EQ(&Line(circle, 0), first);
}

TEST_F(ShapesTest, ColoursChangeTheirOwnMaterialsAndNoneChangesNothing) {
    auto& circle = Make<CircleShape>();
    circle.SetFillColor(Color(1, 0, 0, 1));
    EXPECT_EQ(*circle.FillColor(), Color(1, 0, 0, 1));
    // An absent colour means leave it as it is, not reset it, so the red set above must still be
    // there.
    circle.SetFillColor(std::nullopt);
    EXPECT_EQ(*circle.FillColor(), Color(1, 0, 0, 1));
    circle.SetOutlineColor(Color(0, 1, 0, 1));
    EXPECT_EQ(Line(circle, 0).StartColor(), Color(0, 1, 0, 1));
    EXPECT_EQ(Line(circle, 0).EndColor(), Color(0, 1, 0, 1));
}

TEST_F(ShapesTest, DirectionLineCopiesTheOutlineOrIsRefusedWithoutOne) {
    auto& cone = Make<ConeShape>();
    cone.SetInnerRadius(1);
    cone.SetDrawDirection(true);
    // The pointer is read again after SetRadius, so a redraw has to move the points of the
    // existing line instead of making a new one.
    LineRenderer* line = cone.DirectionLineRenderer();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Owner().Name(), "DirectionLine");
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(0, 0.5f, 0));  // up x (inner - 0.5)
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 4.5f, 0));  // up x (radius + 0.5)
    cone.SetRadius(6);
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 6.5f, 0));
    EXPECT_EQ(cone.LineRenderers()->size(), 1u) << "the direction line is no outline";
    cone.SetDrawDirection(false);
    EXPECT_EQ(cone.DirectionLineRenderer(), nullptr);
    EXPECT_EQ(ChildNames(cone), std::vector<std::string>{"Outline"});

    auto& rect = Make<RectangleShape>();
    rect.SetOutlineWidth(0);
    // Lets the outline child go first, so that the request below finds nothing to copy.
    world.Step();
    rect.SetDrawDirection(true);
    EXPECT_EQ(rect.DirectionLineRenderer(), nullptr);
    EXPECT_TRUE(world.HasLogContaining("no Outline child to copy its direction line from"));
}

TEST_F(ShapesTest, CountsBeyondTheSharedBuffersAreRefusedAndKeepTheLastMesh) {
    auto& circle = Make<CircleShape>();
    // The circle counts fit one point per 0.2 of circumference, rounded up, with at least 3:
    // radius 1 gives 31.4, so 32, and radius 9 gives 282.7, so 283. That is over 256, and mesh and
    // outline both stay at 32.
    circle.SetRadius(9);  // 283 outline points: more than a loop holds
    EXPECT_EQ(circle.ShapeMesh()->VertexCount(), 32);
    EXPECT_EQ(Line(circle, 0).PositionCount(), 32);
    EXPECT_TRUE(world.HasLogContaining("283 points in outline loop 0 (at most 256)"));
    circle.SetRadius(NaN);
    EXPECT_EQ(circle.VerticesLength(), 3) << "a NaN size gives the fewest vertices, not a count from nothing";
}

TEST_F(ShapesTest, ASceneRedrawWithoutMaterialLeavesTheMeshAsItWas) {
    engine::SceneObject& o = world.Create("Bare");
    auto& circle = o.AddComponent<CircleShape>();
    ASSERT_NE(o.GetComponent<engine::MeshRenderer>(), nullptr) << "the shape brings its renderer";
    // The mesh object exists even without a material; it just holds no vertices.
    EXPECT_EQ(circle.ShapeMesh()->VertexCount(), 0);
    EXPECT_FALSE(circle.FillColor().has_value());
}

TEST_F(ShapesTest, MeshSerializerKeepsAndRebuildsTheMesh) {
    auto& ring = Make<RingShape>();
    auto& keeper = ring.Owner().AddComponent<MeshSerializer>();
    // Serialize has to come before Rebuild, which makes its new mesh from the stored arrays.
    keeper.Serialize();
    EXPECT_EQ(keeper.Verticies().size(), 26u);
    EXPECT_EQ(keeper.Triangles().size(), 72u);
    EXPECT_EQ(keeper.UV().size(), 26u);
    const engine::Mesh* before = ring.GetComponent<engine::MeshFilter>()->SharedMesh();
    keeper.Rebuild();
    const engine::Mesh* after = ring.GetComponent<engine::MeshFilter>()->SharedMesh();
    // The address must differ, or the comparisons below would compare the mesh with itself. They
    // also read the old mesh after it has left the filter.
    ASSERT_NE(after, before);
    EXPECT_EQ(after->Vertices(), before->Vertices());
    EXPECT_EQ(after->Triangles(), before->Triangles());
    EXPECT_EQ(after->UV(), before->UV());
    EXPECT_EQ(after->Normals().size(), 26u);
}

}  // namespace

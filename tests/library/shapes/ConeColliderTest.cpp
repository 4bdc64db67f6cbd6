/*
 * Checks the generated cone mesh against counts and positions worked out by hand, then the rebuild
 * rule, then real trigger events in a stepped world. The tests read the mesh straight after a
 * setter, without stepping, so a rebuild has to be finished when the setter returns. Only the
 * event test steps frames, because enter and exit are raised by the simulation.
 */
#include "library/shapes/ConeCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/assets/Mesh.h"
#include "engine/testing/TestWorld.h"
#include "library/effects/TriggerListener.h"

using engine::Vector3;
using engine::testing::TestWorld;
using library::ConeCollider;

namespace {

struct ConeCase {
    float angle;
    int segments;  // rim points
};

TEST(ConeColliderTest, MeshHasTwoApexesTwoRimsAndClosedSidesForEachAngle) {
    const ConeCase cases[] = {{30, 3}, {10, 2}, {25, 2}, {360, 29}, {90, 8}};
    for (const ConeCase& c : cases) {
        SCOPED_TRACE(c.angle);
        TestWorld world;
        auto& cone = world.Create("Cone").AddComponent<ConeCollider>();
        cone.SetAngle(c.angle);
        const engine::Mesh& mesh = *cone.GeneratedMesh();
        const int a = c.segments;
        ASSERT_EQ(mesh.VertexCount(), 2 * a + 2);
        // Each flat cap takes a - 1 triangles and the side wall two for each of its a + 1 edges.
        // That makes 2(a - 1) + 2(a + 1) = 4a triangles, or 12a indices; a = 2 gives 8 triangles
        // and 24 indices.
        ASSERT_EQ(mesh.Triangles().size(), static_cast<std::size_t>(12 * a));
        const auto& v = mesh.Vertices();
        EXPECT_EQ(v[0], Vector3(0, 0.5f, 0));
        // The order is top apex at 0, top rim at 1 to a, bottom apex at a + 1, bottom rim after
        // it, so i + a + 1 is the point below i.
        EXPECT_EQ(v[static_cast<std::size_t>(a + 1)], Vector3(0, -0.5f, 0));
        // The rim runs from -angle/2 to +angle/2 at the radius, the bottom rim right below it.
        const float first = -c.angle / 2 * 0.017453292f;
        EXPECT_NEAR(v[1].x, 2 * std::sin(first), 1e-5f);
        EXPECT_NEAR(v[1].z, 2 * std::cos(first), 1e-5f);
        EXPECT_NEAR(v[static_cast<std::size_t>(a)].x, -2 * std::sin(first), 1e-5f);
        for (int i = 1; i <= a; ++i)
            EXPECT_EQ(v[static_cast<std::size_t>(i + a + 1)], v[static_cast<std::size_t>(i)] + Vector3(0, -1, 0));
        // Every edge of a closed volume belongs to two triangles.
        const std::vector<int32_t> t = mesh.Triangles();
        std::vector<int> uses(static_cast<std::size_t>((2 * a + 2) * (2 * a + 2)), 0);
        for (std::size_t k = 0; k < t.size(); k += 3)
            for (int e = 0; e < 3; ++e) {
                const int p = t[k + static_cast<std::size_t>(e)], q = t[k + static_cast<std::size_t>((e + 1) % 3)];
                // Sorting the two ends gives both directions of an edge one counter: with a = 2,
                // edges 4-1 and 1-4 both land on 1 * 6 + 4 = 10.
                ++uses[static_cast<std::size_t>(std::min(p, q) * (2 * a + 2) + std::max(p, q))];
            }
        // The full circle is exempt from this check; its rim starts at -180 and ends at +180
        // degrees, the same place.
        for (int u : uses) EXPECT_TRUE(u == 0 || u == 2 || c.angle == 360) << "an open edge";
        EXPECT_EQ(cone.Collider()->SharedMesh()->size(), static_cast<std::size_t>(2 * a + 2));
        EXPECT_TRUE(cone.Collider()->Convex());
        EXPECT_TRUE(cone.IsTrigger());
    }
}

TEST(ConeColliderTest, RebuildsOnlyOnChangeAndAlwaysLeavesATrigger) {
    TestWorld world;
    auto& cone = world.Create("Cone").AddComponent<ConeCollider>();
    const engine::Mesh* built = cone.GeneratedMesh();
    cone.SetAngle(30);
    EXPECT_EQ(cone.GeneratedMesh(), built) << "the same angle: no rebuild";
    // The literal rounds to the next float above 30, so an exact comparison would rebuild here.
    cone.Set(30.000001f, 2.0f);
    EXPECT_EQ(cone.GeneratedMesh(), built) << "approximately the same";
    cone.SetAngle(40);
    EXPECT_NE(cone.GeneratedMesh(), built);

    cone.SetIsTrigger(false);
    EXPECT_FALSE(cone.IsTrigger());
    // The rebuild turns the trigger flag back on, so a caller's false lasts only until the next
    // change of size.
    cone.SetRadius(3);
    EXPECT_TRUE(cone.IsTrigger());
}

TEST(ConeColliderTest, ABodyMovingIntoTheConeRaisesTheTriggerEvents) {
    TestWorld world;
    engine::SceneObject& coneObject = world.Create("Cone");
    auto& cone = coneObject.AddComponent<ConeCollider>();
    // The sector reaches 30 degrees to each side and 4 units out, so at z = 2 it is about 1.15
    // wide on either side of the axis.
    cone.Set(60, 4);
    auto& listener = coneObject.AddComponent<library::TriggerListener>();
    int entered = 0, left = 0;
    listener.OnEnterEvent.AddListener([&](engine::Collider*) { ++entered; });
    listener.OnExitEvent.AddListener([&](engine::Collider*) { ++left; });

    engine::SceneObject& ball = world.Create("Ball");
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    ball.GetTransform().SetPosition({0, 0, -3});
    world.StepFrames(3);
    EXPECT_EQ(entered, 0) << "behind the apex";
    // Into the sector, ahead of the apex, then out to the side.
    ball.GetTransform().SetPosition({0, 0, 2});
    world.StepFrames(3);
    EXPECT_EQ(entered, 1);
    ball.GetTransform().SetPosition({6, 0, 2});
    world.StepFrames(3);
    EXPECT_EQ(left, 1);
}

}  // namespace

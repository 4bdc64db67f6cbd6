/*
 * Checks the questions game code can put to the physics world: raycasts, sphere overlaps, closest
 * points and the layer tables that filter them. Objects are placed through the fixture's helpers
 * and mostly queried without a step in between, so the queries have to pick up new colliders and
 * moved transforms by themselves. The last test steps the world to show that the layer matrix also
 * governs real contacts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastReportsTheNearestAcceptedCollider) {
    // The boxes are 1 deep, so their front faces lie half a unit before their centres: Zone at z
    // 1.5, Near at 4.5, Far at 8.5. The expected distances are these faces.
    SceneObject& zone = Box("Zone", {0, 0, 2}, {2, 2, 1}, true);
    SceneObject& nearWall = Box("Near", {0, 0, 5}, {2, 2, 1});
    SceneObject& farWall = Box("Far", {0, 0, 9}, {2, 2, 1});
    nearWall.SetLayer(8);
    (void)zone;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->Owner(), &zone) << "triggers are hit unless told otherwise";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // The direction has length 2, yet the distance must still come out as 4.5 world units and not
    // 2.25 multiples of the direction. Ignoring triggers lets the ray pass Zone.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, Math::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(&hit.collider->Owner(), &nearWall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));

    // The mask has every bit set except bit 8, Near's layer, so the ray goes on to Far.
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Math::Infinity, ~(1 << 8), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(&hit.collider->Owner(), &farWall);
    // With Zone ignored, the first face is at 4.5, beyond the limit of 4, so a collider out of
    // reach counts as no hit.
    EXPECT_FALSE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));
}

TEST_F(QueryTest, RaycastSeesObjectsWhereCodeJustMovedThem) {
    SceneObject& wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    StepOnce();
    wall.GetTransform().SetPosition({10, 0, 5});
    // No step runs after the move. The old place must already be empty and the new one filled, or
    // code that moves an object and queries in the same frame would get stale answers.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));
}

TEST_F(QueryTest, RaycastNamesTheChildColliderOfABody) {
    Physics::SetGravity(Vector3::Zero());
    SceneObject& root = world.Create("Root");
    root.AddComponent<Rigidbody>();
    Ball("Left", {-2, 0, 0}, 0.5f, &root.GetTransform());
    SceneObject& right = Ball("Right", {2, 0, 0}, 0.5f, &root.GetTransform());
    right.SetLayer(9);
    StepOnce();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 5, 0}, Vector3::Down(), hit));
    EXPECT_EQ(&hit.collider->Owner(), &right);
    // The hit names the child's collider but the root's body: a collider without a Rigidbody of
    // its own belongs to the one above it.
    EXPECT_EQ(hit.GetRigidbody(), root.GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // A mask without the child's layer passes through it.
    EXPECT_FALSE(Physics::Raycast({2, 5, 0}, Vector3::Down(), hit, 10.0f, ~(1 << 9)));
}

TEST_F(QueryTest, OverlapSphereFindsTouchingCollidersOnly) {
    Box("Box", {0, 0, 0}, {2, 2, 2});
    Box("Corner", {2.5f, 2.5f, 0}, {1, 1, 1});  // its corner is 2.83 from the centre
    Ball("Ball", {0, 0, 3.4f}, 0.5f);
    Box("Zone", {-3, 0, 0}, {2, 2, 2}, true);
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> n;
        for (Collider* c : found) n.emplace_back(c->Owner().Name());
        std::sort(n.begin(), n.end());
        return n;
    };
    std::vector<Collider*> found;
    // Distances from the centre to the nearest surface are 0 for Box, 2 for Zone, 2.83 for Corner
    // and 2.9 for Ball, so a radius of 2.5 reaches the first two. Triggers count by default.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2.5f, found), 2u);
    EXPECT_EQ(names(found), (std::vector<std::string>{"Box", "Zone"}));
    // The radius now takes in Corner and Ball, while Zone drops out as a trigger. Zone's absence
    // also shows that the call replaces the old contents of the vector instead of appending.
    Physics::OverlapSphere({0, 0, 0}, 2.95f, found, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(names(found), (std::vector<std::string>{"Ball", "Box", "Corner"}));

    Collider* buffer[1] = {};
    // Four colliders are in reach but the buffer has one slot: the result is the number written,
    // not the number found. Which one lands there is left open.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 2.95f, buffer), 1u);
    EXPECT_NE(buffer[0], nullptr);
    EXPECT_THROW(Physics::OverlapSphere({0, 0, 0}, -1.0f, found), ArgumentOutOfRangeError);
}

TEST_F(QueryTest, ClosestPointOnEachKindOfVolume) {
    SceneObject& box = Box("Box", {0, 0, 0}, {2, 2, 2});
    box.GetTransform().SetEulerAngles({0, 45, 0});
    SceneObject& ball = Ball("Ball", {10, 0, 0}, 1.0f);
    SceneObject& pill = world.Create("Pill");
    pill.GetTransform().SetPosition({20, 0, 0});
    auto& capsule = pill.AddComponent<CapsuleCollider>();
    // The height includes both caps: with radius 0.5 the tip is at y 2 and the straight part ends
    // at y 1.5, so the query at y 1 meets the side.
    capsule.SetHeight(4.0f);
    capsule.SetRadius(0.5f);
    SceneObject& hull = world.Create("Hull");
    hull.GetTransform().SetPosition({30, 0, 0});
    hull.GetTransform().SetLocalScale({2, 2, 2});
    hull.AddComponent<MeshCollider>().SetVertices(
        {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}});

    struct Case {
        const SceneObject* object;
        Vector3 query;
        Vector3 expected;
    };
    const float d = std::sqrt(2.0f);
    const Case cases[] = {
        {&box, {5, 0, 0}, {d, 0, 0}},              // the turned box's corner points along x
        {&box, {0.2f, 0.1f, 0}, {0.2f, 0.1f, 0}},  // inside: the point itself
        {&ball, {10, 5, 0}, {10, 1, 0}},
        {&pill, {20, 5, 0}, {20, 2, 0}},     // over the top cap
        {&pill, {23, 1, 0}, {20.5f, 1, 0}},  // beside the cylinder
        {&hull, {30, 0, 9}, {30, 0, 2}},     // a cube of half size 1, scaled by 2
        {&hull, {30.5f, 0, 0}, {30.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object->Name()));
        const Vector3 p = Physics::ClosestPoint(c.query, *c.object->GetComponent<Collider>());
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
    }
}

TEST_F(QueryTest, LayerNamesMasksAndTheCollisionMatrix) {
    const std::vector<std::string> names = {
        "Default", "TransparentFX",      "Ignore Raycast",    "Terrain.Ground", "Terrain.Water",
        "UI",      "ObstaclePhysic.Pit", "ObstaclePhysic.Low"};
    Physics::SetLayerNames(names);
    EXPECT_EQ(LayerMask::NameToLayer("Terrain.Water"), 4);
    // An unknown name gives -1 here, and an unnamed or out-of-range layer gives an empty name
    // below, without throwing. GetMask leaves unknown names out, so a -1 never reaches a shift.
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::LayerToName(6), "ObstaclePhysic.Pit");
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"ObstaclePhysic.Pit", "ObstaclePhysic.Low", "Nowhere"}), (1 << 6) | (1 << 7));

    const std::vector<std::string> twice = {"A", "B", "A"};
    EXPECT_THROW(Physics::SetLayerNames(twice), ArgumentError);
    EXPECT_EQ(LayerMask::NameToLayer("Terrain.Water"), 4) << "a refused table changes nothing";
    // Layers run from 0 to 31, so a table of 33 entries is one too long, and index 32 is refused
    // by IgnoreLayerCollision below.
    EXPECT_THROW(Physics::SetLayerNames(std::vector<std::string>(33, "")), ArgumentError);

    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 6));
    Physics::IgnoreLayerCollision(3, 6);
    // Asked the other way round on purpose: the matrix is symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(6, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
    EXPECT_THROW(Physics::IgnoreLayerCollision(3, 32), ArgumentOutOfRangeError);
}

TEST_F(QueryTest, IgnoredLayersPassThroughEachOther) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}).SetLayer(3);
    SceneObject& ghost = Box("Ghost", {0, 2, 0}, {1, 1, 1});
    ghost.SetLayer(12);
    ghost.AddComponent<Rigidbody>();
    SceneObject& crate = Box("Crate", {3, 2, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    Physics::IgnoreLayerCollision(3, 12);
    // 60 steps are 1.2 s. The ghost must be well below the ground's underside at y -1, while the
    // crate, whose layer is not ignored, rests with its centre half its height above y 0.
    Steps(60);
    EXPECT_LT(ghost.GetTransform().Position().y, -2.0f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
}

}  // namespace

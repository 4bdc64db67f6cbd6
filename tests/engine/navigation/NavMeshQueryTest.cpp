/*
 * Exercises navigation mesh building and querying on small levels made of boxes. A typical test
 * adds geometry, calls Build, then asks for paths, samples or rays through a filter and checks the
 * status, the corners or the hit. Expected positions follow from the geometry plus the agent
 * radius, 0.3 for the small agent, by which the mesh is inset from edges and walls. Obstacles and
 * links take effect only after background work has finished and been swapped in, so their tests
 * step the world or call Settle before querying again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavigationFixture.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"

using namespace engine;
using namespace navtest;

namespace {

TEST_F(NavigationTest, PathGoesAroundAWall) {
    AddFloor(-10, 10, -10, 10);
    // Spans x from -0.5 to 0.5 and z from -6 to 6, leaving 4 units of floor open at either end.
    AddBox(Vector3(0, 1, 0), Vector3(1, 2, 12), "Wall");
    Build();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(5, 0, 0), Filter(), path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    // A straight path has two corners, so a detour needs at least one more.
    ASSERT_GE(path.CornerCount(), 3);
    EXPECT_NEAR(path.Corners().front().x, -5, 0.1f);
    EXPECT_NEAR(path.Corners().back().x, 5, 0.1f);
    // Past the wall's end, kept the small agent's radius away from it.
    EXPECT_GT(MaxAbsZ(path), 6.2f);
    // The tightest detour passes at 6 + 0.3 = 6.3; the upper bound rejects a needlessly wide one.
    EXPECT_LT(MaxAbsZ(path), 7.0f);
}

TEST_F(NavigationTest, UnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    AddFloor(-10, 4, -10, 10);
    AddFloor(6, 10, -10, 10);  // an island beyond a 2 m gap
    Build();
    NavMeshPath path;
    // A partial path still returns true, so the return value alone does not tell whether the
    // target was reached.
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(8, 0, 0), Filter(), path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    // The floor ends at x = 4 and the mesh stops one radius short of it, at 3.7.
    EXPECT_NEAR(path.Corners().back().x, 4 - 0.3f, 0.15f);

    // Off the mesh altogether: no path.
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(30, 0, 0), Filter(), path));
    // The path object still held the partial result, so a failed query has to overwrite the status
    // and drop the old corners.
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(path.CornerCount(), 0);
}

TEST_F(NavigationTest, AreaMaskKeepsAFilterToItsAreas) {
    // These are area indices. A filter mask holds one bit per index, hence the shifts by them
    // below.
    const int32_t flight = NavMesh::GetAreaFromName("Flight");
    const int32_t ground = NavMesh::GetAreaFromName("Ground");
    ASSERT_EQ(NavMesh::GetAreaFromName("GroundSlow"), 1);
    AddFloor(-10, 10, -10, 0);
    BoxCollider& strip = AddFloor(-10, 10, 0, 10);
    // Marks the strip as flight area; it must be registered before Build, which passes the markups
    // to the source collection.
    markups.push_back({&strip.GetTransform(), true, flight, false});
    Build();

    struct Case {
        Vector3 from, to;
        int32_t mask;
        bool found;
        NavMeshPathStatus status;
    };
    // A start or target in an area outside the mask gives no path at all, unlike the island in the
    // previous test, which is in an allowed area but out of reach and still gives a partial path.
    const Case cases[] = {
        {{-5, 0, 5}, {5, 0, 5}, 1 << flight, true, NavMeshPathStatus::PathComplete},
        {{-5, 0, -5}, {5, 0, 5}, 1 << flight, false, NavMeshPathStatus::PathInvalid},  // starts on ground
        {{-5, 0, -5}, {5, 0, -5}, 1 << ground, true, NavMeshPathStatus::PathComplete},
        {{-5, 0, -5}, {5, 0, 5}, 1 << ground, false, NavMeshPathStatus::PathInvalid},  // may not enter flight
        {{-5, 0, -5}, {5, 0, 5}, NavMesh::AllAreas, true, NavMeshPathStatus::PathComplete},
    };
    for (const Case& c : cases) {
        NavMeshPath path;
        EXPECT_EQ(NavMesh::CalculatePath(c.from, c.to, Filter(0, c.mask), path), c.found) << c.mask;
        EXPECT_EQ(path.Status(), c.status) << c.mask;
    }
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(0, 0, 3), hit, 1, Filter(0, 1 << flight)));
    // The hit reports the area as a mask bit, not as an index.
    EXPECT_EQ(hit.mask, 1 << flight);
    // The strip begins at z = 0, 3 units away, beyond the search distance of 1. A miss leaves an
    // infinite position, so it cannot be mistaken for a point on the level.
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0, 0, -3), hit, 1, Filter(0, 1 << flight)));
    EXPECT_TRUE(std::isinf(hit.position.x));
}

TEST_F(NavigationTest, AreaCostsChangeTheChosenPath) {
    AddFloor(-10, 10, -10, 10);
    // A slow patch across the direct way, lying on the floor.
    auto patch = std::make_shared<NavMeshSourceMesh>();
    // Covers x from -2 to 2 and z from -5 to 5, just above the floor top at y = 0.
    patch->vertices = {{-2, 0.02f, -5}, {-2, 0.02f, 5}, {2, 0.02f, 5}, {2, 0.02f, -5}};
    // The two triangles share the diagonal from vertex 0 to vertex 2, and their winding makes the
    // left-handed normal point up.
    patch->triangles = {0, 1, 2, 0, 2, 3};
    NavMeshBuildSource slow;
    slow.sourceObject = patch;
    slow.area = NavMesh::GetAreaFromName("GroundSlow");
    Build(0, {slow});

    NavMeshQueryFilter filter = Filter();
    NavMeshQueryFilter copy = filter;  // shares the cost table once it exists
    // The first SetAreaCost creates the table, so the copy taken before it stays without one.
    // Taking the copy after this line would make it see the later cost of 10 too.
    filter.SetAreaCost(slow.area, 1);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-8, 0, 0), Vector3(8, 0, 0), filter, path));
    EXPECT_LT(MaxAbsZ(path), 0.1f) << "cheap: straight across";

    // Straight across now costs 12 + 4 * 10 = 52, while going round the corners at z = 5 is about
    // 19.6 units at cost 1.
    filter.SetAreaCost(slow.area, 10);
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-8, 0, 0), Vector3(8, 0, 0), filter, path));
    EXPECT_GT(MaxAbsZ(path), 4.9f) << "dear: around the patch";
    EXPECT_TRUE(NavMesh::CalculatePath(Vector3(-8, 0, 0), Vector3(8, 0, 0), copy, path));
    EXPECT_LT(MaxAbsZ(path), 0.1f) << "a copy made before the table existed keeps every cost at 1";
}

TEST_F(NavigationTest, ObstacleCarvesAfterTheBackgroundRebuildWhileQueriesKeepAnswering) {
    AddFloor(-10, 10, -10, 10);
    Build();
    SceneObject& block = world.Create("Block");
    block.GetTransform().SetPosition(Vector3(0, 0, 0));
    NavMeshObstacle& obstacle = block.AddComponent<NavMeshObstacle>();
    obstacle.SetShape(NavMeshObstacleShape::Box);
    obstacle.SetCenter(Vector3(0, 1, 0));
    // Reaches z = 4, so with the radius of 0.3 the detour passes at about 4.3.
    obstacle.SetSize(Vector3(1, 2, 8));
    obstacle.SetCarving(true);
    NavMeshPath path;
    const Vector3 from(-5, 0, 0), to(5, 0, 0);

    ASSERT_TRUE(NavMesh::CalculatePath(from, to, Filter(), path));
    EXPECT_EQ(path.CornerCount(), 2) << "asked for, not carved yet";
    world.Step();  // hands the obstacle to the worker
    // Waiting here makes the next check deterministic: the worker is done, yet the queries still
    // use the old mesh.
    NavigationWorld::Current().WaitUntilIdle();
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, Filter(), path));
    EXPECT_EQ(path.CornerCount(), 2) << "carved in the background, not swapped in yet";
    // The second step swaps in the finished mesh.
    world.Step();
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, Filter(), path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(MaxAbsZ(path), 4.2f) << "around the carved box";

    block.SetActive(false);
    Settle();
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, Filter(), path));
    EXPECT_EQ(path.CornerCount(), 2) << "the hole closes when the obstacle goes";
}

TEST_F(NavigationTest, OffMeshLinkJoinsAGap) {
    AddFloor(-10, 4, -10, 10);
    AddFloor(6, 10, -10, 10);
    Build();
    SceneObject& a = world.Create("LinkStart");
    // Both ends must lie on walkable mesh, which stops at x = 3.7 on this side and starts at 6.3
    // on the other.
    a.GetTransform().SetPosition(Vector3(3.5f, 0, 0));
    SceneObject& b = world.Create("LinkEnd");
    b.GetTransform().SetPosition(Vector3(6.5f, 0, 0));
    SceneObject& linkObject = world.Create("Link");
    OffMeshLink& link = linkObject.AddComponent<OffMeshLink>();
    link.SetStartTransform(&a.GetTransform());
    link.SetEndTransform(&b.GetTransform());
    link.SetBiDirectional(false);
    Settle();
    // The paths below mean nothing unless the link is attached, so the test stops here otherwise.
    ASSERT_TRUE(link.IsLaid());

    struct Case {
        Vector3 from, to;
        NavMeshPathStatus status;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {8, 0, 3}, NavMeshPathStatus::PathComplete},
        {{8, 0, 3}, {-5, 0, 0}, NavMeshPathStatus::PathPartial},  // one way only
    };
    for (const Case& c : cases) {
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(c.from, c.to, Filter(), path));
        EXPECT_EQ(path.Status(), c.status) << c.from.x;
    }
    NavMeshPath path;
    NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(8, 0, 3), Filter(), path);
    bool crossesAtTheLink = false;
    // Looks for two consecutive corners at the link's ends. Starting at 1 keeps i - 1 valid.
    for (std::size_t i = 1; i < path.Corners().size(); ++i)
        crossesAtTheLink |=
            std::fabs(path.Corners()[i - 1].x - 3.5f) < 0.2f && std::fabs(path.Corners()[i].x - 6.5f) < 0.2f;
    EXPECT_TRUE(crossesAtTheLink);

    // Switching the link off must open the gap again, so the same query falls back to a partial
    // path.
    linkObject.SetActive(false);
    Settle();
    NavMesh::CalculatePath(Vector3(-5, 0, 0), Vector3(8, 0, 3), Filter(), path);
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavigationTest, SamplesAndRaysFollowTheMesh) {
    AddFloor(-10, 10, -10, 10);
    AddBox(Vector3(0, 1, 0), Vector3(1, 2, 12), "Wall");
    Build();
    struct Case {
        Vector3 at;
        float maxDistance;
        bool hit;
        Vector3 expected;
    };
    // The wall's half thickness of 0.5 plus the radius of 0.3 puts the nearest mesh edge at x =
    // -0.8. The last point is 20 units off the floor with a reach of only 5.
    const Case samples[] = {
        {{3, 7, 4}, 20, true, {3, 0, 4}},
        {{3, 0.5f, 4}, 1, true, {3, 0, 4}},
        {{-0.2f, 0, 3}, 2, true, {-0.8f, 0, 3}},  // inside the wall: the nearest edge beside it
        {{30, 0, 0}, 5, false, Vector3::PositiveInfinity()},
    };
    for (const Case& c : samples) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.at, hit, c.maxDistance, Filter()), c.hit) << c.at.x;
        if (c.hit) {
            EXPECT_NEAR(hit.position.x, c.expected.x, 0.15f) << c.at.x;
            EXPECT_NEAR(hit.position.y, c.expected.y, 0.1f) << c.at.x;
            EXPECT_NEAR(hit.position.z, c.expected.z, 0.1f) << c.at.x;
        } else {
            EXPECT_TRUE(std::isinf(hit.position.x));
        }
    }
    NavMeshHit hit;
    // Raycast returns true when something blocks the ray, and the hit is where it stopped.
    EXPECT_TRUE(NavMesh::Raycast(Vector3(-5, 0, 0), Vector3(5, 0, 0), hit, Filter()));
    EXPECT_NEAR(hit.position.x, -0.8f, 0.15f);
    EXPECT_FALSE(NavMesh::Raycast(Vector3(-5, 0, 8), Vector3(5, 0, 8), hit, Filter()));
    // An unblocked ray returns false but still fills in the hit, with the end point of the ray.
    EXPECT_NEAR(hit.position.x, 5, 1e-4f);
}

TEST_F(NavigationTest, EachAgentTypeKeepsItsOwnRadiusFromWalls) {
    AddFloor(-10, 10, -10, 10);
    for (int32_t type = 0; type < NavMesh::GetSettingsCount(); ++type) {
        // Build keeps existing data together with the agent type it was created for, so the data
        // must be dropped to get a mesh for the next type.
        data.reset();
        Build(type);
        const float radius = NavMesh::GetSettingsByID(type).agentRadius;
        NavMeshHit hit;
        // Samples at the very edge of the floor, so the nearest mesh point shows the inset: x =
        // 9.7 for a radius of 0.3.
        ASSERT_TRUE(NavMesh::SamplePosition(Vector3(10, 0, 0), hit, 3, Filter(type))) << type;
        EXPECT_NEAR(hit.position.x, 10 - radius, 0.12f) << type;
    }
}

TEST(NavMeshTables, AreasFiltersAndAgentTypes) {
    EXPECT_EQ(NavMesh::GetAreaFromName("Ground"), 0);
    // An unknown name gives -1, which must be checked before it is used as a shift count.
    EXPECT_EQ(NavMesh::GetAreaFromName("Nowhere"), -1);
    EXPECT_GT(NavMesh::GetAreaCost(1), 1.0f);
    EXPECT_THROW(NavMesh::SetAreaCost(1, 0.5f), ArgumentOutOfRangeError);
    EXPECT_GE(NavMesh::GetSettingsCount(), 3);
    // Together with the count check above, this fixes the number of agent types at exactly three.
    EXPECT_THROW(NavMesh::GetSettingsByIndex(3), ArgumentOutOfRangeError);
    // Looking up an unknown ID does not throw, unlike a bad index; the returned settings carry the
    // ID -1.
    EXPECT_EQ(NavMesh::GetSettingsByID(99).agentTypeID, -1);
    EXPECT_LT(NavMesh::GetSettingsByIndex(0).agentRadius, NavMesh::GetSettingsByIndex(2).agentRadius);

    NavMeshQueryFilter f;
    EXPECT_FALSE(f.HasCostTable());
    // Without a table, an area costs 1.
    EXPECT_EQ(f.GetAreaCost(5), 1.0f);
    NavMeshQueryFilter before = f;
    f.SetAreaCost(1, 4);
    NavMeshQueryFilter after = f;
    // Written through one copy and read through the other below, to show that both use a single
    // table.
    after.SetAreaCost(2, 7);
    EXPECT_EQ(f.GetAreaCost(2), 7.0f) << "copies share the table";
    EXPECT_EQ(f.GetAreaCost(0), 1.0f);
    EXPECT_FALSE(before.HasCostTable());
    // Valid areas are 0 to 31, one for each bit of the 32-bit mask.
    EXPECT_THROW(f.SetAreaCost(32, 1), ArgumentOutOfRangeError);
}

}  // namespace

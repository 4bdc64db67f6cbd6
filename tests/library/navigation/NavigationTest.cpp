/*
 * Checks the navigation service itself: its build bounds, containers, query filters, point
 * sampling, path planning for each agent size and the queue that serves agents' path requests. The
 * service starts disabled and is enabled by Build, and several tests compare its answers before
 * and after that point. Point and path queries are called directly, while the queue is driven
 * through agents and world steps, because requests are served in a frame hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavigationLevel.h"
#include "engine/base/Errors.h"
#include "engine/navigation/NavMesh.h"

using namespace engine;
using namespace navlibtest;

namespace {

TEST_F(NavigationLevel, BuildBoundsHoldTheRectGrownByHalfAUnitAndTwoUnitsHigh) {
    AddFloor(0, 10, 0, 20);
    Navigation& navigation = Navigation::Instance();
    EXPECT_FALSE(navigation.Enabled());
    navigation.Build(root.GetTransform(), Rect(0, 0, 10, 20), -1);
    // Enabled as soon as Build returns, without waiting for the mesh to be swapped in.
    EXPECT_TRUE(navigation.Enabled());
    EXPECT_EQ(navigation.LastBounds().center, Vector3(5, 0.5f, 10));
    // Extents are half sizes: 10 / 2 + 0.5 = 5.5 and 20 / 2 + 0.5 = 10.5. With the centre at 0.5
    // the height runs from -0.5 to 1.5.
    EXPECT_EQ(navigation.LastBounds().extents, Vector3(5.5f, 1, 10.5f));
}

TEST_F(NavigationLevel, SetUpMakesContainersFiltersAndDisabledService) {
    Navigation& navigation = Navigation::Instance();
    EXPECT_EQ(navigation.Owner().Name(), "[NAVIGATION]");
    ASSERT_NE(navigation.TargetsTransform(), nullptr);
    EXPECT_EQ(navigation.TargetsTransform()->Owner().Name(), "[Targets]");
    EXPECT_EQ(navigation.ObstaclesTransform()->Parent(), &navigation.GetTransform());
    EXPECT_EQ(navigation.GetAgentRadius(NavigationAgent::SizeType::Medium), NavMesh::GetSettingsByIndex(1).agentRadius);

    const int32_t slow = NavMesh::GetAreaFromName("GroundSlow");
    const int32_t groundMask = (1 << NavMesh::GetAreaFromName("Ground")) | (1 << slow);
    // The size's number doubles as the index into the NavMesh settings, so the enum and the
    // settings must keep the same order.
    for (int32_t size = 0; size < 3; ++size) {
        const auto s = static_cast<NavigationAgent::SizeType>(size);
        const NavMeshQueryFilter& ground = navigation.QueryFilter(s, false);
        const NavMeshQueryFilter& flight = navigation.QueryFilter(s, true);
        EXPECT_EQ(ground.AgentTypeID(), NavMesh::GetSettingsByIndex(size).agentTypeID);
        EXPECT_EQ(ground.AreaMask(), groundMask);
        EXPECT_EQ(flight.AreaMask(), 1 << NavMesh::GetAreaFromName("Flight")) << "flight uses only Flight";
        EXPECT_EQ(ground.GetAreaCost(slow), NavMesh::GetAreaCost(slow));
        EXPECT_EQ(flight.GetAreaCost(slow), NavMesh::GetAreaCost(slow));
        EXPECT_EQ(ground.GetAreaCost(0), 1.0f);
    }
    NavMeshPath path;
    // Valid sizes are 0 to 2. This call tries one past the top and the next one below the bottom.
    EXPECT_THROW(navigation.CalculatePath(Vector3(), Vector3(), path, static_cast<NavigationAgent::SizeType>(3), false),
                 ArgumentOutOfRangeError);
    // Written out instead of EXPECT_THROW because the message is checked too. ADD_FAILURE catches
    // the case where nothing is thrown.
    try {
        NavMeshHit hit;
        navigation.SamplePosition(Vector3(), hit, static_cast<NavigationAgent::SizeType>(-1), false, 1);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("agentRadiusType"), std::string::npos);
    }
}

TEST_F(NavigationLevel, SamplePositionFlattensToTheGroundPlane) {
    AddFloor(-10, 10, -10, 10);
    Navigation& navigation = Navigation::Instance();
    const auto small = NavigationAgent::SizeType::Small;
    EXPECT_EQ(navigation.SamplePosition(Vector3(3, 7, 4), small, false, 20), Vector3(3, 7, 4))
        << "not built: unchanged";
    Build();
    struct Case {
        Vector3 at;
        bool flying;
        Vector3 expected;
    };
    // A hit is moved to the mesh and a miss keeps its x and z. From x = 13 the nearest point is
    // 9.7, the floor's end at 10 less the small radius of 0.3. From x = 40 that edge is 30.3 away,
    // beyond the reach of 20.
    const Case cases[] = {
        {{3, 7, 4}, false, {3, 0, 4}},
        {{40, 0, 4}, false, {40, 0, 4}},  // nothing within 20
        {{13, 0, 4}, false, {9.7f, 0, 4}},
        {{3, 0, 4}, true, {3, 0, 4}},  // flight finds no Flight area here
    };
    for (const Case& c : cases) {
        const Vector3 got = navigation.SamplePosition(c.at, small, c.flying, 20);
        EXPECT_NEAR(got.x, c.expected.x, 0.1f) << c.at.x;
        EXPECT_EQ(got.y, 0.0f) << c.at.x;
        EXPECT_NEAR(got.z, c.expected.z, 0.1f) << c.at.x;
    }
    NavMeshHit hit;
    // On a miss this overload returns false and leaves an infinite x in the hit, though y is still
    // set to 0. Check the result before using the position.
    EXPECT_FALSE(navigation.SamplePosition(Vector3(40, 3, 0), hit, small, false, 20));
    EXPECT_TRUE(std::isinf(hit.position.x));
    EXPECT_EQ(hit.position.y, 0.0f);
}

TEST_F(NavigationLevel, EverySizeGetsAMeshAndPlansAroundWalls) {
    AddFloor(-10, 10, -10, 10);
    AddBox(Vector3(0, 1, -2), Vector3(1, 2, 16), "Wall");
    Build();
    for (int32_t size = 0; size < 3; ++size) {
        NavMeshPath path;
        ASSERT_TRUE(Navigation::Instance().CalculatePath(Vector3(-5, 0, 0), Vector3(5, 0, 0), path,
                                                         static_cast<NavigationAgent::SizeType>(size), false))
            << size;
        EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete) << size;
        // The wall reaches z = -2 + 8 = 6, so a path round it needs a corner at least the agent's
        // radius beyond that, with 0.1 allowed for the mesh's precision.
        float maxZ = 0;
        for (const Vector3& c : path.Corners()) maxZ = std::max(maxZ, c.z);
        EXPECT_GT(maxZ, 6 + NavMesh::GetSettingsByIndex(size).agentRadius - 0.1f) << size;
    }
}

TEST_F(NavigationLevel, RequestsAreServedInOrderInTheNextFrameHook) {
    AddFloor(-10, 10, -10, 10);
    NavigationAgent& a = AddAgent(Vector3(-5, 0, 0), "A");
    NavigationAgent& b = AddAgent(Vector3(-5, 0, 3), "B");
    std::vector<std::string> order;
    std::vector<bool> carved;
    for (NavigationAgent* agent : {&a, &b})
        agent->PathChanged.AddListener([&](NavigationAgent& sender, bool detected) {
            order.emplace_back(sender.Owner().Name());
            carved.push_back(detected);
        });
    a.MoveTo(Vector3(5, 0, 0), true);
    b.MoveTo(Vector3(5, 0, 3), true);
    world.Step();  // both ask in their frame hooks; the service waits for its first build
    EXPECT_EQ(Navigation::Instance().RequestCount(), 2u);
    EXPECT_TRUE(order.empty()) << "disabled until built: requests wait";
    Build();
    // Build alone serves nothing. The two waiting requests are answered by the frame hook in this
    // step.
    world.Step();
    ASSERT_EQ(order, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(carved, (std::vector<bool>{true, true}));
    EXPECT_EQ(Navigation::Instance().RequestCount(), 0u);
    EXPECT_EQ(a.PathStatus(), NavMeshPathStatus::PathComplete);

    Navigation::Instance().Clear();
    order.clear();
    // The agents keep asking during this half second, so requests pile up while none is served.
    world.StepSeconds(0.5);
    EXPECT_TRUE(order.empty()) << "cleared: the hook no longer runs";
    EXPECT_GT(Navigation::Instance().RequestCount(), 0u);
}

}  // namespace

/*
 * Steps a simulated world frame by frame and checks how navigation agents turn, move, ask for
 * paths, get stuck, carve, warp and cross off-mesh links. A typical test lays floors through the
 * fixture, adds an agent, gives it a command such as MoveTo and reads its state after a known
 * stretch of game time. Tests that move with path finding build the mesh first, while straight
 * moves can do without one. Listeners on PathChanged and Unstucking write into local variables
 * during the steps, so those variables must outlive the stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "NavigationLevel.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/CapsuleCollider.h"
#include "library/navigation/NavigationOffMeshLink.h"

using namespace engine;
using namespace navlibtest;
using library::NavigationOffMeshLink;

namespace {

TEST_F(NavigationLevel, TurnsAtItsTurnSpeedAndBarelyMovesWhileTheTargetIsBehind) {
    AddFloor(-20, 20, -20, 20);
    NavigationAgent& agent = AddAgent(Vector3(0, 0, 0));
    agent.SetTurnSpeed(90);
    world.Step(0.1);
    // The target on +x lies 90 degrees off the starting heading. At 90 degrees per second a 0.1 s
    // step turns 9 of them. Passing false heads straight for the target, so no mesh is needed.
    agent.MoveTo(Vector3(15, 0, 0), false);
    world.Step(0.1);
    EXPECT_NEAR(Quaternion::Angle(agent.Rotation(), Quaternion::Identity()), 9.0f, 0.01f);
    // 81 degrees still to turn: 5 × (1 − 81/180) units per second for 0.1 s.
    EXPECT_NEAR(agent.ActualMotion().Magnitude(), 0.5f * (1 - 81.0f / 180), 0.01f);
    EXPECT_TRUE(agent.IsTurning());

    // At 5 units per second the 15 units take 3 s and the turn about 1 s more, which leaves slack
    // within 5 s.
    world.StepSeconds(5, 0.1);
    EXPECT_FALSE(agent.IsUpdatingMove()) << "arrived and stopped";
    EXPECT_LT(Horizontal(agent.PositionCenter(), Vector3(15, 0, 0)), 0.1f);
}

TEST_F(NavigationLevel, FollowsItsPathAroundAWallToItsTarget) {
    AddFloor(-10, 10, -10, 10);
    // Spans z from -10 to 6, so the way past is the strip between z = 6 and the floor's end at 10.
    // It must stand before Build to shape the mesh.
    AddBox(Vector3(0, 1, -2), Vector3(1, 2, 16), "Wall");
    Build();
    NavigationAgent& agent = AddAgent(Vector3(-5, 0, 0));
    agent.SetTurnSpeed(360);
    SceneObject& goal = world.Create("Goal");
    goal.GetTransform().SetPosition(Vector3(5, 0, 0));
    agent.MoveTo(goal.GetTransform(), true);
    // Counts over the full 10 s, and 10 / 0.2 = 50. The way round is roughly 17 units, under 4 s
    // at 5 units per second, so the total also shows that requests go on after arrival.
    int changes = 0;
    agent.PathChanged.AddListener([&](NavigationAgent&, bool) { ++changes; });
    world.StepSeconds(10);
    EXPECT_FALSE(agent.IsUpdatingMove());
    EXPECT_LT(Horizontal(agent.PositionCenter(), Vector3(5, 0, 0)), 0.1f);
    EXPECT_NEAR(changes, 50, 3) << "a request every 0.2 s";
}

TEST_F(NavigationLevel, AgentsSetOffTogetherAskAtOnceThenSpreadTheirRequestsOverTheInterval) {
    AddFloor(-20, 20, -20, 20);
    Build();
    constexpr int Agents = 24;
    std::vector<NavigationAgent*> agents;
    std::vector<std::vector<int>> asked(Agents);  // the frames each agent's paths came in
    // The listeners hold this by reference and the stepping loop below counts with the same
    // variable, so each path is filed under the frame in progress. A counter local to that loop
    // would leave every entry at 0.
    int frame = 0;
    for (int i = 0; i < Agents; ++i) {
        NavigationAgent& a = AddAgent(Vector3(-15.0f + 1.2f * static_cast<float>(i), 0, -15));
        a.PathChanged.AddListener(
            [&asked, &frame, i](NavigationAgent&, bool) { asked[static_cast<std::size_t>(i)].push_back(frame); });
        agents.push_back(&a);
    }
    world.Step();
    for (NavigationAgent* a : agents) a->MoveTo(Vector3(0, 0, 15), true);
    // 0.1 s frames would hide the spread: at 60 frames a second one interval is 12 frames.
    std::vector<int> perFrame(60);
    for (frame = 0; frame < 60; ++frame) world.Step(1.0 / 60);
    for (const auto& frames : asked)
        for (int f : frames) ++perFrame[static_cast<std::size_t>(f)];
    // The service serves what was asked in its next frame hook.
    const auto first = std::find_if(perFrame.begin(), perFrame.end(), [](int n) { return n > 0; });
    // Ends the test if no path came at all: first would then be end(), at distance 60, and the
    // next line would dereference it.
    ASSERT_LE(first - perFrame.begin(), 1);
    EXPECT_EQ(*first, Agents) << "the first request goes out at once";
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(i);
        // One second holds five intervals of 12 frames. Asking for three leaves room for the delay
        // that spreads the agents, and makes sure the loop below has gaps to compare.
        ASSERT_GE(asked[i].size(), 3u);
        for (std::size_t k = 1; k < asked[i].size(); ++k)
            EXPECT_GE(asked[i][k] - asked[i][k - 1], 12) << "at most one request per 0.2 s";
    }
    // After the first frame, never more than a fair share of the agents in one frame.
    const int most = *std::max_element(first + 1, perFrame.end());
    // 24 agents over 12 frames are 2 per frame, and the bound of 4 allows two extra.
    EXPECT_LE(most, Agents / 12 + 2);
}

TEST_F(NavigationLevel, ImpulsesDecayByTheirLossAndCancelEachOther) {
    AddFloor(-20, 20, -20, 20);
    NavigationAgent& agent = AddAgent(Vector3(0, 0, 0));
    world.Step();
    // The vector gives the distance to cover, not a speed. With a loss of 1 unit per second
    // squared, v² = 2 × 1 × 4 gives a starting speed of √8 ≈ 2.83, which is 1.83 after one second
    // and zero after 2.83 s, 4 units further on.
    agent.AddImpulse(Vector3(4, 0, 0));
    EXPECT_NEAR(agent.ImpulseSpeed().Magnitude(), std::sqrt(8.0f), 1e-4f);
    world.StepSeconds(1);
    EXPECT_NEAR(agent.ImpulseSpeed().Magnitude(), std::sqrt(8.0f) - 1, 0.02f);
    // Brings the total to 3.5 s, past the 2.83 s the impulse lasts. The exact comparison with zero
    // needs the decay to end there instead of overshooting.
    world.StepSeconds(2.5);
    EXPECT_EQ(agent.ImpulseSpeed(), Vector3::Zero());
    EXPECT_NEAR(agent.PositionCenter().x, 4, 0.1f);

    agent.AddImpulse(Vector3(0, 0, 2));
    agent.AddImpulse(Vector3(0, 0, -2));
    EXPECT_LT(agent.ImpulseSpeed().Magnitude(), 1e-4f);
}

TEST_F(NavigationLevel, StuckDetectionRaisesUnstuckingBothWays) {
    AddFloor(-20, 20, -20, 20);
    // The target at x = 10 would sit on the edge of the default rect, so a wider one is built.
    Build(Rect(-20, -20, 40, 40));
    NavigationAgent& agent = AddAgent(Vector3(0, 0, 0));
    agent.SetUsesUnstucking(true);
    std::vector<std::pair<bool, double>> raised;
    agent.Unstucking.AddListener([&](NavigationAgent& a) { raised.emplace_back(a.IsUnstucking(), Time::GameTime()); });
    agent.MoveTo(Vector3(10, 0, 0), true);
    world.StepSeconds(0.5);
    EXPECT_TRUE(raised.empty()) << "moving: not stuck";
    // Held in place: the controller no longer moves it.
    agent.GetComponent<CharacterController>()->SetEnabled(false);
    const double heldAt = Time::GameTime();
    // The latest pair of events the bounds below allow ends 0.65 + 1.25 = 1.9 s after the hold, so
    // 2 s cover both.
    world.StepSeconds(2);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_TRUE(raised[0].first);
    EXPECT_GE(raised[0].second - heldAt, 0.25);
    EXPECT_LE(raised[0].second - heldAt, 0.65);
    EXPECT_FALSE(raised[1].first);
    EXPECT_GE(raised[1].second - raised[0].second, 1.0);
    EXPECT_LE(raised[1].second - raised[0].second, 1.25);
}

TEST_F(NavigationLevel, CarvesWhileRestingWithoutPathFinding) {
    AddFloor(-20, 20, -20, 20);
    NavigationAgent& agent = AddAgent(Vector3(2, 0, 3));
    agent.SetCarve(true);
    world.StepFrames(3);
    NavMeshObstacle* obstacle = agent.Obstacle();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_TRUE(obstacle->Enabled());
    EXPECT_EQ(obstacle->GetTransform().Position(), agent.PositionCenter());
    EXPECT_EQ(obstacle->Radius(), Navigation::Instance().GetAgentRadius(NavigationAgent::SizeType::Small));
    // The obstacle is switched off for the move and on again at rest, so the pointer taken above
    // is checked throughout.
    agent.MoveTo(Vector3(8, 0, 3), false);
    world.StepFrames(3);
    EXPECT_FALSE(obstacle->Enabled()) << "moving";
    world.StepSeconds(3);
    EXPECT_TRUE(obstacle->Enabled()) << "resting again";
    EXPECT_LT(Horizontal(obstacle->GetTransform().Position(), Vector3(8, 0, 3)), 0.1f);
}

TEST_F(NavigationLevel, CommandsEdgeCases) {
    AddFloor(-20, 20, -20, 20);
    Build(Rect(-20, -20, 40, 40));
    NavigationAgent& agent = AddAgent(Vector3(0, 0, 0));
    world.Step();
    agent.MoveTo(Vector3(0.01f, 0, 0), false);
    EXPECT_FALSE(agent.IsUpdatingMove()) << "1 cm away: no move";

    SceneObject& goal = world.Create("Goal");
    goal.GetTransform().SetPosition(Vector3(5, 3, 5));
    // MoveTo writes to the transform it is given: the goal's height changes from 3 to the agent's.
    // Don't pass a transform whose y must be kept.
    agent.MoveTo(goal.GetTransform(), false);
    EXPECT_EQ(goal.GetTransform().Position().y, agent.PositionCenter().y) << "brought to the agent's height";

    agent.Stop();
    // Asks for motion that the warp has to discard. If it survived, the next step would carry the
    // agent away from (6, 0, -4).
    agent.Move(Vector3(1, 0, 0));
    // The yaw of 90 degrees makes the agent face +x, which the first LookAt below relies on.
    agent.WarpTo(Vector3(6, 2, -4), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(agent.PositionCenter(), Vector3(6, 0, -4)) << "on the mesh, on the ground plane";
    world.Step();
    EXPECT_EQ(agent.PositionCenter(), Vector3(6, 0, -4)) << "the warp's frame does not move the controller";
    EXPECT_EQ(agent.Motion(), Vector3::Zero());

    agent.LookAt(agent.PositionCenter() + Vector3(1, 0, 0), true);
    EXPECT_FALSE(agent.IsUpdatingMove()) << "already facing it";
    // With false the look stays active, whereas the call above with true ended at once on a
    // heading that already matched.
    agent.LookAt(agent.PositionCenter() + Vector3(0, 0, 1), false);
    world.StepFrames(5);
    EXPECT_TRUE(agent.IsUpdatingMove()) << "keeps looking";
    EXPECT_EQ(agent.PositionCenter(), Vector3(6, 0, -4)) << "looking never moves";
    EXPECT_EQ(agent.GetPredictedPosition(3), agent.PositionCenter());
}

TEST_F(NavigationLevel, VisibleYawTakesTheShortWayRound) {
    AddFloor(-20, 20, -20, 20);
    NavigationAgent& agent = AddAgent(Vector3(0, 0, 0));
    agent.GetTransform().SetRotation(Quaternion::Euler(0, 350, 0));
    world.Step();
    agent.SetSmoothRotationTime(0.2f);
    agent.SetRotation(Quaternion::Euler(0, 10, 0));
    for (int i = 0; i < 60; ++i) {
        world.Step();
        const float yaw = agent.GetTransform().EulerAngles().y;
        // From 350 to 10 the short way is 20 degrees through 0, the long way 340 degrees through
        // 180. A yaw between 10.1 and 349.9 therefore means the wrong direction.
        EXPECT_TRUE(yaw >= 349.9f || yaw <= 10.1f) << yaw;
    }
    EXPECT_NEAR(agent.GetTransform().EulerAngles().y, 10, 0.5f);
}

TEST_F(NavigationLevel, DepenetrationGlidesBackOntoTheMesh) {
    AddFloor(-10, 10, -10, 10);
    AddFloor(10, 30, -10, 10);  // the agent stands here, off the built rect
    Build();
    NavigationAgent& near = AddAgent(Vector3(9.7f + 0.05f, 0, 0), "Near");
    NavigationAgent& far = AddAgent(Vector3(11.7f, 0, 0), "Far");
    world.StepFrames(2);
    // Sampled before the glide as the point it must end at. It lies near x = 10.2, so the far
    // agent starts about 1.5 units off the mesh.
    const Vector3 edge = Navigation::Instance().SamplePosition(far.PositionCenter(), far);
    const Vector3 nearAt = near.PositionCenter();
    near.DepenetrateCharacter();
    far.DepenetrateCharacter();
    EXPECT_EQ(near.PositionCenter(), nearAt) << "0.05 off: nothing";
    // No world step has run since the call, so the shift from 11.7 comes from DepenetrateCharacter
    // itself. The remaining passes need the frames stepped below.
    EXPECT_LT(far.PositionCenter().x, 11.69f) << "the first pass runs at once";
    world.StepSeconds(1);
    EXPECT_EQ(far.PositionCenter(), edge) << "snapped onto the mesh point";
    EXPECT_NEAR(edge.x, 10.5f - 0.3f, 0.11f) << "the mesh ends at the build's bounds";
    EXPECT_EQ(far.PositionCenter().y, 0.0f);
}

// A level whose mesh is split by a gap that one link joins. Tests call MakeGap first, as link is
// null until then.
class OffMeshLinkLevel : public NavigationLevel {
protected:
    static constexpr int32_t BridgeLayer = 9;
    NavigationOffMeshLink* link = nullptr;

    // Build comes last, once the bridge has its layer and the link its ends. For small agents,
    // with a radius of 0.3, the mesh stops at x = 3.7 and resumes at 6.3, so the link ends at 3.5
    // and 6.5 both lie on it.
    void MakeGap() {
        AddFloor(-10, 4, -10, 10);
        AddFloor(6, 10, -10, 10);
        // Walkable by the controllers, but not part of the mesh: only the link joins the two sides.
        AddFloor(4, 6, -10, 10).SetLayer(BridgeLayer);
        SceneObject& s = world.Create("LinkStart");
        s.GetTransform().SetPosition(Vector3(3.5f, 0, 0));
        SceneObject& e = world.Create("LinkEnd");
        e.GetTransform().SetPosition(Vector3(6.5f, 0, 0));
        SceneObject& l = world.Create("Link");
        l.GetTransform().SetPosition(Vector3(5, 1, 0));
        OffMeshLink& offMeshLink = l.AddComponent<OffMeshLink>();
        offMeshLink.SetStartTransform(&s.GetTransform());
        offMeshLink.SetEndTransform(&e.GetTransform());
        // Lies along x, so its height of 5 centred on x = 5 takes in both link ends. As a trigger
        // it notices agents without blocking them.
        CapsuleCollider& zone = l.AddComponent<CapsuleCollider>();
        zone.SetIsTrigger(true);
        zone.SetDirection(CapsuleCollider::Direction::XAxis);
        zone.SetRadius(1);
        zone.SetHeight(5);
        link = &l.AddComponent<NavigationOffMeshLink>();
        Build(Rect(-10, -10, 20, 20), ~(1 << BridgeLayer));
    }
};

TEST_F(OffMeshLinkLevel, AnAgentCrossesTheGapByTheLink) {
    MakeGap();
    NavigationAgent& agent = AddAgent(Vector3(-5, 0, 2));
    agent.SetTurnSpeed(720);
    bool sawLink = false;
    // Latches the sighting, because the agent's link is null again once it has left the volume and
    // a check at the end would miss it.
    agent.PathChanged.AddListener([&](NavigationAgent& a, bool) { sawLink |= a.OffMeshLink() == link; });
    agent.MoveTo(Vector3(8, 0, 3), true);
    world.StepSeconds(2);
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);
    world.StepSeconds(6);
    EXPECT_LT(Horizontal(agent.PositionCenter(), Vector3(8, 0, 3)), 0.1f);
    EXPECT_TRUE(sawLink) << "it evaluated a path while standing at the link";
    EXPECT_EQ(agent.OffMeshLink(), nullptr) << "and left the link's volume";
}

TEST_F(OffMeshLinkLevel, NextCornerIndexContinuesAtTheLink) {
    MakeGap();
    const Vector3 s(3.5f, 0, 0), e(6.5f, 0, 0);
    struct Case {
        std::vector<Vector3> corners;
        Vector3 position;
        int32_t expected;
    };
    // In the first two rows the answer is the index of the link corner ahead: 2 for its start, 3
    // for its end. In the last two the path has no link corner, and 2 and 3 lie past the last
    // index, 1, so a caller must check the result against the count.
    const Case cases[] = {
        {{{-5, 0, 2}, {0, 0, 1}, s, e, {8, 0, 3}}, {2, 0, 0.5f}, 2},  // before the link
        {{{-5, 0, 2}, {0, 0, 1}, s, e, {8, 0, 3}}, {5, 0, 0}, 3},     // between its ends
        {{{-5, 0, 2}, {8, 0, 3}}, {2, 0, 0}, 2},                      // no corner at the link
        {{{-5, 0, 2}, {8, 0, 3}}, {5, 0, 0}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(link->GetNextCornerIndex(c.corners, static_cast<int32_t>(c.corners.size()), c.position), c.expected)
            << c.position.x << " " << c.corners.size();
}

TEST_F(NavigationLevel, AnUnconnectedLinkRemovesItself) {
    SceneObject& l = world.Create("Loose");
    l.AddComponent<OffMeshLink>();
    l.AddComponent<NavigationOffMeshLink>();
    // The Ref turns false when its object is destroyed, while the plain reference l would dangle
    // after the step.
    const Ref<SceneObject> loose(&l);
    world.Step();
    EXPECT_EQ(world.CountLogs("OffMeshLink not connected. Destroying it..."), 1u);
    EXPECT_FALSE(loose) << "the whole object goes";
}

}  // namespace

/*
 * Drives a character controller over flat ground, walls, steps, ramps, triggers and overlapping
 * boxes, and checks where its feet end up. The fixture lays the ground and creates agents with
 * fixed dimensions, and Walk alternates a Move with a physics step. Most expected positions
 * combine the obstacle's face with the radius of 0.4 and the skin of 0.05. The tests that loop
 * over cases destroy their objects after each case because the cases share one world.
 */
#include "engine/physics/CharacterController.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

class CharacterControllerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // One unit thick and centred at -0.5, so the top is at y = 0.
        Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    }

    // A controller standing on the ground at (x, 0, z): centre (0, 1, 0), height 2, radius 0.4.
    CharacterController& Agent(const Vector3& feet) {
        SceneObject& o = world.Create("Agent");
        o.GetTransform().SetPosition(feet);
        auto& cc = o.AddComponent<CharacterController>();
        // Half the height above the transform, so the capsule's bottom sits at the object's
        // position and that position can be read as the feet.
        cc.SetCenter({0, 1, 0});
        cc.SetHeight(2.0f);
        cc.SetRadius(0.4f);
        cc.SetSkinWidth(0.05f);
        // This limit and the slope limit below separate the climbing cases from the blocked ones:
        // steps of 0.2 and 0.5, slopes of 20 and 60 degrees.
        cc.SetStepOffset(0.3f);
        cc.SetSlopeLimit(45.0f);
        return cc;
    }

    // Moves every frame like the navigation agent: a step along the ground plus a push down.
    void Walk(CharacterController& cc, const Vector3& velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc.Move(velocity * static_cast<float>(Step) + Vector3(0, -2.0f * static_cast<float>(Step), 0));
            StepOnce();
        }
    }

    static Vector3 Feet(const CharacterController& cc) { return cc.GetTransform().Position(); }
};

TEST_F(CharacterControllerTest, StandsOnTheGroundAndReportsIt) {
    CharacterController& cc = Agent({0, 0.5f, 0});
    // Starts half a unit up, and the downward push of 2 units per second over 30 frames of 0.02 s
    // allows 1.2 units, enough to land.
    Walk(cc, Vector3::Zero(), 30);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(Feet(cc).y, 0.05f, 0.02f) << "the skin keeps the capsule just above the ground";

    EXPECT_EQ(cc.Move({0, 3, 0}), CollisionFlags::None);
    EXPECT_FALSE(cc.IsGrounded());
    // Velocity is the last displacement over the step time: 3 / 0.02 = 150.
    EXPECT_NEAR(cc.Velocity().y, 3.0f / 0.02f, 1.0f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItRunsInto) {
    Box("Wall", {0, 1, 3}, {20, 2, 1});  // its face toward us is at z = 2.5
    CharacterController& cc = Agent({0, 0.05f, 0});
    // Diagonally into the wall: forward is blocked, sideways carries on.
    Walk(cc, Vector3(3, 0, 3), 60);
    const Vector3 p = Feet(cc);
    // The centre stops a radius and a skin short of the face, at 2.05.
    EXPECT_NEAR(p.z, 2.5f - 0.4f - 0.05f, 0.03f);
    // Unhindered, 60 frames at 3 units per second give 3.6, so the wall may cost only a little
    // sideways motion.
    EXPECT_GT(p.x, 3.0f);
    EXPECT_TRUE(HasFlag(cc.Move({0, 0, 0.1f}), CollisionFlags::Sides));
}

TEST_F(CharacterControllerTest, ClimbsAStepNoHigherThanTheStepOffset) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        // Raised by half its height so that it rests on the ground.
        SceneObject& step = Box("Step", {0, c.stepHeight * 0.5f, 4}, {6, c.stepHeight, 4});  // near edge z = 2
        CharacterController& cc = Agent({0, 0.05f, 0});
        Walk(cc, Vector3(0, 0, 2), 150);
        const Vector3 p = Feet(cc);
        if (c.climbs) {
            EXPECT_GT(p.z, 3.0f);
            EXPECT_NEAR(p.y, c.stepHeight + 0.05f, 0.03f);
            EXPECT_TRUE(cc.IsGrounded());
        } else {
            // Blocked at the near edge: 2 - 0.4 - 0.05 = 1.55.
            EXPECT_NEAR(p.z, 2.0f - 0.4f - 0.05f, 0.03f);
            EXPECT_LT(p.y, 0.1f);
        }
        // Both must go before the next case, or the old step and agent would stand in its way.
        Object::DestroyImmediate(step);
        Object::DestroyImmediate(cc.Owner());
    }
}

TEST_F(CharacterControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{20.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        // A long thin box tilted about x, its lower end buried at z = 2.
        SceneObject& ramp = Box("Ramp", {0, 0, 0}, {6, 0.2f, 12});
        const float rad = c.degrees * Math::Deg2Rad;
        ramp.GetTransform().SetEulerAngles({-c.degrees, 0, 0});
        // The centre lies half the length, 6 units, up the slope from the lower end. At 20 degrees
        // that is y = 2.05 - 0.1 = 1.95 and z = 2 + 5.64 = 7.64.
        ramp.GetTransform().SetPosition({0, std::sin(rad) * 6.0f - 0.1f, 2.0f + std::cos(rad) * 6.0f});
        CharacterController& cc = Agent({0, 0.05f, 0});
        Walk(cc, Vector3(0, 0, 2), 120);
        if (c.climbs) {
            // 120 frames cover up to 4.8 units, of which 2.8 lie past z = 2; at 20 degrees that
            // rises about 1.0.
            EXPECT_GT(Feet(cc).y, 0.8f);
        } else {
            // The bound equals the step offset of 0.3 plus the skin of 0.05, so a small lift at
            // the foot of the ramp is tolerated but a climb is not.
            EXPECT_LT(Feet(cc).y, 0.35f);
        }
        Object::DestroyImmediate(ramp);
        Object::DestroyImmediate(cc.Owner());
    }
}

TEST_F(CharacterControllerTest, EntersAndLeavesTriggerVolumes) {
    SceneObject& link = world.Create("Link");
    link.GetTransform().SetPosition({0, 1, 3});
    auto& capsule = link.AddComponent<CapsuleCollider>();
    capsule.SetIsTrigger(true);
    capsule.SetRadius(1.0f);
    // Has to come before the walk, so that the enter event is recorded.
    Listen(link);
    CharacterController& cc = Agent({0, 0.05f, 0});
    // Covers up to 6 units. The two capsules overlap from z = 1.6 to 4.4, so the agent passes
    // right through and the exit event fires too.
    Walk(cc, Vector3(0, 0, 3), 100);
    EXPECT_EQ(Take(), (Journal{"Link.enter(Agent)", "Link.exit(Agent)"}));
    EXPECT_GT(Feet(cc).z, 4.5f) << "a trigger does not block the controller";
}

TEST_F(CharacterControllerTest, OverlapRecoveryPushesOutOfABox) {
    CharacterController& cc = Agent({0, 0.05f, 0});
    StepOnce();
    Box("Crate", {0.7f, 1, 0}, {1, 2, 1});  // overlaps the capsule by 0.2 on +x
    // The move has no sideways part, so a change in x can only come from the recovery.
    cc.Move(Vector3::Zero() + Vector3(0, -0.01f, 0));
    // The crate's near face is at x = 0.2, so clearing it by the radius puts the centre at -0.2,
    // with 0.02 of tolerance.
    EXPECT_LT(Feet(cc).x, 0.7f - 0.5f - 0.4f + 0.02f);
}

TEST_F(CharacterControllerTest, DoesNothingWhileDisabled) {
    CharacterController& cc = Agent({0, 0.05f, 0});
    cc.SetEnabled(false);
    // A disabled controller reports no contact and leaves the transform where it was.
    EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(cc), Vector3(0, 0.05f, 0));
}

}  // namespace

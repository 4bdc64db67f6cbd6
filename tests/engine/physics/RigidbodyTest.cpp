/*
 * Checks how a Rigidbody and its object's transform drive each other: simulation writes the
 * transform of a dynamic body, while code that sets the transform moves the body. Other tests
 * cover forces, drag, sleep, removal and the rebuilding of a volume after scaling. Tests that
 * expect exact speeds switch gravity off first, so that only the push under test changes the
 * velocity. Expected values are worked out for steps of 0.02 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsHeap.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

class RigidbodyTest : public PhysicsTest {
protected:
    // Add the collider before calling this, as the helpers Box and Ball do. The default mass of 1
    // suits tests where mass plays no part.
    Rigidbody& Body(SceneObject& o, float mass = 1.0f) {
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetMass(mass);
        return rb;
    }
};

TEST_F(RigidbodyTest, FallsOntoTheGroundAndComesToRest) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Rigidbody& rb = Body(crate);
    // 150 steps are 3 s, enough to fall 2.5 units and settle. The centre then stands half the
    // crate's height above the ground's top at y 0.
    Steps(150);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_LT(rb.Velocity().Magnitude(), 0.05f);
}

TEST_F(RigidbodyTest, KinematicHoldsItsTransformUntilMadeDynamic) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& piece = Box("Piece", {0, 4, 0}, {1, 1, 1});
    Rigidbody& rb = Body(piece);
    rb.SetIsKinematic(true);
    Steps(30);
    EXPECT_EQ(piece.GetTransform().Position(), Vector3(0, 4, 0));

    // Code moves a kinematic body by its transform, and the body follows.
    piece.GetTransform().SetPosition({2, 4, 0});
    StepOnce();
    // The body takes over the new position at the step. The comparison is exact because a
    // kinematic body is neither integrated nor pushed.
    EXPECT_EQ(rb.Position(), Vector3(2, 4, 0));

    rb.SetIsKinematic(false);
    Steps(10);
    const float y = piece.GetTransform().Position().y;
    EXPECT_LT(y, 3.9f);
    EXPECT_LT(rb.Velocity().y, -1.0f);

    // Going back to kinematic in mid-fall must drop the fall speed. Otherwise the piece would
    // drift on during the second run of ten steps, which compares against the height held after
    // the first.
    rb.SetIsKinematic(true);
    Steps(10);
    EXPECT_EQ(piece.GetTransform().Position().y, rb.Position().y);
    const float held = piece.GetTransform().Position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(piece.GetTransform().Position().y, held);
}

TEST_F(RigidbodyTest, TeleportingADynamicBodyByItsTransformMovesTheBody) {
    Physics::SetGravity(Vector3::Zero());
    SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& rb = Body(ball);
    rb.SetVelocity({1, 0, 0});
    Steps(5);
    ball.GetTransform().SetPosition({10, 10, 10});
    StepOnce();
    // The step first takes over the teleport and then integrates: 10 + 1 x 0.02 = 10.02. A body
    // that ignored the transform would write its old position near x 0.1 back instead. The
    // velocity must survive the jump.
    EXPECT_NEAR(ball.GetTransform().Position().x, 10.02f, 1e-3f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(rb.Velocity().x, 1.0f, 1e-4f);
}

struct ExplosionCase {
    Vector3 body;
    float radius;
    float upward;
    float expectedSpeed;
    // Not checked when expectedSpeed is 0, since a zero velocity has no direction.
    Vector3 expectedDirection;
};

TEST_F(RigidbodyTest, ExplosionFallsOffLinearlyAndPushesAwayFromTheLoweredCentre) {
    Physics::SetGravity(Vector3::Zero());
    const ExplosionCase cases[] = {
        {{1, 0, 0}, 4, 0, 9.0f, {1, 0, 0}},  // 12 x (1 - 1/4)
        {{3, 0, 0}, 4, 0, 3.0f, {1, 0, 0}},  // farther: weaker
        {{0, 0, -2}, 4, 0, 6.0f, {0, 0, -1}},
        {{5, 0, 0}, 4, 0, 0.0f, {0, 0, 0}},                      // outside the radius: untouched
        {{8, 0, 0}, 0, 0, 12.0f, {1, 0, 0}},                     // radius 0: everywhere, full force
        {{2, 0, 0}, 4, 2, 6.0f, {0.70710677f, 0.70710677f, 0}},  // centre lowered by 2: 45 degrees up
    };
    // The last case separates two distances. Strength fades with the distance to the real centre,
    // 12 x (1 - 2/4) = 6, while the push points away from the lowered centre (0, -2, 0), towards
    // (2, 2, 0). Fading from the lowered centre, 2.83 away, would give about 3.5.
    for (const ExplosionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "body at " << c.body.x << "," << c.body.y << "," << c.body.z << " radius "
                                          << c.radius << " upward " << c.upward);
        SceneObject& shard = Ball("Shard", c.body, 0.1f);
        Rigidbody& rb = Body(shard, 3.0f);  // the mass must not matter in this mode
        StepOnce();
        rb.AddExplosionForce(12.0f, Vector3::Zero(), c.radius, c.upward, ForceMode::VelocityChange);
        // Read without another step: a VelocityChange push shows in Velocity() at once.
        const Vector3 v = rb.Velocity();
        EXPECT_NEAR(v.Magnitude(), c.expectedSpeed, 1e-4f);
        if (c.expectedSpeed > 0) {
            EXPECT_NEAR(Vector3::Angle(v, c.expectedDirection), 0.0f, 0.01f);
        }
        Object::DestroyImmediate(shard);
    }
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndTimeAsDocumented) {
    Physics::SetGravity(Vector3::Zero());
    struct Mode {
        ForceMode mode;
        float expected;  // speed after one step from a push of 10 on a body of mass 2
    };
    const Mode modes[] = {
        {ForceMode::VelocityChange, 10.0f},
        {ForceMode::Impulse, 5.0f},
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(static_cast<int>(m.mode));
        SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
        Rigidbody& rb = Body(ball, 2.0f);
        StepOnce();
        rb.AddForce({10, 0, 0}, m.mode);
        // Force and Acceleration work over time and need this step: 10 / 2 x 0.02 = 0.1 and 10 x
        // 0.02 = 0.2. VelocityChange and Impulse are not scaled by the step length.
        StepOnce();
        EXPECT_NEAR(rb.Velocity().x, m.expected, 1e-4f);
        // The next ball is created at the origin as well. One left behind could collide with it
        // and spoil its speed.
        Object::DestroyImmediate(ball);
    }
}

TEST_F(RigidbodyTest, DragDividesTheVelocityEachStep) {
    Physics::SetGravity(Vector3::Zero());
    SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& rb = Body(ball);
    rb.SetDrag(1.0f);
    rb.SetVelocity({10, 0, 0});
    Steps(3);
    // Each step divides by 1 + drag x step = 1.02, so three steps leave about 9.423. Multiplying
    // by 1 - 0.02 instead would give 9.412 and miss the tolerance.
    EXPECT_NEAR(rb.Velocity().x, 10.0f / std::pow(1.02f, 3.0f), 1e-3f);
}

TEST_F(RigidbodyTest, BodiesAtRestFallAsleepAndWakeWhenPushed) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Rigidbody& rb = Body(crate);
    // The crate starts exactly on the ground, so nearly all of these 4 s count as rest, past the 2
    // s Bullet wants before sleep.
    Steps(200);
    EXPECT_TRUE(rb.IsSleeping());
    const uint64_t version = crate.GetTransform().Version();
    StepOnce();
    EXPECT_EQ(crate.GetTransform().Version(), version) << "a sleeping body's transform is left alone";

    rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // The push itself has to wake the body, before any step. A body left asleep would not be
    // simulated, and the push would be lost.
    EXPECT_FALSE(rb.IsSleeping());
    Steps(5);
    EXPECT_GT(crate.GetTransform().Position().y, 0.6f);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsColliderStandingWhereItIs) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& piece = Box("Piece", {0, 3, 0}, {1, 1, 1});
    Rigidbody& rb = Body(piece);
    Steps(20);
    // The crate is cut off in mid-fall. From here its collider counts as static: it keeps its
    // place, still answers raycasts, and reports no body.
    Object::DestroyImmediate(rb);
    const Vector3 where = piece.GetTransform().Position();
    Steps(20);
    EXPECT_EQ(piece.GetTransform().Position(), where);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(where + Vector3(0, 5, 0), Vector3::Down(), hit));
    EXPECT_EQ(hit.collider, piece.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.GetRigidbody(), nullptr);
}

TEST_F(RigidbodyTest, ScalingABodysObjectRebuildsItsVolume) {
    Physics::SetGravity(Vector3::Zero());
    SceneObject& crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
    Body(crate).SetIsKinematic(true);
    StepOnce();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    crate.GetTransform().SetLocalScale({3, 3, 3});
    StepOnce();
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down(), hit));
    // The top face moves from 0.5 to 3 x 0.5 = 1.5. Seeing it there shows that the collision
    // volume was rebuilt and not just the transform changed.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
}

// A piece shrinking after a burst rebuilds its volume every frame: once the first rebuilds have
// run, the backend's objects come from the blocks the previous rebuild freed, not the heap.
TEST_F(RigidbodyTest, ABodyShrinkingEveryFrameRebuildsWithoutTakingNewMemory) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& piece = Box("Piece", {0, 0.5f, 0}, {1, 1, 1});
    Body(piece);
    Steps(20);  // at rest on the ground, its pair with it made
    float scale = 1.0f;
    // Works on the captured scale, so the second call continues where the first one stopped.
    const auto shrink = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            scale *= 0.98f;
            piece.GetTransform().SetLocalScale({scale, scale, scale});
            StepOnce();
        }
    };
    // Warm-up: these rebuilds may still take heap memory, so the count is read after them.
    shrink(5);
    const int64_t before = PhysicsHeap::Allocations();
    shrink(30);
    EXPECT_EQ(PhysicsHeap::Allocations(), before);
    // Still the shrunken volume, resting on the ground.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(piece.GetTransform().Position() + Vector3(0, 5, 0), Vector3::Down(), hit));
    EXPECT_EQ(hit.collider, piece.GetComponent<BoxCollider>());
    // The box has an edge of 1, so its top is at y = scale when it rests on the ground; after 35
    // frames that is 0.98^35, about 0.49.
    EXPECT_NEAR(hit.point.y, scale, 0.05f);
}

TEST_F(RigidbodyTest, SettersRefuseNonsense) {
    SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody& rb = Body(ball);
    EXPECT_THROW(rb.SetMass(0.0f), ArgumentOutOfRangeError);
    EXPECT_THROW(rb.SetMass(std::nanf("")), ArgumentOutOfRangeError);
    EXPECT_THROW(rb.SetDrag(-1.0f), ArgumentOutOfRangeError);
    EXPECT_THROW(rb.SetSolverIterations(0), ArgumentOutOfRangeError);
    EXPECT_THROW(rb.AddExplosionForce(1, {}, -1), ArgumentOutOfRangeError);
    // The refused calls must leave the old value in place: the mass is still the 1 set by Body.
    EXPECT_FLOAT_EQ(rb.Mass(), 1.0f);
}

}  // namespace

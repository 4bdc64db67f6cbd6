/*
 * Checks when trigger pairs begin and end and who is told about it. Objects given a TriggerJournal
 * write their hooks into the fixture's journal; a test moves something, steps once, and compares
 * Take(), which also empties the journal for the next phase. The expected journals are ordered, so
 * they pin the order of the calls as well as their number. Later tests change the scene from
 * inside hooks or destroy hierarchies, where a pair has to end without calling a side that is
 * already going.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

class TriggerTest : public PhysicsTest {};

TEST_F(TriggerTest, MovingByTransformEntersOnceAndExitsOnceTriggerSideFirst) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f);
    Listen(zone);
    Listen(ball);
    Steps(2);
    // The step before the first move gives the world a state with the ball outside. The journal
    // must be empty here, or the enter below could not be tied to the move.
    EXPECT_TRUE(Take().empty());

    // The zone spans x -1 to 1 and the ball has radius 0.5, so its centre is inside. At x 5 its
    // nearest point is 4.5, clear of the zone.
    ball.GetTransform().SetPosition({-0.5f, 0, 0});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)", "Ball.enter(Zone)"}));
    // Moving about inside, or standing still, says nothing more.
    ball.GetTransform().SetPosition({0.3f, 0.2f, 0});
    Steps(3);
    EXPECT_TRUE(Take().empty());

    ball.GetTransform().SetPosition({5, 0, 0});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.exit(Ball)", "Ball.exit(Zone)"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, EveryColliderOfAnObjectEntersOnItsOwn) {
    // The runner's colliders are children of its root; each one that enters is its own event, with
    // or without a body on the root.
    for (bool withBody : {false, true}) {
        SCOPED_TRACE(withBody ? "kinematic body on the root" : "no body");
        SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        Listen(zone);
        SceneObject& runner = world.Create("Runner");
        runner.GetTransform().SetPosition({-10, 0, 0});
        if (withBody) runner.AddComponent<Rigidbody>().SetIsKinematic(true);
        for (const char* part : {"Head", "Body", "Feet"}) {
            SceneObject& piece = Ball(part, {0, 0, 0}, 0.3f, &runner.GetTransform());
            // The first letter picks the height: Head at 1, Body at 0, Feet at -1. With radius 0.3
            // each of them fits into the zone's half height of 2 once the root moves there.
            piece.GetTransform().SetLocalPosition({0, part[0] == 'H' ? 1.0f : part[0] == 'B' ? 0.0f : -1.0f, 0});
            Listen(piece);
        }
        StepOnce();
        EXPECT_TRUE(Take().empty());

        // Only the root is moved; the children have to count as moved through their parent.
        runner.GetTransform().SetPosition({0, 0, 0});
        StepOnce();
        Journal got = Take();
        // The three pairs begin in the same step, and their order among each other is not part of
        // the rule, so the journal is sorted before comparing.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (Journal{"Body.enter(Zone)", "Feet.enter(Zone)", "Head.enter(Zone)", "Zone.enter(Body)",
                                "Zone.enter(Feet)", "Zone.enter(Head)"}));
        Object::DestroyImmediate(zone);
        Object::DestroyImmediate(runner);
        // Destroying the objects can write exits for the open pairs. They are thrown away so that
        // the second round starts with an empty journal.
        Take();
    }
}

TEST_F(TriggerTest, LeavingOneZoneForTheNextReadsOutThenIn) {
    SceneObject& first = Box("First", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& second = Box("Second", {3, 0, 0}, {2, 2, 2}, true);
    // The ball has no journal, so only the zones' lines appear.
    SceneObject& ball = Ball("Ball", {0, 5, 0}, 0.4f);
    Listen(first);
    Listen(second);
    StepOnce();
    ball.GetTransform().SetPosition({0, 0, 0});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"First.enter(Ball)"}));
    // First ends at x 1 and Second begins at x 2, so one jump swaps the zones within a single
    // step. Exits are reported before enters, which lets code that tracks the current zone end up
    // with the new one.
    ball.GetTransform().SetPosition({3, 0, 0});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"First.exit(Ball)", "Second.enter(Ball)"}));
}

TEST_F(TriggerTest, CollidersThatNeverMovedDoNotTriggerEachOther) {
    // Pickups placed inside a wall's zone do not fire at level start; only movers do.
    SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& pickup = Box("Pickup", {0, 0, 0}, {1, 1, 1}, true);
    Listen(zone);
    Listen(pickup);
    Steps(3);
    EXPECT_TRUE(Take().empty());
    // One side moving is enough: the overlap was there all along, but this first move turns it
    // into a pair.
    pickup.GetTransform().SetPosition({0.5f, 0, 0});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.enter(Pickup)", "Pickup.enter(Zone)"}));
}

TEST_F(TriggerTest, DestroyedPickupEndsThePairWithAnExitToTheRunnerOnly) {
    SceneObject& pickup = Box("Pickup", {0, 0, 0}, {1, 1, 1}, true);
    SceneObject& runner = Ball("Runner", {-5, 0, 0}, 0.5f);
    Listen(runner);
    // Destroy only marks the pickup, so the runner still gets its own enter after this hook. When
    // the pickup goes at the end of the frame, the runner hears the exit and the pickup does not.
    Listen(pickup).onEnter = [&](Collider&) { Object::Destroy(pickup); };
    StepOnce();
    runner.GetTransform().SetPosition({0, 0, 0});
    StepOnce();  // the pickup goes at the end of this frame
    EXPECT_EQ(Take(), (Journal{"Pickup.enter(Runner)", "Runner.enter(Pickup)", "Runner.exit(Pickup)"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(PhysicsWorld::Of(world.GetWorld()).TriggerPairCount(), 0u);
}

TEST_F(TriggerTest, DeactivatingOneSideEndsThePairForBothAtOnce) {
    for (bool deactivateZone : {true, false}) {
        SCOPED_TRACE(deactivateZone ? "zone deactivated" : "ball's collider disabled");
        SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f);
        Listen(zone);
        Listen(ball);
        StepOnce();
        ball.GetTransform().SetPosition({0, 0, 0});
        StepOnce();
        // Drops the enters, which are checked elsewhere, so that the next journal holds the exits
        // alone.
        Take();

        if (deactivateZone) {
            // The exits are written inside this call, before any step. The side that stays is told
            // first, then the one switched off; the other branch shows the same rule with the
            // roles swapped.
            zone.SetActive(false);
            EXPECT_EQ(Take(), (Journal{"Ball.exit(Zone)", "Zone.exit(Ball)"}));
            zone.SetActive(true);
        } else {
            ball.GetComponent<SphereCollider>()->SetEnabled(false);
            EXPECT_EQ(Take(), (Journal{"Zone.exit(Ball)", "Ball.exit(Zone)"}));
            // Nothing moves from here on, so the enter below comes from the collider being back,
            // not from a new position.
            ball.GetComponent<SphereCollider>()->SetEnabled(true);
        }
        // Back again, still overlapping: a fresh enter at the next step.
        StepOnce();
        EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)", "Ball.enter(Zone)"}));
        Object::DestroyImmediate(zone);
        Object::DestroyImmediate(ball);
        Take();
    }
}

TEST_F(TriggerTest, HooksMayDestroyEitherSideAtOnce) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& a = Ball("A", {-10, 0, 0}, 0.5f);
    SceneObject& b = Ball("B", {-10, 3, 0}, 0.5f);
    Listen(a);
    Listen(b);
    // The zone kills whatever enters, the moment it enters; the victim never hears its enter.
    Listen(zone).onEnter = [](Collider& other) { Object::DestroyImmediate(other.Owner()); };
    StepOnce();
    a.GetTransform().SetPosition({0, 0, 0});
    b.GetTransform().SetPosition({0, 1, 0});
    StepOnce();
    // The journal writes its line before it calls onEnter, so each enter precedes the exit that
    // the destruction causes. A's pair ends inside the hook, and the step must still go on to B's
    // pair although a collider has just vanished. Neither victim would show up here in any case,
    // as only its own journal could tell, and it has no lines.
    EXPECT_EQ(Take(), (Journal{"Zone.enter(A)", "Zone.exit(A)", "Zone.enter(B)", "Zone.exit(B)"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ADeactivatingEnterHookTellsOnlyTheSideThatEntered) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f);
    Listen(ball);
    // A pooled pickup switches itself off as soon as it is touched.
    Listen(zone).onEnter = [&](Collider&) { zone.SetActive(false); };
    StepOnce();
    ball.GetTransform().SetPosition({0, 0, 0});
    StepOnce();
    // The zone goes inactive before the ball's turn, so the ball never gets an enter and therefore
    // no exit either. The zone has had its enter and gets the matching exit.
    EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)", "Zone.exit(Ball)"}));
}

TEST_F(TriggerTest, IgnoredLayersNeverPairAndIgnoringEndsAPair) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f);
    zone.SetLayer(8);
    ball.SetLayer(9);
    Listen(zone);
    // Set before the ball moves, so the overlap never becomes a pair.
    Physics::IgnoreLayerCollision(8, 9);
    StepOnce();
    ball.GetTransform().SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());

    // The ball stands still, yet the pair must begin at the next step: a change to the matrix
    // alone has the overlap looked at again.
    Physics::IgnoreLayerCollision(8, 9, false);
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)"}));
    Physics::IgnoreLayerCollision(8, 9);
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.exit(Ball)"}));

    // Moving an object to another layer counts too.
    Physics::IgnoreLayerCollision(8, 9, false);
    StepOnce();
    // Discards the enter that allowing the layers has just caused again.
    Take();
    // The ball lands on layer 10, which the next line makes the zone's layer ignore, so the open
    // pair has to end although nothing moved.
    ball.SetLayer(10);
    Physics::IgnoreLayerCollision(8, 10);
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Zone.exit(Ball)"}));
}

TEST_F(TriggerTest, ConvexMeshTriggerSeesWhatEntersItsHullOnly) {
    // A wedge: a triangle in x/z extruded 1 unit in y; its hull leaves the corner at (2, 0, 2) out.
    SceneObject& wedge = world.Create("Wedge");
    auto& mesh = wedge.AddComponent<MeshCollider>();
    mesh.SetVertices({{0, -0.5f, 0}, {4, -0.5f, 0}, {0, -0.5f, 4}, {0, 0.5f, 0}, {4, 0.5f, 0}, {0, 0.5f, 4}});
    mesh.SetIsTrigger(true);
    Listen(wedge);
    SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.2f);
    StepOnce();
    // The slanted side runs along x + z = 4. At (3, 3) the ball's centre is 2 / 1.41 = 1.41 beyond
    // it, far more than the radius of 0.2. A test against the bounding box, 0 to 4 on both axes,
    // would wrongly report an enter.
    ball.GetTransform().SetPosition({3, 0, 3});  // inside the box around the wedge, outside the wedge
    StepOnce();
    EXPECT_TRUE(Take().empty());
    ball.GetTransform().SetPosition({1, 0, 1});
    StepOnce();
    EXPECT_EQ(Take(), (Journal{"Wedge.enter(Ball)"}));
}

TEST_F(TriggerTest, DynamicBodyFallingThroughAZoneEntersAndLeaves) {
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 0.5f, 2}, true);
    Listen(zone);
    SceneObject& ball = Ball("Ball", {0, 2, 0}, 0.25f);
    ball.AddComponent<Rigidbody>();
    // No code touches the ball's transform after it is placed. The movement comes from the
    // simulation alone and has to count as a move; the solid ball must also pass the zone without
    // being held up.
    Steps(60);
    EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)", "Zone.exit(Ball)"}));
    EXPECT_LT(ball.GetTransform().Position().y, -1.0f);
}

}  // namespace

namespace {

class TriggerLifetimeTest : public PhysicsTest {};

TEST_F(TriggerLifetimeTest, DestroyingAHierarchyHoldingBothSidesLeavesNothingBehind) {
    SceneObject& root = world.Create("Root");
    SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.GetTransform().SetParent(&root.GetTransform());
    SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f, &root.GetTransform());
    SceneObject& outsider = Ball("Outsider", {-5, 0, 0}, 0.5f);
    Listen(zone);
    Listen(ball);
    Listen(outsider);
    StepOnce();
    ball.GetTransform().SetPosition({0, 0, 0});
    outsider.GetTransform().SetPosition({0.2f, 0, 0});
    StepOnce();
    // Two pairs with two listeners each make four enters: Zone with Ball and Zone with Outsider.
    // Ball and Outsider overlap too, but neither is a trigger.
    EXPECT_EQ(Take().size(), 4u);

    // The destruction is carried out during the next step, not in this call, so the exits appear
    // after it.
    Object::Destroy(root);
    StepOnce();
    // The outsider stays and hears that the zone is gone. Inside the destroyed hierarchy the
    // zone's collider goes first, and the ball, whose collider is still running at that moment,
    // hears it; nothing is said about colliders already on their way out.
    EXPECT_EQ(Take(), (Journal{"Ball.exit(Zone)", "Outsider.exit(Zone)"}));
    Steps(3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(PhysicsWorld::Of(world.GetWorld()).TriggerPairCount(), 0u);
    // The one collider left is the outsider's.
    EXPECT_EQ(PhysicsWorld::Of(world.GetWorld()).ColliderCount(), 1u);
}

TEST_F(TriggerLifetimeTest, ATriggerRidingOnAFallingBodyEntersTheGround) {
    SceneObject& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Listen(ground);
    SceneObject& crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    SceneObject& sensor = world.Create("Sensor", &crate.GetTransform());
    // The sensor sits in the middle of the crate's underside and reaches 0.2 below it, so it
    // touches the ground just before the crate does.
    sensor.GetTransform().SetLocalPosition({0, -0.5f, 0});
    auto& feeler = sensor.AddComponent<SphereCollider>();
    feeler.SetRadius(0.2f);
    feeler.SetIsTrigger(true);
    Listen(sensor);
    Steps(100);
    EXPECT_EQ(feeler.AttachedRigidbody(), crate.GetComponent<Rigidbody>());
    // The sensor also overlaps the crate, but no line names the crate: colliders of the same body
    // do not pair.
    EXPECT_EQ(Take(), (Journal{"Sensor.enter(Ground)", "Ground.enter(Sensor)"}));
    // Were the sensor solid, it would prop the crate up at about 0.7, since it sticks out 0.2
    // below.
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f) << "the sensor does not hold the crate up";
}

}  // namespace

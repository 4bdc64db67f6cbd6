// Trigger pairs must settle where the colliders end up, also when nothing moves afterwards: a
// collider that comes to rest inside a zone has entered it, one that comes to rest outside has
// left it, however it got there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

class TriggerSettleTest : public PhysicsTest {
protected:
    // Long enough for every body at rest to fall asleep (Bullet's 2 s rule).
    static constexpr int UntilAsleep = 150;

    enum class Shape { Sphere, Box, Capsule };

    // A mover about 1 m across along x, whatever its shape.
    SceneObject& Mover(Shape shape, const Vector3& position) {
        if (shape == Shape::Sphere) return Ball("Mover", position, 0.5f);
        if (shape == Shape::Box) return Box("Mover", position, {1, 1, 1});
        SceneObject& o = world.Create("Mover");
        o.GetTransform().SetPosition(position);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.5f);
        capsule.SetHeight(1.5f);
        return o;
    }
};

const char* Name(int shape) {
    static const char* const names[] = {"sphere", "box", "capsule"};
    return names[shape];
}

TEST_F(TriggerSettleTest, TheFirstMoveAfterJoiningEntersAtTheNextStepAndStays) {
    // Steps run between the collider joining (away from the zone) and its one move into the zone;
    // 0 is a move in the frame it joined, before the physics world built it.
    for (int stepsBeforeMove : {0, 1, UntilAsleep}) {
        for (bool zoneNewer : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << stepsBeforeMove << " steps before the move, zone " << (zoneNewer ? "newer" : "older"));
            SceneObject* zone = zoneNewer ? nullptr : &Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
            SceneObject& ball = Ball("Ball", {-5, 0, 0}, 0.5f);
            if (zoneNewer) zone = &Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
            Listen(*zone);
            Listen(ball);
            Steps(stepsBeforeMove);
            EXPECT_TRUE(Take().empty());

            ball.GetTransform().SetPosition({0.3f, 0, 0});
            StepOnce();
            EXPECT_EQ(Take(), (Journal{"Zone.enter(Ball)", "Ball.enter(Zone)"}));
            Steps(UntilAsleep);
            EXPECT_TRUE(Take().empty()) << "resting inside says nothing more";
            EXPECT_EQ(PhysicsWorld::Of(world.GetWorld()).TriggerPairCount(), 1u);

            ball.GetTransform().SetPosition({5, 0, 0});
            StepOnce();
            EXPECT_EQ(Take(), (Journal{"Zone.exit(Ball)", "Ball.exit(Zone)"}));
            Object::DestroyImmediate(*zone);
            Object::DestroyImmediate(ball);
            EXPECT_TRUE(Take().empty());
        }
    }
}

TEST_F(TriggerSettleTest, PlacedBeforeJoiningIsStillAtLevelStart) {
    // Scene files and clones place objects before their colliders run; such colliders never moved,
    // and a pickup placed inside a zone that way does not fire, asleep or awake.
    SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& pickup = world.Create("Pickup");
    pickup.GetTransform().SetPosition({-5, 0, 0});
    pickup.GetTransform().SetPosition({0.5f, 0, 0});
    pickup.AddComponent<BoxCollider>().SetIsTrigger(true);
    Listen(zone);
    Listen(pickup);
    Steps(UntilAsleep);
    EXPECT_TRUE(Take().empty());
    // Reshaping does not count as a move either.
    pickup.GetComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
    Steps(2);
    EXPECT_TRUE(Take().empty());
}

struct Teleport {
    const char* name;
    std::vector<float> xs;          // one position per fixed step; the mover is created at the first
    std::vector<Journal> expected;  // the zones' journal at each of those steps
};

TEST_F(TriggerSettleTest, TeleportsPastOverlappingZonesExitEveryPairWhereItsOverlapEnds) {
    // A spans x 6..14, B spans 11..19; the mover is 1 m across.
    const std::vector<Teleport> runs = {
        {"through both and back",
         {-1, 8, 13, 18, 30, 13, -10},
         {{},
          {"A.enter(Mover)"},
          {"B.enter(Mover)"},
          {"A.exit(Mover)"},
          {"B.exit(Mover)"},
          {"A.enter(Mover)", "B.enter(Mover)"},
          {"A.exit(Mover)", "B.exit(Mover)"}}},
        // In through A's left face, then deeper along that face's normal until just past B's far
        // face: the old contact only grows deeper there, it never separates by itself.
        {"deeper along the normal and out the far side",
         {-30, 5.8f, 10, 13, 19.6f},
         {{}, {"A.enter(Mover)"}, {}, {"B.enter(Mover)"}, {"A.exit(Mover)", "B.exit(Mover)"}}},
        {"out of both in one jump from the middle",
         {-30, 13, 13, 5.4f},
         {{}, {"A.enter(Mover)", "B.enter(Mover)"}, {}, {"A.exit(Mover)", "B.exit(Mover)"}}},
    };
    for (int shape = 0; shape < 3; ++shape) {
        for (const Teleport& run : runs) {
            SCOPED_TRACE(::testing::Message() << Name(shape) << ", " << run.name);
            SceneObject& a = Box("A", {10, 0, 0}, {8, 2, 2}, true);
            SceneObject& b = Box("B", {15, 0, 0}, {8, 2, 2}, true);
            SceneObject& mover = Mover(static_cast<Shape>(shape), {run.xs[0], 0, 0});
            Listen(a);
            Listen(b);
            Listen(mover);
            Steps(2);
            std::vector<std::string> seen;
            for (std::size_t i = 0; i < run.xs.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << "x = " << run.xs[i]);
                mover.GetTransform().SetPosition({run.xs[i], 0, 0});
                StepOnce();
                Journal zones;
                for (const std::string& e : journal)
                    if (e.rfind("Mover.", 0) != 0) zones.push_back(e);
                seen.insert(seen.end(), journal.begin(), journal.end());
                journal.clear();
                EXPECT_EQ(zones, run.expected[i]);
            }
            Steps(UntilAsleep);
            EXPECT_TRUE(Take().empty()) << "nothing more while everything rests";
            journal = seen;
            EXPECT_TRUE(Unbalanced().empty());
            Take();
            Object::DestroyImmediate(a);
            Object::DestroyImmediate(b);
            Object::DestroyImmediate(mover);
            Take();
        }
    }
}

}  // namespace

#include "game/fx/RigidbodyShardsExplosionFX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game/track/PlayerTrigger.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::testing::TestWorld;

// A hidden set of three shards under a holder at (0, 0, 10), placed a little off its origin (a
// burst puts it back on the holder). The shards float, so that only the burst moves them.
std::string Shards(float delay) {
    std::string shards;
    const char* const places[] = {R"([1, 1, 0], "rotation": [0, 30, 0])", R"([-1, 1, 0], "rotation": [10, 0, 0])",
                                  R"([0, 2, 0.5], "rotation": [0, 0, 45])"};
    for (int i = 0; i < 3; ++i)
        shards += std::string(i ? ", " : "") + R"({"name": "Shard )" + std::to_string(i) +
                  R"(", "transform": {"position": )" + places[i] + R"(},
            "components": [{"type": "Rigidbody", "fields": {"_useGravity": false}},
                           {"type": "BoxCollider", "fields": {"_size": [0.3, 0.3, 0.3]}}]})";
    return R"({"version": 1, "objects": [{"name": "Holder", "transform": {"position": [0, 0, 10]}, "children": [
        {"name": "Shards", "active": false, "transform": {"position": [0, 0, 3]},
         "components": [{"type": "RigidbodyShardsExplosionFX", "fields": {"_delay": )" +
           std::to_string(delay) + R"(}}], "children": [)" + shards + "]}]}]}";
}

class ShardsTest : public ::testing::Test {
protected:
    void Load(float delay) {
        engine::SceneLoader::LoadText(Shards(delay), "shards.json");
        set = &w.GetWorld().FindObject("Holder")->GetTransform().Find("Shards")->Owner();
        w.Step();
    }
    RigidbodyShardsExplosionFX& Fx() const { return *set->GetComponent<RigidbodyShardsExplosionFX>(); }
    std::vector<engine::Rigidbody*> Bodies() const {
        std::vector<engine::Rigidbody*> bodies;
        set->GetComponentsInChildren<engine::Rigidbody>(bodies, true);
        return bodies;
    }

    TestWorld w;
    engine::SceneObject* set = nullptr;
};

TEST_F(ShardsTest, ABurstShowsTheSetOnItsHolderAndPushesFromOneUnitUp) {
    Load(-1);
    // From a point high above: the burst height is always 1, so the shards beside it fly up and out.
    Fx().PlayExplosion({0, 7, 10});
    EXPECT_TRUE(set->ActiveSelf());
    EXPECT_EQ(set->GetTransform().LocalPosition(), Vector3::Zero());
    for (engine::Rigidbody* body : Bodies()) {
        EXPECT_EQ(body->MaxDepenetrationVelocity(), 1.0f);
        EXPECT_EQ(body->SolverIterations(), 1);
        EXPECT_EQ(body->SolverVelocityIterations(), 1);
    }
    w.Step(0.02);
    const std::vector<engine::Rigidbody*> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    // Shard 0 stands 1 unit to the right of the burst at the burst's height: 12 x (1 - 1/3) along
    // the direction from 1 unit below the burst, 45 degrees up and to the right, whatever its mass.
    const Vector3 v = bodies[0]->Velocity();
    EXPECT_NEAR(v.x, 8.0f / std::sqrt(2.0f), 0.05f);
    EXPECT_NEAR(v.y, 8.0f / std::sqrt(2.0f), 0.05f);
    EXPECT_NEAR(v.z, 0.0f, 0.05f);
    EXPECT_LT(bodies[1]->Velocity().x, 0.0f);
    EXPECT_GT(bodies[1]->Velocity().y, 0.0f);

    w.StepSeconds(3.4);
    EXPECT_TRUE(set->ActiveSelf());
    w.StepSeconds(0.2);
    EXPECT_FALSE(set->ActiveSelf());
}

// From a scene event, with no point to pass: the burst comes from the holder, as a wall's would.
TEST_F(ShardsTest, ASceneEventBurstsTheSetFromItsHolder) {
    Load(-1);
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Zone", "components": [
        {"type": "PlayerTrigger", "id": "zone"}]}]})",
                                  "zone.json");
    auto* zone = w.GetWorld().FindObject("Zone")->GetComponent<PlayerTrigger>();
    zone->OnPlayerEnter.AddPersistentCall(Fx(), "PlayExplosionFromHere");
    zone->OnPlayerEnter.Invoke();
    EXPECT_TRUE(set->ActiveSelf());
    w.Step(0.02);
    const std::vector<engine::Rigidbody*> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    // Shard 0 stands 1 right of the holder and at the burst's height: pushed right and up alike.
    EXPECT_GT(bodies[0]->Velocity().x, 1.0f);
    EXPECT_NEAR(bodies[0]->Velocity().x, bodies[0]->Velocity().y, 0.05f);
    EXPECT_LT(bodies[1]->Velocity().x, -1.0f);
}

TEST_F(ShardsTest, HidingTheSetPutsEveryShardBackInPlaceAtRest) {
    Load(-1);
    std::vector<Vector3> places;
    std::vector<Quaternion> turns;
    set->SetActive(true);  // made once, where the scene put the shards
    for (engine::Rigidbody* body : Bodies()) {
        places.push_back(body->GetTransform().LocalPosition());
        turns.push_back(body->GetTransform().LocalRotation());
    }
    set->SetActive(false);

    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        Fx().PlayExplosion({0, 0, 10});
        w.StepSeconds(1.0);
        EXPECT_NE(Bodies()[0]->GetTransform().LocalPosition(), places[0]);
        w.StepSeconds(3.0);
        ASSERT_FALSE(set->ActiveSelf());
        const std::vector<engine::Rigidbody*> bodies = Bodies();
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            EXPECT_EQ(bodies[i]->GetTransform().LocalPosition(), places[i]) << i;
            EXPECT_EQ(bodies[i]->GetTransform().LocalRotation(), turns[i]) << i;
            EXPECT_EQ(bodies[i]->Velocity(), Vector3::Zero()) << i;
            EXPECT_EQ(bodies[i]->AngularVelocity(), Vector3::Zero()) << i;
        }
    }
    // Shown again, they stay put until a burst moves them.
    set->SetActive(true);
    w.StepSeconds(0.5);
    EXPECT_EQ(Bodies()[2]->GetTransform().LocalPosition(), places[2]);
}

TEST_F(ShardsTest, APositiveDelayHoldsTheBurstBackOnGameTime) {
    Load(1);
    Fx().PlayExplosion({0, 0, 10});
    w.StepSeconds(0.95);
    EXPECT_TRUE(set->ActiveSelf());
    EXPECT_EQ(Bodies()[0]->Velocity(), Vector3::Zero());
    w.StepSeconds(0.1);
    EXPECT_GT(Bodies()[0]->Velocity().x, 1.0f);
    // Hidden 3.5 s after the burst, not after the call.
    w.StepSeconds(3.3);
    EXPECT_TRUE(set->ActiveSelf());
    w.StepSeconds(0.2);
    EXPECT_FALSE(set->ActiveSelf());
}

}  // namespace
}  // namespace game

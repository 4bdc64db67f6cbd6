/*
 * Plays bursts at two walls that name the same hidden shard set, and checks which copy of it each
 * wall gets. A spot takes a copy from the pool, parents it to itself and bursts it; once the burst
 * has run out, the copy is hidden, reassembled and free for another wall. The time stepped between
 * bursts decides the outcome: after a long wait one copy serves both walls, after a short one each
 * wall needs its own.
 */
#include "game/fx/ShardsBurstPoint.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game/fx/RigidbodyShardsExplosionFX.h"
#include "library/pool/Pool.h"

namespace game {
namespace {

using engine::testing::TestWorld;

// Two walls' burst spots sharing one hidden set of two floating shards as their original.
constexpr const char* Scene = R"({"version": 1, "objects": [
    {"name": "Set", "id": "set", "active": false,
     "components": [{"type": "RigidbodyShardsExplosionFX", "id": "fx", "fields": {"_delay": 0}}],
     "children": [
        {"name": "Shard 0", "transform": {"position": [1, 1, 0]},
         "components": [{"type": "Rigidbody", "fields": {"_useGravity": false}}, {"type": "BoxCollider", "fields": {"_size": [0.3, 0.3, 0.3]}}]},
        {"name": "Shard 1", "transform": {"position": [-1, 1, 0]},
         "components": [{"type": "Rigidbody", "fields": {"_useGravity": false}}, {"type": "BoxCollider", "fields": {"_size": [0.3, 0.3, 0.3]}}]}]},
    {"name": "Wall A", "transform": {"position": [0, 0, 10]}, "children": [
        {"name": "Spot", "components": [{"type": "ShardsBurstPoint", "fields": {"_shards": "fx"}}]}]},
    {"name": "Wall B", "transform": {"position": [0, 0, 40]}, "children": [
        {"name": "Spot", "components": [{"type": "ShardsBurstPoint", "fields": {"_shards": "fx"}}]}]}]})";

// Both walls name their child "Spot", so the wall is found first and the child under it. Nothing
// is checked for null, so the wall must exist in the loaded scene.
ShardsBurstPoint& Spot(TestWorld& w, const char* wall) {
    return *w.GetWorld().FindObject(wall)->GetTransform().Find("Spot")->Owner().GetComponent<ShardsBurstPoint>();
}

TEST(ShardsBurstPointTest, ASetFromThePoolBurstsAtTheSpotAndGoesBackWholeForTheNextWall) {
    TestWorld w;
    engine::SceneLoader::LoadText(Scene, "walls.json");
    w.Step();
    auto* original = w.GetWorld().FindObject("Set")->GetComponent<RigidbodyShardsExplosionFX>();

    Spot(w, "Wall A").PlayExplosionFromHere();
    // The pointer is kept to the end of the test, to tell whether the second wall receives this
    // very copy or another.
    RigidbodyShardsExplosionFX* shards = Spot(w, "Wall A").Shards();
    ASSERT_NE(shards, nullptr);
    EXPECT_NE(shards, original);
    EXPECT_FALSE(original->Owner().ActiveSelf());  // the original itself never shows
    EXPECT_EQ(shards->GetTransform().Parent(), &Spot(w, "Wall A").GetTransform());
    w.StepSeconds(1);
    ASSERT_EQ(shards->Rigidbodies().size(), 2u);
    // This body belongs to the pooled copy, which is hidden and not destroyed, so the pointer
    // still works after the set goes back.
    engine::Rigidbody* body = shards->Rigidbodies()[0].Get();
    // Wall A stands at z = 10, so this lets the shard fly at most 5 units towards lower z, to z =
    // 5.
    EXPECT_GT(body->GetTransform().Position().z - 10, -5.0f);
    EXPECT_GT((body->GetTransform().LocalPosition() - engine::Vector3(1, 1, 0)).Magnitude(), 0.1f);  // it flew

    // With the second already stepped this makes 4 s, past the 3.5 s limit.
    w.StepSeconds(3);  // hidden 3.5 s after the burst: back in the pool, put together again
    EXPECT_TRUE(shards->AvailableAtPool());
    EXPECT_FALSE(shards->Owner().ActiveSelf());
    EXPECT_EQ(body->GetTransform().LocalPosition(), engine::Vector3(1, 1, 0));

    Spot(w, "Wall B").PlayExplosionFromHere();
    EXPECT_EQ(Spot(w, "Wall B").Shards(), shards);  // the same set, moved to the next wall
    EXPECT_EQ(shards->GetTransform().Parent(), &Spot(w, "Wall B").GetTransform());
    // The copy last stood at z = 10, so reading 40 shows that it moved along with its new parent.
    EXPECT_NEAR(shards->GetTransform().Position().z, 40.0f, 1e-4f);
    EXPECT_EQ(library::Pool::Instance().CopyCount(*original), 1u);
}

TEST(ShardsBurstPointTest, WallsBurstingCloseTogetherEachGetASet) {
    TestWorld w;
    engine::SceneLoader::LoadText(Scene, "walls.json");
    w.Step();
    Spot(w, "Wall A").PlayExplosionFromHere();
    // Half a second is well short of 3.5 s, so wall A's set is still out and the pool has to make
    // another copy for wall B.
    w.StepSeconds(0.5);
    Spot(w, "Wall B").PlayExplosionFromHere();
    EXPECT_NE(Spot(w, "Wall A").Shards(), Spot(w, "Wall B").Shards());
    // A second burst of a wall whose set still shows bursts that set again.
    RigidbodyShardsExplosionFX* first = Spot(w, "Wall A").Shards();
    Spot(w, "Wall A").PlayExplosionFromHere();
    EXPECT_EQ(Spot(w, "Wall A").Shards(), first);
    auto* original = w.GetWorld().FindObject("Set")->GetComponent<RigidbodyShardsExplosionFX>();
    // Three bursts but two copies: the repeat at wall A took nothing new from the pool.
    EXPECT_EQ(library::Pool::Instance().CopyCount(*original), 2u);
}

}  // namespace
}  // namespace game

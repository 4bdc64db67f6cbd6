/*
 * Follows a pooled particle effect through its life with a short burst of particles. Spawned
 * copies go back to the pool once their particles are gone and are used again, an instance placed
 * in the scene switches itself off and waits to be destroyed, and a bare object gains a particle
 * system. The timing tests step the world's clock past the particles' lifetime and then read the
 * pool's counts.
 */
#include "game/gameplay/PoolableParticleFX.h"

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/testing/TestWorld.h"
#include "library/pool/Pool.h"

namespace game {
namespace {

using engine::ParticleSystem;
using engine::SceneObject;
using engine::testing::TestWorld;
using library::Pool;

// A one-shot puff: a burst of particles that live half a second.
PoolableParticleFX& MakePuff(TestWorld& w, bool active) {
    SceneObject& o = w.Create("Puff");
    // Kept inactive while its parts are added, so an active puff appears only with its burst and
    // lifetime already set.
    o.SetActive(false);
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.Main().loop = false;
    ps.Main().duration = 0.2f;
    ps.Main().startLifetime = 0.5f;
    ps.Emission().rateOverTime = 0;
    ps.Emission().bursts = {{0.0f, 8}};
    auto& fx = o.AddComponent<PoolableParticleFX>();
    o.SetActive(active);
    return fx;
}

TEST(PoolableParticleFXTest, AnEffectGivesItselfBackWhenItsParticlesAreGoneAndPlaysAgainWhenReused) {
    TestWorld w;
    PoolableParticleFX& original = MakePuff(w, false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PoolableParticleFX& copy =
            Pool::Instance().Spawn(original, engine::Vector3(0, 0, 5), engine::Quaternion::Identity());
        ASSERT_NE(copy.ParticleSystem(), nullptr);
        EXPECT_EQ(copy.ParticleSystem(), copy.GetComponent<ParticleSystem>());
        // At 0.3 s emission (0.2 s) is over but the 0.5 s particles still live, so the copy is
        // still in use. The next 0.5 s brings it to 0.8 s, past their end.
        w.StepSeconds(0.3);
        EXPECT_EQ(copy.ParticleSystem()->ParticleCount(), 8);
        EXPECT_FALSE(copy.AvailableAtPool());
        w.StepSeconds(0.5);
        EXPECT_TRUE(copy.AvailableAtPool());
        EXPECT_FALSE(copy.Owner().ActiveSelf());
        // Still 1 in the second round: the spawn took the pooled copy instead of making another.
        EXPECT_EQ(Pool::Instance().CopyCount(original), 1u);
        EXPECT_EQ(Pool::Instance().PooledCount(original), 1u);
    }
}

TEST(PoolableParticleFXTest, AnEffectPlacedInTheSceneIsQueuedForDestructionWhenItStops) {
    TestWorld w;
    Pool::Instance();
    PoolableParticleFX& placed = MakePuff(w, true);
    engine::Ref<SceneObject> object(&placed.Owner());
    w.StepSeconds(1.0);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(Pool::Instance().UnspawnedOriginalCount(), 1u);
    Pool::Instance().DestroyAllUnspawnedOriginals();
    w.Step();
    EXPECT_FALSE(object);
}

TEST(PoolableParticleFXTest, AnEffectWithoutAParticleSystemGetsOne) {
    TestWorld w;
    SceneObject& o = w.Create("Bare");
    auto& fx = o.AddComponent<PoolableParticleFX>();
    ASSERT_NE(fx.ParticleSystem(), nullptr);
    EXPECT_EQ(fx.ParticleSystem(), o.GetComponent<ParticleSystem>());
}

}  // namespace
}  // namespace game

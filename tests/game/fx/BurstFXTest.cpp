#include "game/fx/BurstFX.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/PoolableParticleFX.h"
#include "game/track/DestroyableWall.h"
#include "library/pool/Pool.h"

namespace game {
namespace {

using engine::testing::TestWorld;

// A hidden burst of six particles as the original, a pickup-like spot that plays it from scene
// events, a wall that plays it when it bursts, and a spot that names no effect.
constexpr const char* Scene = R"({"version": 1, "objects": [
    {"name": "Burst", "id": "burst", "active": false, "components": [
        {"type": "ParticleSystem", "fields": {
            "main": {"duration": 0.4, "loop": false, "startLifetime": {"constantMin": 0.4, "constantMax": 0.4}, "startSpeed": {"constantMin": 2, "constantMax": 2}, "maxParticles": 6},
            "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 6}]}}},
        {"type": "PoolableParticleFX", "id": "fx"}]},
    {"name": "Spot", "transform": {"position": [2, 0, 10]}, "components": [
        {"type": "BurstFX", "fields": {"_effect": "fx", "_offset": [0, 0.9, 0]}}]},
    {"name": "Wall", "transform": {"position": [0, 0, 30]}, "components": [
        {"type": "DestroyableWall"}, {"type": "BurstFX", "fields": {"_effect": "fx", "_offset": [0, 1, 0]}}]},
    {"name": "Bare", "components": [{"type": "BurstFX"}]}]})";

struct Burst {
    explicit Burst(TestWorld& w) : w(w) {
        engine::SceneLoader::LoadText(Scene, "bursts.json");
        w.Step();
        original = w.GetWorld().FindObject("Burst")->GetComponent<PoolableParticleFX>();
    }
    BurstFX& Of(const char* name) { return *w.GetWorld().FindObject(name)->GetComponent<BurstFX>(); }
    // The copies out of the pool now, and their particles.
    int Shown(int* particles = nullptr) const {
        int shown = 0, count = 0;
        for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
            engine::SceneObject& o = w.GetWorld().ObjectAt(i);
            const auto* fx = o.GetComponent<PoolableParticleFX>();
            if (fx == nullptr || fx == original || !o.ActiveInHierarchy()) continue;
            ++shown;
            count += fx->ParticleSystem()->ParticleCount();
        }
        if (particles != nullptr) *particles = count;
        return shown;
    }
    TestWorld& w;
    PoolableParticleFX* original = nullptr;
};

TEST(BurstFXTest, APickupsSeveralContactsMakeOneBurstFromThePoolThatGoesBackWhenItsParticlesAreGone) {
    TestWorld w;
    Burst b(w);
    BurstFX& spot = b.Of("Spot");
    // The runner's colliders reach a pickup one after another in the same step.
    spot.Play();
    spot.Play();
    spot.Play();
    w.Step();
    int particles = 0;
    EXPECT_EQ(b.Shown(&particles), 1);
    EXPECT_EQ(particles, 6);
    EXPECT_FALSE(b.original->Owner().ActiveSelf()) << "the original never shows";
    EXPECT_EQ(library::Pool::Instance().CopyCount(*b.original), 1u);
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        const engine::SceneObject& o = w.GetWorld().ObjectAt(i);
        if (o.GetComponent<PoolableParticleFX>() != nullptr && &o != &b.original->Owner()) {
            EXPECT_LT((o.GetTransform().Position() - engine::Vector3(2, 0.9f, 10)).Magnitude(), 1e-4f);
        }
    }

    w.StepSeconds(0.6f);  // the burst is over: its copy waits in the pool
    EXPECT_EQ(b.Shown(), 0);
    EXPECT_EQ(library::Pool::Instance().PooledCount(*b.original), 1u);

    // Shown again (a pickup is a new one each time; a reused spot the same): the same copy
    // bursts in full once more.
    spot.Owner().SetActive(false);
    spot.Owner().SetActive(true);
    spot.Play();
    w.Step();
    EXPECT_EQ(b.Shown(&particles), 1);
    EXPECT_EQ(particles, 6);
    EXPECT_EQ(library::Pool::Instance().CopyCount(*b.original), 1u) << "no new copy for the second burst";
}

TEST(BurstFXTest, AWallBurstsOnceWhoeverBurstsIt) {
    TestWorld w;
    Burst b(w);
    auto* wall = w.GetWorld().FindObject("Wall")->GetComponent<DestroyableWall>();
    wall->Destroy(engine::Vector3(0, 1, 29.5f));  // the 4th contact
    wall->Destroy(engine::Vector3(0, 1, 29.5f));  // and the 5th
    w.Step();
    EXPECT_EQ(b.Shown(), 1);
    EXPECT_TRUE(b.Of("Wall").Played());
}

TEST(BurstFXTest, WithoutDecorationNothingBurstsUntilItIsBack) {
    TestWorld w;
    Burst b(w);
    engine::QualitySettings::SetDecoration(false);
    b.Of("Spot").Play();
    w.Step();
    EXPECT_EQ(b.Shown(), 0);
    EXPECT_EQ(library::Pool::Instance().CopyCount(*b.original), 0u) << "no copy made";
    engine::QualitySettings::SetDecoration(true);
    b.Of("Wall").Play();
    w.Step();
    EXPECT_EQ(b.Shown(), 1);
}

TEST(BurstFXTest, WithoutAnEffectItWarnsAndNothingBursts) {
    TestWorld w;
    Burst b(w);
    b.Of("Bare").Play();
    w.Step();
    EXPECT_EQ(b.Shown(), 0);
    EXPECT_FALSE(b.Of("Bare").Played());
    EXPECT_EQ(w.CountLogs(engine::LogType::Warning), 1u);
}

}  // namespace
}  // namespace game

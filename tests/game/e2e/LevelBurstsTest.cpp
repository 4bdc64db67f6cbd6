#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/content/BuildSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/testing/TestWorld.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"
#include "game/gameplay/PoolableParticleFX.h"

using namespace engine;

namespace {

// The winning bot's run through the first level: every kind of burst shows (the pickups it takes,
// a malus among them, and the walls it and the flying enemy burst), each copy comes out of what the level's preloader
// made before the first frame, and none is made during the run.
TEST(LevelBurstsTest, EveryKindBurstsFromCopiesMadeBeforeTheRun) {
    engine::testing::TestWorld w;
    World& world = w.GetWorld();
    BuildSettings::Current().ApplyTo(world);
    game::RunMonitor::Install(world, true, 0.0);
    game::AutoplayBot::Install(world, game::AutoplayMode::Win);
    world.LoadSceneNow(0);
    w.Step();

    auto copies = [&world] {
        std::map<std::string, int> count;
        for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
            SceneObject& o = world.ObjectAt(i);
            if (o.GetComponent<game::PoolableParticleFX>() != nullptr) ++count[std::string(o.Name())];
        }
        return count;
    };
    const std::map<std::string, int> made = copies();
    for (const char* kind : {"BonusBurst", "MalusBurst", "GearBurst", "WallBurst"})
        EXPECT_GE(made.count(kind) != 0 ? made.at(kind) : 0, 2) << kind << ": the preloader's copies";

    std::set<std::string> seen;
    for (int frame = 0; frame < 6000 && !world.QuitRequested(); ++frame) {
        w.Step();
        for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
            SceneObject& o = world.ObjectAt(i);
            const auto* fx = o.GetComponent<game::PoolableParticleFX>();
            if (fx != nullptr && o.ActiveInHierarchy() && fx->ParticleSystem()->ParticleCount() > 0)
                seen.insert(std::string(o.Name()));
        }
    }
    EXPECT_TRUE(world.QuitRequested()) << "the run reached its end screen";
    EXPECT_EQ(seen, (std::set<std::string>{"BonusBurst", "GearBurst", "MalusBurst", "WallBurst"}));
    EXPECT_EQ(copies(), made) << "a burst during the run needed a copy the preloader had not made";
}

}  // namespace

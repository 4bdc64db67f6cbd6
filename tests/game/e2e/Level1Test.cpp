#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/EnemyCharacter.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/track/DestroyableWall.h"
#include "game/track/PickUps.h"
#include "game/track/RotateTrigger.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"

using namespace engine;

namespace {

template <class T>
T* FindLive(World& world) {
    for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
        SceneObject& o = world.ObjectAt(i);
        if (!o.ActiveInHierarchy()) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

// Pickups by kind, split into those on the path of a runner who never steers (the centre line
// up to the turn zone, then the line through the zone along the new facing) and the rest.
struct PickupCount {
    std::map<game::PickUps::Type, int> onPath, offPath;
};

PickupCount CountPickups(World& world, const Vector3& turn, float turnSign) {
    PickupCount count;
    for (auto type : {game::PickUps::Type::Bonus, game::PickUps::Type::Malus, game::PickUps::Type::Gear})
        count.onPath[type] = count.offPath[type] = 0;
    for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
        SceneObject& o = world.ObjectAt(i);
        if (!o.ActiveInHierarchy()) continue;
        const game::PickUps* p = o.GetComponent<game::PickUps>();
        if (p == nullptr) continue;
        const Vector3 at = o.GetTransform().Position();
        const bool beforeTurn = at.z <= turn.z + 0.5f && std::fabs(at.x - turn.x) < 0.5f;
        const bool afterTurn = std::fabs(at.z - turn.z) < 0.5f && (at.x - turn.x) * turnSign > 0.5f;
        (beforeTurn || afterTurn ? count.onPath : count.offPath)[p->GetType()]++;
    }
    return count;
}

// A level opens on its start view: one touch in the middle of the screen starts the run.
void TouchToRun(engine::testing::TestWorld& w) {
    const ScreenState& screen = w.GetWorld().GetScreen();
    const float x = static_cast<float>(screen.width) * 0.5f, y = static_cast<float>(screen.height) * 0.5f;
    InputSystem& input = InputSystem::Of(w.GetWorld());
    input.PushTouch(0, TouchPhase::Began, x, y);
    w.Step();
    input.PushTouch(0, TouchPhase::Ended, x, y);
    w.Step();
}

}  // namespace

struct LevelCase {
    int32_t buildIndex;
    double minSeconds, maxSeconds;
};

void PrintTo(const LevelCase& level, std::ostream* os) {
    *os << "scene " << level.buildIndex << ", " << level.minSeconds << "-" << level.maxSeconds << " s";
}

class Level1Test : public ::testing::TestWithParam<LevelCase> {};

// The build's levels played by nobody: the runner keeps to the centre line, takes what lies on it,
// turns at the corner, jumps the river, and reaches the end zone in the level's time; without god
// mode the end is a loss and the end screen comes up. Nothing logs an error on the way.
TEST_P(Level1Test, ARunWithoutSteeringReachesTheEnd) {
    const LevelCase level = GetParam();
    engine::testing::TestWorld w;
    BuildSettings::Current().ApplyTo(w.GetWorld());
    w.GetWorld().LoadSceneNow(level.buildIndex);
    w.Step();
    TouchToRun(w);

    game::PlayerInfo* player = game::Game::Instance().Player();
    ASSERT_NE(player, nullptr);
    game::GameCharacter* runner = player->GameCharacter();
    ASSERT_NE(runner, nullptr);
    game::EndTrigger* end = FindLive<game::EndTrigger>(w.GetWorld());
    ASSERT_NE(end, nullptr);
    game::RotateTrigger* turn = FindLive<game::RotateTrigger>(w.GetWorld());
    ASSERT_NE(turn, nullptr);
    const Vector3 turnAt = turn->GetTransform().Position();
    const Vector3 endAt = end->GetTransform().Position();
    const float turnSign = endAt.x > turnAt.x ? 1.0f : -1.0f;

    const PickupCount before = CountPickups(w.GetWorld(), turnAt, turnSign);
    ASSERT_GE(before.onPath.at(game::PickUps::Type::Bonus) + before.offPath.at(game::PickUps::Type::Bonus), 20);
    ASSERT_GE(before.onPath.at(game::PickUps::Type::Malus) + before.offPath.at(game::PickUps::Type::Malus), 8);
    ASSERT_EQ(before.onPath.at(game::PickUps::Type::Gear) + before.offPath.at(game::PickUps::Type::Gear), 12);

    double seconds = 0;
    bool jumped = false;
    while (!end->HasPlayed() && seconds < 120) {
        w.Step();
        seconds += 1.0 / 60.0;
        jumped = jumped || runner->IsJumping();
    }
    ASSERT_TRUE(end->HasPlayed()) << "the runner stood at "
                                  << ::testing::PrintToString(runner->GetTransform().Position());
    EXPECT_GE(seconds, level.minSeconds);
    EXPECT_LE(seconds, level.maxSeconds);
    EXPECT_TRUE(jumped);
    const Vector3 facing = runner->GetTransform().Forward();
    EXPECT_NEAR(facing.x, turnSign, 1e-3f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-3f);

    // Everything on the path is taken, nothing beside it.
    const PickupCount after = CountPickups(w.GetWorld(), turnAt, turnSign);
    for (const auto& [type, left] : after.onPath) EXPECT_EQ(left, 0) << "pickups of kind " << static_cast<int>(type);
    EXPECT_EQ(after.offPath, before.offPath);
    EXPECT_EQ(player->Gears().size(), 4u);
    EXPECT_FALSE(player->IsGodMode());

    // The lost fight ends on the end screen 1.5 s later.
    w.StepSeconds(2.0);
    EXPECT_FALSE(game::GameUI::Instance().ControlEnabled());
    game::UIEndScreen* screen = game::GameUI::Instance().EndScreen();
    ASSERT_NE(screen, nullptr) << "the level's UI has no end screen";
    EXPECT_TRUE(screen->Owner().ActiveInHierarchy());
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
    Physics::ResetSettings();
}

// The levels in the order they are played, each longer than the one before: Level1 runs about a
// minute, Level6 a minute and a half; the even ones turn left.
INSTANTIATE_TEST_SUITE_P(Levels, Level1Test,
                         ::testing::Values(LevelCase{0, 45, 75}, LevelCase{1, 45, 75}, LevelCase{2, 50, 85},
                                           LevelCase{3, 55, 90}, LevelCase{4, 60, 100}, LevelCase{5, 65, 110}),
                         [](const ::testing::TestParamInfo<LevelCase>& levelInfo) {
                             return "Level" + std::to_string(levelInfo.param.buildIndex + 1);
                         });

// In god mode the fight is won; with the finisher meter left empty the enemy flies through the
// first wall behind it, which bursts from the enemy's contacts, and lands 5 beyond it.
TEST(Level1Test, AWonFightSendsTheEnemyThroughTheFirstWall) {
    engine::testing::TestWorld w;
    BuildSettings::Current().ApplyTo(w.GetWorld());
    w.GetWorld().LoadSceneNow(0);
    w.Step();
    TouchToRun(w);
    game::PlayerInfo* player = game::Game::Instance().Player();
    ASSERT_NE(player, nullptr);
    player->GoToGodMod();
    game::EndTrigger* end = FindLive<game::EndTrigger>(w.GetWorld());
    game::EnemyCharacter* marker = FindLive<game::EnemyCharacter>(w.GetWorld());
    ASSERT_NE(end, nullptr);
    ASSERT_NE(marker, nullptr);
    Transform* enemy = marker->GetTransform().Parent();
    ASSERT_NE(enemy, nullptr);
    const Vector3 enemyStart = enemy->Position();

    // The walls behind the enemy, nearest first.
    std::vector<game::DestroyableWall*> walls;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        SceneObject& o = w.GetWorld().ObjectAt(i);
        if (!o.ActiveInHierarchy()) continue;
        game::DestroyableWall* wall = o.GetComponent<game::DestroyableWall>();
        if (wall == nullptr) continue;
        const Vector3 at = o.GetTransform().Position();
        if (std::fabs(at.x - enemyStart.x) < 0.5f && at.z > enemyStart.z) walls.push_back(wall);
    }
    std::sort(walls.begin(), walls.end(),
              [](auto* a, auto* b) { return a->GetTransform().Position().z < b->GetTransform().Position().z; });
    ASSERT_EQ(walls.size(), 5u);
    // A burst wall's bricks turn dynamic, shrink away and lose their bodies within a second.
    auto standing = [](const game::DestroyableWall* wall) {
        std::vector<Rigidbody*> bricks;
        wall->Owner().GetComponentsInChildren<Rigidbody>(bricks);
        return std::count_if(bricks.begin(), bricks.end(), [](const Rigidbody* b) { return b->IsKinematic(); });
    };
    const auto bricksPerWall = standing(walls[0]);
    ASSERT_GT(bricksPerWall, 0);

    for (int i = 0; i < 60 * 60 && !end->HasPlayed(); ++i) w.Step();
    ASSERT_TRUE(end->HasPlayed());
    // Approach, camera and the finisher's 2.75 s of real time, then the flight.
    w.StepSeconds(8.0);
    EXPECT_NEAR(enemy->Position().z, walls[0]->GetTransform().Position().z + 5.0f, 0.05f);
    EXPECT_EQ(standing(walls[0]), 0);
    for (std::size_t i = 1; i < walls.size(); ++i) EXPECT_EQ(standing(walls[i]), bricksPerWall) << "wall " << i;
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
    Physics::ResetSettings();
}

// The levels' scenery is marked static once at each prop's root; loading the level as a build
// scene combines it into batches, so a long track of posts and trees costs a few draws.
TEST(Level1Test, TheSceneryDrawsFromStaticBatches) {
    engine::testing::TestWorld w;
    BuildSettings::Current().ApplyTo(w.GetWorld());
    w.GetWorld().LoadSceneNow(0);
    w.Step();  // the level's scenery combines itself at the end of its first frame (CombineMeshes)
    std::size_t scenery = 0, batched = 0, moving = 0;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        SceneObject& o = w.GetWorld().ObjectAt(i);
        const auto* r = o.GetComponent<MeshRenderer>();
        if (r == nullptr || !o.ActiveInHierarchy()) continue;
        if (!o.IsStatic()) {
            moving += r->IsPartOfStaticBatch() ? 1 : 0;
            continue;
        }
        ++scenery;
        batched += r->IsPartOfStaticBatch() ? 1 : 0;
    }
    EXPECT_GT(scenery, 100u);
    EXPECT_GT(batched, scenery * 9 / 10);
    EXPECT_EQ(moving, 0u);  // pickups, walls and characters draw on their own
    Physics::ResetSettings();
}

/*
 * Plays the end of a small level in a hand-stepped test world and checks both outcomes: a loss
 * that leads to the failed screen, and a win with the tap meter, the enemy's flight and the
 * complete screen. A shared struct loads the level, keeps pointers into it and steps it. Build has
 * to run first and RunToTheEnd second, because the later timing checks count from the moment
 * RunToTheEnd records. Waits are measured in real time and the flight in game time, since the win
 * slows the game clock. The last test needs no world and checks only the wall and flight
 * arithmetic.
 */
#include "game/gameplay/EndTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/routine/Routines.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/flow/LevelFlow.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFinisherTap.h"
#include "library/camera/TargetCamera.h"

using engine::Vector3;
using engine::testing::TestWorld;
using game::EndTrigger;

namespace {

// A short level end: the runner 20 units before the end trigger, the enemy 5 units behind it facing
// the runner, and five walls 5 units apart behind the enemy. The side view lights a marker.
constexpr const char* Level = R"({"version": 1, "objects": [
  {"id": "game", "name": "[GAME]",
   "components": [{"type": "Game", "fields": {"_player": "runner"}}, {"type": "LevelFlow"}]},
  {"template": "Templates/[TARGET-CAMERA]", "id": "rig"},
  {"template": "Templates/Runner", "id": "runner"},
  {"template": "Templates/GameUI", "id": "ui", "fields": {"GameUI": {"_playerInput": "steering"}}},
  {"id": "steering", "name": "Touch Steering",
   "components": [{"type": "UIPlayerInput", "fields": {"_moveJoystickTrigger": "ui/steeringTrigger"}}]},
  {"id": "enemy", "name": "Enemy", "transform": {"position": [0, 0, 25], "rotation": [0, 180, 0]},
   "components": [{"type": "Animator", "id": "enemyAnimator"}]},
  {"id": "wall0", "name": "Wall 0", "transform": {"position": [0, 0, 30]}},
  {"id": "wall1", "name": "Wall 1", "transform": {"position": [0, 0, 35]}},
  {"id": "wall2", "name": "Wall 2", "transform": {"position": [0, 0, 40]}},
  {"id": "wall3", "name": "Wall 3", "transform": {"position": [0, 0, 45]}},
  {"id": "wall4", "name": "Wall 4", "transform": {"position": [0, 0, 50]}},
  {"id": "sideMarker", "name": "Side Marker", "active": false},
  {"id": "stray", "name": "Stray", "transform": {"position": [0, 1, 10]},
   "components": [{"type": "BoxCollider", "fields": {"_size": [0.5, 0.5, 0.5]}}]},
  {"id": "end", "name": "End Trigger", "transform": {"position": [0, 1, 20]},
   "components": [
     {"type": "BoxCollider", "fields": {"_isTrigger": true, "_size": [8, 2, 1]}},
     {"type": "EndTrigger",
      "fields": {"_enemyAnimator": "enemyAnimator", "_walls": ["wall0", "wall1", "wall2", "wall3", "wall4"],
                 "OnCameraSide": [{"target": "sideMarker", "method": "SetActive", "argument": true}]}}]}
]})";

// The enemy's controller: only the three triggers, so that a trigger stays set once set.
std::shared_ptr<engine::AnimatorController> EnemyController() {
    // No transitions are added, so nothing uses a trigger up and the tests can still read Win,
    // Lose or Land with GetBool many frames after it was set.
    auto controller = std::make_shared<engine::AnimatorController>("Enemy");
    for (const char* name : {"Win", "Lose", "Land"})
        controller->AddParameter(name, engine::AnimatorParameterType::Trigger);
    controller->AddState(controller->AddLayer("Base"), "Idle", nullptr);
    controller->Finalize();
    return controller;
}

// The level loaded and stepped by hand.
struct LevelEnd {
    // Loads the level, fills in the pointers and runs one frame before god mode is switched on. A
    // failing ASSERT leaves only this function, so the test body would go on with the remaining
    // pointers still null.
    void Build(bool godMode) {
        // The tap test touches at (375, 600), which is half way across this width.
        w.SetScreen(750, 1334);
        engine::SceneLoader::LoadText(Level, "level end");
        ui = &game::GameUI::Instance();
        player = game::Game::Instance().Player();
        ASSERT_NE(player, nullptr);
        character = player->GameCharacter();
        trigger = w.GetWorld().FindObject("End Trigger")->GetComponent<EndTrigger>();
        engine::SceneObject& enemyObject = *w.GetWorld().FindObject("Enemy");
        enemy = &enemyObject.GetTransform();
        enemyAnimator = enemyObject.GetComponent<engine::Animator>();
        // The level text names no controller for the enemy, so it is given here, before the first
        // frame is stepped.
        enemyAnimator->SetController(EnemyController());
        endScreen = &ui->EndScreen()->Owner();
        finisher = &ui->FinisherTap()->Owner();
        w.Step();
        if (godMode) player->GoToGodMod();
    }

    // Runs until the runner reaches the end trigger; `entered` is the real time of that frame.
    void RunToTheEnd() {
        // The runner covers 10 units a second, so the 20 units take about 2 s; 600 frames, or 10 s
        // at 60 a second, run out only if the trigger does not play.
        for (int i = 0; i < 600 && !trigger->HasPlayed(); ++i) w.Step();
        ASSERT_TRUE(trigger->HasPlayed());
        entered = engine::Time::UnscaledTime();
    }
    double SinceEntered() const { return engine::Time::UnscaledTime() - entered; }
    // Steps until the condition holds (at most `seconds` of real time); false if it never did.
    template <class F>
    bool StepUntil(F condition, double seconds) {
        // The limit is in real time, so a slowed game clock does not stretch it. The condition is
        // tested before each step: if it already holds, no frame is run.
        const double until = engine::Time::UnscaledTime() + seconds;
        while (!condition()) {
            if (engine::Time::UnscaledTime() > until) return false;
            w.Step();
        }
        return true;
    }
    // The result is dereferenced unchecked, so the name must be one from the level text. Inactive
    // objects are found too, as the side marker shows.
    engine::SceneObject& Find(const char* name) { return *w.GetWorld().FindObject(name); }
    engine::SceneObject& View(const char* name) { return endScreen->GetTransform().Find(name)->Owner(); }

    // One step at 60 frames a second. Time tolerances are multiples of it because a change is only
    // noticed at the end of a frame: 1.5 frames are 0.025 s.
    static constexpr double Frame = 1.0 / 60.0;

    // Owns the loaded scene; the pointers below are borrowed from it and stay null until Build
    // sets them.
    TestWorld w;
    game::GameUI* ui = nullptr;
    game::PlayerInfo* player = nullptr;
    game::GameCharacter* character = nullptr;
    EndTrigger* trigger = nullptr;
    engine::Transform* enemy = nullptr;
    engine::Animator* enemyAnimator = nullptr;
    engine::SceneObject* endScreen = nullptr;
    engine::SceneObject* finisher = nullptr;
    double entered = 0;
};

// Inheriting the level lets the test bodies use its members directly, while the tap test makes a
// separate LevelEnd for each of its cases.
class EndTriggerTest : public ::testing::Test, protected LevelEnd {};

TEST_F(EndTriggerTest, OnlyTheFirstRunnerColliderStartsTheEnd) {
    Build(false);
    // Something that is not a runner moves through the trigger first.
    Find("Stray").GetTransform().SetPosition(Vector3(0, 1, 20));
    // The stray's box now lies inside the trigger, which spans z 19.5 to 20.5, and a few frames
    // let the contact be reported.
    w.StepFrames(3);
    EXPECT_FALSE(trigger->HasPlayed());
    EXPECT_TRUE(ui->ControlEnabled());

    RunToTheEnd();
    // The runner's five colliders all get in, as the approach carries it on through the volume.
    w.StepSeconds(0.5);
    EXPECT_EQ(engine::Routines::CountOwnedBy(*trigger), 1u) << "one end sequence, whatever entered after";
    EXPECT_EQ(character->MoveSpeed(), 0.0f);
    EXPECT_FALSE(character->Animator()->GetBool(game::AnimatorHash::IsMoving));
    EXPECT_FALSE(ui->ControlEnabled());
    EXPECT_TRUE(ui->IsHUDHidden());
    EXPECT_EQ(player->GetComponent<game::PlayerInput>()->MoveTarget().x, 0.0f);
}

TEST_F(EndTriggerTest, WithoutGodModeTheFailedScreenFollowsInOneAndAHalfRealSeconds) {
    Build(false);
    RunToTheEnd();
    // Whatever the game clock does meanwhile, the wait is real time.
    engine::Time::SetTimeScale(0.25f);
    // The triggers are named from the enemy's side: the player's loss sets Win and the player's
    // win sets Lose.
    EXPECT_TRUE(enemyAnimator->GetBool(game::AnimatorHash::Win));
    EXPECT_FALSE(finisher->ActiveSelf());
    // At a quarter of the speed a 1.5 s wait on the game clock would take 6 real seconds and miss
    // this 3 s limit.
    ASSERT_TRUE(StepUntil([&] { return endScreen->ActiveSelf(); }, 3.0));
    EXPECT_NEAR(SinceEntered(), EndTrigger::LoseDuration, 1.5 * Frame);
    EXPECT_FALSE(View("Complete").ActiveSelf());
    EXPECT_TRUE(View("Failed").ActiveSelf());
    EXPECT_FALSE(enemyAnimator->GetBool(game::AnimatorHash::Lose));
    engine::Time::SetTimeScale(1.0f);

    // The runner walked up to 1.9 in front of the enemy, on the ground.
    w.StepSeconds(1.0);
    const Vector3 at = character->GetTransform().Position();
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 25.0f - EndTrigger::ApproachDistance, 1e-4f);
    // The marker is lit only by OnCameraSide, so this shows that a loss skips the side view.
    EXPECT_FALSE(Find("Side Marker").ActiveSelf());
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

TEST_F(EndTriggerTest, AWinWithoutTapsSlowsTimeShowsTheMeterAndSendsTheEnemyToTheFirstWall) {
    Build(true);
    RunToTheEnd();
    EXPECT_TRUE(enemyAnimator->GetBool(game::AnimatorHash::Lose));
    EXPECT_TRUE(finisher->ActiveSelf());

    // The side view arrives after 2.5 real seconds, slowed game or not.
    ASSERT_TRUE(StepUntil([&] { return Find("Side Marker").ActiveSelf(); }, 3.0));
    EXPECT_NEAR(SinceEntered(), game::LevelFlow::SideCameraDuration, 1.5 * Frame);
    EXPECT_LT(engine::Time::TimeScale(), 0.1f);
    EXPECT_TRUE(finisher->ActiveSelf());

    // The meter outlasts the side view by only 0.25 s, 2.75 s against 2.5 s, and its closing is
    // what lets the flight begin.
    ASSERT_TRUE(StepUntil([&] { return !finisher->ActiveSelf(); }, 1.0));
    EXPECT_NEAR(SinceEntered(), EndTrigger::TapDuration, 1.5 * Frame);
    EXPECT_FALSE(endScreen->ActiveSelf());

    // The flight: 0.5 s of game time to 5 units past the first wall, the rig on the enemy.
    ASSERT_TRUE(StepUntil([&] { return library::TargetCamera::Instance().TrackedTargetTransform() == enemy; }, 0.1));
    // Taken on the game clock, because the flight runs on game time and may start while time is
    // still slowed; that is also why the wait below allows 10 real seconds.
    const double flightStart = engine::Time::GameTime();
    EXPECT_FALSE(enemyAnimator->GetBool(game::AnimatorHash::Land));
    ASSERT_TRUE(StepUntil([&] { return endScreen->ActiveSelf(); }, 10.0));
    // Start and end are each noticed up to a frame late, hence two frames of tolerance.
    EXPECT_NEAR(engine::Time::GameTime() - flightStart, EndTrigger::FlightDuration(0), 2 * Frame);
    EXPECT_FLOAT_EQ(enemy->Position().z, 35.0f);
    EXPECT_TRUE(enemyAnimator->GetBool(game::AnimatorHash::Land));
    EXPECT_TRUE(View("Complete").ActiveSelf());
    EXPECT_FALSE(View("Failed").ActiveSelf());

    w.StepSeconds(0.5);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

TEST_F(EndTriggerTest, AFullMeterSendsTheEnemyToTheLastWall) {
    Build(true);
    RunToTheEnd();
    // One second in, the panel is still open, so the win below closes it ahead of the 2.75 s.
    w.StepSeconds(1.0);
    game::UIFinisherTap& tap = *ui->FinisherTap();
    tap.Win();  // what a scene event may do: fill the meter and close the panel
    EXPECT_FALSE(finisher->ActiveSelf());
    EXPECT_EQ(tap.Bonus(), tap.MaxMeter());

    ASSERT_TRUE(StepUntil([&] { return library::TargetCamera::Instance().TrackedTargetTransform() == enemy; }, 3.0));
    const double flightStart = engine::Time::GameTime();
    ASSERT_TRUE(StepUntil([&] { return endScreen->ActiveSelf(); }, 10.0));
    // A full meter picks index 4 of the five walls: the flight lasts 3.5 s and ends 5 units past
    // the wall at 50, at z 55.
    EXPECT_NEAR(engine::Time::GameTime() - flightStart, EndTrigger::FlightDuration(4), 2 * Frame);
    EXPECT_FLOAT_EQ(enemy->Position().z, 55.0f);
}

TEST(EndTriggerTapTest, TheFasterThePlayerTapsTheFartherTheEnemyFlies) {
    // The game UI's meter: maximum 1, 0.08 a tap, draining 0.3 a second over the 2.75 s.
    const struct {
        int framesPerTap;  // at 60 frames a second; 0: no taps
        // Expected wall index. A tap every 10 frames adds 6 * 0.08 = 0.48 a second, less 0.3
        // drained, so 0.18 * 2.75 gives about 0.5 and wall 2. Every 6 frames nets 0.5 a second,
        // which fills the meter after about 2 s and gives wall 4.
        int wall;
    } cases[] = {{0, 0}, {10, 2}, {6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a tap every " << c.framesPerTap << " frames");
        // A new level for each case, so the meter, the enemy and the clock start afresh.
        LevelEnd level;
        level.Build(true);
        level.RunToTheEnd();
        auto& input = engine::InputSystem::Of(level.w.GetWorld());
        for (int frame = 0; level.finisher->ActiveSelf() && frame < 600; ++frame) {
            // Each tap is a press on one frame and a release on the next: with 10 frames a tap,
            // down at 0, 10, 20 and up at 1, 11, 21. The period must be at least 2, as a remainder
            // of 1 never occurs with 1.
            if (c.framesPerTap > 0 && frame % c.framesPerTap == 0)
                input.PushTouch(0, engine::TouchPhase::Began, 375, 600);
            if (c.framesPerTap > 0 && frame % c.framesPerTap == 1)
                input.PushTouch(0, engine::TouchPhase::Ended, 375, 600);
            level.w.Step();
        }
        ASSERT_TRUE(level.StepUntil([&] { return level.endScreen->ActiveSelf(); }, 10.0));
        // The walls stand at 30, 35 and so on, and the enemy stops 5 units past the chosen one:
        // for wall 2 that is 30 + 10 + 5 = 45.
        EXPECT_FLOAT_EQ(level.enemy->Position().z, 30.0f + 5.0f * static_cast<float>(c.wall) + 5.0f);
    }
}

TEST(EndTriggerWallTest, TheMeterSpreadsEvenlyOverTheWalls) {
    struct Case {
        float meter;
        int32_t walls;
        int32_t wall;
        float flight;
    };
    // Each of five walls takes a fifth of the meter, upper edge included: 0.2 is still wall 0 and
    // 0.21 is wall 1. With two walls 0.6 lies in the upper half, so wall 1. A meter above 1, or no
    // walls at all, falls back to index 0.
    const Case cases[] = {
        {0.0f, 5, 0, 0.5f},  {0.2f, 5, 0, 0.5f},  {0.21f, 5, 1, 1.25f}, {0.5f, 5, 2, 2.0f},
        {0.8f, 5, 3, 2.75f}, {1.0f, 5, 4, 3.5f},  {1.01f, 5, 0, 0.5f},  {3.0f, 5, 0, 0.5f},
        {0.6f, 1, 0, 0.5f},  {0.6f, 2, 1, 1.25f}, {0.0f, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "meter " << c.meter << " over " << c.walls << " walls");
        const int32_t wall = EndTrigger::WallIndex(c.walls, c.meter);
        EXPECT_EQ(wall, c.wall);
        // The flight grows by 0.75 s a wall from 0.5 s, so wall 3 takes 0.5 + 3 * 0.75 = 2.75 s.
        EXPECT_FLOAT_EQ(EndTrigger::FlightDuration(wall), c.flight);
    }
}

}  // namespace

#include "game/flow/LevelFlow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "library/camera/TargetCamera.h"

namespace game {
namespace {

using engine::testing::TestWorld;

// The game with its flow, the rig, the runner 10 units before the end trigger and the game UI;
// the enemy stands 5 units behind the trigger with one wall behind it. `extra` adds objects.
std::string Level(const std::string& extra) {
    return R"({"version": 1, "objects": [
  {"id": "game", "name": "[GAME]",
   "components": [{"type": "Game", "fields": {"_player": "runner"}}, {"type": "LevelFlow"}]},
  {"template": "Templates/[TARGET-CAMERA]", "id": "rig"},
  {"template": "Templates/Runner", "id": "runner"},
  {"template": "Templates/GameUI", "id": "ui", "fields": {"GameUI": {"_playerInput": "steering"}}},
  {"id": "steering", "name": "Touch Steering",
   "components": [{"type": "UIPlayerInput", "fields": {"_moveJoystickTrigger": "ui/steeringTrigger"}}]},
  {"id": "enemy", "name": "Enemy", "transform": {"position": [0, 0, 15], "rotation": [0, 180, 0]},
   "components": [{"type": "Animator", "id": "enemyAnimator"}]},
  {"id": "wall", "name": "Wall", "transform": {"position": [0, 0, 20]}},
  {"id": "end", "name": "End Trigger", "transform": {"position": [0, 1, 10]},
   "components": [
     {"type": "BoxCollider", "fields": {"_isTrigger": true, "_size": [8, 2, 1]}},
     {"type": "EndTrigger", "fields": {"_enemyAnimator": "enemyAnimator", "_walls": ["wall"]}}]})" +
           extra + "]}";
}

std::shared_ptr<engine::AnimatorController> EnemyController() {
    auto controller = std::make_shared<engine::AnimatorController>("Enemy");
    for (const char* name : {"Win", "Lose", "Land"})
        controller->AddParameter(name, engine::AnimatorParameterType::Trigger);
    controller->AddState(controller->AddLayer("Base"), "Idle", nullptr);
    controller->Finalize();
    return controller;
}

struct Stage {
    explicit Stage(const std::string& extra = "") {
        w.SetScreen(750, 1334);
        engine::SceneLoader::LoadText(Level(extra), "level flow");
        w.GetWorld().FindObject("Enemy")->GetComponent<engine::Animator>()->SetController(EnemyController());
        trigger = w.GetWorld().FindObject("End Trigger")->GetComponent<EndTrigger>();
        flow = w.GetWorld().FindObject("[GAME]")->GetComponent<LevelFlow>();
        trigger->OnCameraSide.AddListener([this] { ++sideViews; });
        w.Step();
    }
    // Runs until the end screen shows, or `seconds` of real time have gone by.
    bool RunToTheEndScreen(double seconds) {
        engine::SceneObject& endScreen = GameUI::Instance().EndScreen()->Owner();
        const double until = engine::Time::UnscaledTime() + seconds;
        while (!endScreen.ActiveSelf() && engine::Time::UnscaledTime() < until) w.Step();
        return endScreen.ActiveSelf();
    }

    TestWorld w;
    EndTrigger* trigger = nullptr;
    LevelFlow* flow = nullptr;
    int sideViews = 0;
};

// Every step of a won end is shown once: a second flow in the scene or a flow switched off and
// on again must not play the camera moves and the screens twice.
TEST(LevelFlowTest, AWonEndIsPlayedOnceWhateverFlowsTheSceneHas) {
    struct Case {
        const char* name;
        const char* extra;
        bool toggle;  // switch the game's flow off and on before the run
        bool warned;
    };
    const Case cases[] = {
        {"one flow", "", false, false},
        {"a second flow", R"(, {"id": "second", "name": "Second Flow", "components": [{"type": "LevelFlow"}]})", false,
         true},
        {"the flow switched off and on", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s(c.extra);
        if (c.toggle) {
            s.flow->SetEnabled(false);
            s.flow->SetEnabled(true);
        }
        Game::Instance().Player()->GoToGodMod();
        ASSERT_TRUE(s.RunToTheEndScreen(15.0));
        EXPECT_TRUE(s.trigger->HasPlayed());
        EXPECT_EQ(s.sideViews, 1);
        EXPECT_EQ(s.trigger->ChosenWall(), 0);
        EXPECT_TRUE(GameUI::Instance().IsHUDHidden());
        EXPECT_FALSE(GameUI::Instance().ControlEnabled());
        EXPECT_EQ(s.w.HasLogContaining("already plays this level"), c.warned);
        EXPECT_EQ(s.w.CountLogs(engine::LogType::Exception), 0u);
    }
}

// The rules do not depend on anyone showing them: with the flow gone the runner still stops and
// the fight is still decided, and nothing reaches for the screen or the camera.
TEST(LevelFlowTest, WithTheFlowGoneTheEndStillPlaysAndNothingIsShown) {
    Stage s;
    engine::Object::Destroy(s.flow);
    s.w.Step();
    engine::Transform* runner = &Game::Instance().Player()->GetTransform();
    EXPECT_FALSE(s.RunToTheEndScreen(6.0));
    EXPECT_TRUE(s.trigger->HasPlayed());
    EXPECT_EQ(Game::Instance().Player()->GameCharacter()->MoveSpeed(), 0.0f);
    EXPECT_TRUE(GameUI::Instance().ControlEnabled());
    EXPECT_FALSE(GameUI::Instance().IsHUDHidden());
    EXPECT_EQ(library::TargetCamera::Instance().TrackedTargetTransform(), runner);
    EXPECT_EQ(s.w.CountLogs(engine::LogType::Exception), 0u);
}

}  // namespace
}  // namespace game

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/serialization/JsonSerializer.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/UIPlayerInput.h"

namespace game::testing {

// The runner template on a steering area that fills an 800 x 600 overlay canvas, with touch
// steering wired to the area's event trigger, all from scene text as a level would have it.
// With a track half-width of 2.5 a finger moving 96 pixels sideways moves the runner one unit.
class SteeringFixture : public ::testing::Test {
public:
    static constexpr float PixelsPerUnit = 96.0f;

protected:
    // withGame: the scene's Game points at the runner; without it the game comes from its
    // template and knows no player yet.
    void Build(bool withGame = true, const std::string& runnerPlacement = R"("position": [0, 0, 0])") {
        tw.SetScreen(800, 600);
        const std::string game = withGame ? R"(
            {"id": "game", "name": "[GAME]", "components": [{"type": "Game", "fields": {"_player": "runner"}}]},)"
                                          : "";
        const std::string text = R"({"version": 1, "objects": [)" + game + R"(
            {"template": "Templates/Runner", "id": "runner", "transform": {)" +
                                 runnerPlacement + R"(},
             "fields": {"PlayerInput": {"_xThreshHold": 2.5}}},
            {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"},
             "components": [{"type": "Canvas"}],
             "children": [
               {"id": "area", "name": "Steering Area",
                "transform": {"type": "RectTransform",
                              "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                "components": [{"type": "UIImage", "fields": {"_color": [1, 1, 1, 0]}},
                               {"type": "EventTrigger", "id": "trigger"}]},
               {"id": "steering", "name": "Touch Steering", "transform": {"type": "RectTransform"},
                "components": [{"type": "UIPlayerInput", "id": "uiPlayerInput",
                                "fields": {"_moveJoystickTrigger": "trigger"}}]}
             ]}
        ]})";
        const auto roots = engine::SceneLoader::LoadText(text, "steering scene");
        for (engine::SceneObject* o : roots) {
            if (o->Name() == "Runner") runner = o;
            if (o->Name() == "Canvas") steering = o->GetComponentInChildren<UIPlayerInput>();
        }
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(steering, nullptr);
        character = runner->GetComponent<GameCharacter>();
        input = runner->GetComponent<PlayerInput>();
        ASSERT_NE(character, nullptr);
        ASSERT_NE(input, nullptr);
        tw.Step();
    }

    // What the scene system would do when it fills the game's player field later.
    void AssignPlayer() {
        const auto id = runner->GetComponent<PlayerInfo>()->InstanceId();
        engine::JsonSerializer::FromJsonOverwrite(R"({"_player": {"instanceId": )" + std::to_string(id) + "}}",
                                                  Game::Instance());
    }

    void Press(int finger, float x, float y = 300) { Touch(finger, engine::TouchPhase::Began, x, y); }
    void MoveTo(int finger, float x, float y = 300) { Touch(finger, engine::TouchPhase::Moved, x, y); }
    void Lift(int finger, float x, float y = 300) { Touch(finger, engine::TouchPhase::Ended, x, y); }
    // A press followed by the first two drag events: the finger claims its slot and starts the
    // drag, and the runner has not moved. Returns where the finger is.
    float PressAndStart(int finger, float x) {
        Press(finger, x);
        MoveTo(finger, x + 20);
        MoveTo(finger, x + 40);
        return x + 40;
    }

    engine::Vector3 Position() const { return runner->GetTransform().Position(); }
    float X() const { return Position().x; }

    engine::testing::TestWorld tw;
    engine::SceneObject* runner = nullptr;
    UIPlayerInput* steering = nullptr;
    GameCharacter* character = nullptr;
    PlayerInput* input = nullptr;

private:
    void Touch(int finger, engine::TouchPhase phase, float x, float y) {
        engine::InputSystem::Of(tw.GetWorld()).PushTouch(finger, phase, x, y);
        tw.Step();
    }
};

}  // namespace game::testing

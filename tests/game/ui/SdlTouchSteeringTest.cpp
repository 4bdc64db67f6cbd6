// A touch screen steers: SDL's finger events, as the window loop hands them over, reach the
// level's steering with finger ids of their own (not the mouse's finger 0 for everything).
#include <gtest/gtest.h>

#include <cstdint>

#include <SDL.h>

#include "engine/content/BuildSettings.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/SdlInput.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIStartView.h"

using namespace engine;

namespace {

// A window at half the rendering resolution: SDL's fractions of it land on the screen scaled up.
constexpr int32_t WindowWidth = 375, WindowHeight = 667;

SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    return e;
}

class SdlTouchSteering : public ::testing::Test {
protected:
    void SetUp() override {
        w.SetScreen(750, 1334);
        BuildSettings::Current().ApplyTo(w.GetWorld());
        w.GetWorld().LoadSceneNow(0);
        w.StepFrames(3);
        sdl.SetWindowSize(WindowWidth, WindowHeight);
        sdl.SetScreenSize(750, 1334);
    }
    void TearDown() override { Physics::ResetSettings(); }

    void Send(uint32_t type, SDL_FingerID finger, float x, float y) {
        ASSERT_TRUE(sdl.Translate(Finger(type, finger, x, y), InputSystem::Of(w.GetWorld())));
    }
    static float Target() {
        return game::Game::Instance().Player()->GameCharacter()->GetComponent<game::PlayerInput>()->MoveTarget().x;
    }

    engine::testing::TestWorld w;
    SdlInput sdl;
};

TEST_F(SdlTouchSteering, FingersOfTheTouchDeviceStartTheRunAndTheFirstOneSteers) {
    game::UIStartView* view = game::GameUI::Instance().GetComponentInChildren<game::UIStartView>(true);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Waiting());
    // SDL's finger ids are large and arbitrary; ours are the lowest free ones.
    constexpr SDL_FingerID Tap = 7'000'000'001, Steer = 7'000'000'002, Other = 7'000'000'003;
    Send(SDL_FINGERDOWN, Tap, 0.5f, 0.5f);
    w.Step();
    EXPECT_NE(InputSystem::Of(w.GetWorld()).FindTouch(0), nullptr);
    Send(SDL_FINGERUP, Tap, 0.5f, 0.5f);
    w.Step();
    EXPECT_FALSE(view->Waiting());
    w.StepSeconds(0.5);
    ASSERT_TRUE(game::GameUI::Instance().ControlEnabled());
    EXPECT_FLOAT_EQ(Target(), 0.0f);

    // One finger drags right: it steers right.
    Send(SDL_FINGERDOWN, Steer, 0.5f, 0.7f);
    w.Step();
    for (int32_t i = 1; i <= 6; ++i) {
        Send(SDL_FINGERMOTION, Steer, 0.5f + 0.03f * static_cast<float>(i), 0.7f);
        w.Step();
    }
    const Touch* steering = InputSystem::Of(w.GetWorld()).FindTouch(0);
    ASSERT_NE(steering, nullptr);
    EXPECT_EQ(steering->phase, TouchPhase::Moved);
    const float right = Target();
    EXPECT_GT(right, 0.5f);

    // A second finger comes down as finger 1 and drags left: the first one still steers.
    Send(SDL_FINGERDOWN, Other, 0.4f, 0.6f);
    w.Step();
    ASSERT_NE(InputSystem::Of(w.GetWorld()).FindTouch(1), nullptr);
    for (int32_t i = 1; i <= 6; ++i) {
        Send(SDL_FINGERMOTION, Other, 0.4f - 0.04f * static_cast<float>(i), 0.6f);
        w.Step();
    }
    EXPECT_FLOAT_EQ(Target(), right);

    // The steering finger lifts; the other one takes over from its next drags and steers left.
    Send(SDL_FINGERUP, Steer, 0.68f, 0.7f);
    w.Step();
    const Touch* lifted = InputSystem::Of(w.GetWorld()).FindTouch(0);
    EXPECT_TRUE(lifted == nullptr || lifted->phase == TouchPhase::Ended);
    for (int32_t i = 1; i <= 8; ++i) {
        Send(SDL_FINGERMOTION, Other, 0.16f - 0.01f * static_cast<float>(i), 0.6f);
        w.Step();
    }
    EXPECT_LT(Target(), right);
    Send(SDL_FINGERUP, Other, 0.08f, 0.6f);
    w.Step();
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
}

}  // namespace

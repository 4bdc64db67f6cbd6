/*
 * Loads the small level as the build's first scene and checks which view the end screen shows and
 * that its restart button begins a fresh game. Activating the screen picks the complete or the
 * failed view from the player's god mode. The restart test turns the button's world corners into a
 * screen point through the canvas camera and touches there; the level is then loaded again, so
 * objects fetched earlier must not be used any more.
 */
#include "game/ui/UIEndScreen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/ui/GameUI.h"
#include "tests/game/ui/SmallLevel.h"

using engine::testing::TestWorld;

namespace {

constexpr const char* Level = game::testing::SmallLevel;

class UIEndScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.SetScreen(750, 1334);
        // Restarting loads a scene from this list, so loading the text directly would leave the
        // button with nothing to load.
        w.GetWorld().SetBuildScenes(
            {engine::SceneDefinition{"Level", [](engine::Scene&) { engine::SceneLoader::LoadText(Level, "level"); }}});
        w.GetWorld().LoadSceneNow(0);
        w.Step();
    }
    // Fetched anew on every call, because a restart replaces the screen along with the level.
    engine::SceneObject& EndScreen() { return game::GameUI::Instance().EndScreen()->Owner(); }
    engine::SceneObject& Part(const char* path) { return EndScreen().GetTransform().Find(path)->Owner(); }

    // Where the player sees an element: its centre through the camera that draws its canvas.
    engine::Vector2 ScreenCentre(engine::SceneObject& element) {
        const auto& rect = *engine::RectTransform::Of(element);
        std::array<engine::Vector3, 4> corners;
        rect.GetWorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (0, 0) and (100,
        // 40) give (50, 20).
        const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        engine::Camera* camera = element.GetComponentInParent<engine::Canvas>()->RootCanvas().EventCamera();
        return engine::RectTransformUtility::WorldToScreenPoint(camera, centre);
    }
    // Press and release go into separate frames, so the button sees a finger that was down before
    // it was lifted. On return the release has been handled.
    void Tap(engine::Vector2 at) {
        auto& input = engine::InputSystem::Of(w.GetWorld());
        input.PushTouch(0, engine::TouchPhase::Began, at.x, at.y);
        w.Step();
        input.PushTouch(0, engine::TouchPhase::Ended, at.x, at.y);
        w.Step();
    }

    TestWorld w;
};

TEST_F(UIEndScreenTest, ShowsTheCompleteViewInGodModeAndTheFailedViewOtherwise) {
    // Both passes share one level and god mode is not switched off again, so the pass without it
    // has to come first.
    for (const bool godMode : {false, true}) {
        SCOPED_TRACE(godMode ? "god mode" : "no god mode");
        if (godMode) game::Game::Instance().Player()->GoToGodMod();
        EXPECT_FALSE(EndScreen().ActiveSelf());
        EndScreen().SetActive(true);
        // Read without a step in between: the view is chosen during SetActive itself.
        EXPECT_EQ(Part("Complete").ActiveSelf(), godMode);
        EXPECT_EQ(Part("Failed").ActiveSelf(), !godMode);
        EXPECT_TRUE(Part("Restart Button").ActiveSelf());
        EndScreen().SetActive(false);
    }
}

TEST_F(UIEndScreenTest, TheRestartButtonLoadsTheFirstSceneWithAFreshGame) {
    game::PlayerInfo* player = game::Game::Instance().Player();
    // The id is copied now because the player it belongs to does not survive the restart.
    const int32_t oldPlayerId = player->InstanceId();
    // The bonuses and the hidden HUD are traces of the old game that a fresh one must not show.
    for (int i = 0; i < 3; ++i) player->AddBonus();
    game::GameUI::Instance().SetIsHUDHidden(true);
    EndScreen().SetActive(true);
    w.Step();

    // A tap beside the button does nothing.
    Tap(engine::Vector2(40, 40));
    EXPECT_TRUE(EndScreen().ActiveSelf());
    EXPECT_EQ(game::Game::Instance().Player()->InstanceId(), oldPlayerId);

    Tap(ScreenCentre(Part("Restart Button")));
    game::PlayerInfo* fresh = game::Game::Instance().Player();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->InstanceId(), oldPlayerId);
    EXPECT_EQ(fresh->BonusCount(), 0);
    EXPECT_FALSE(EndScreen().ActiveSelf());
    EXPECT_FALSE(game::GameUI::Instance().IsHUDHidden());
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

}  // namespace

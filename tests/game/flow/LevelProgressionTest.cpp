// The levels as a player goes through them: the start view that waits for the first touch, the
// level the saved game is on (moved on by a win, kept by a loss, absent from older saves), the end
// screen's next and restart, and the pause button, the pause view and the phone's back key.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/BuildSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/JsonSerializer.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "engine/ui/widgets/Text.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/flow/LevelFlow.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIPauseView.h"
#include "game/ui/UIProgressBar.h"
#include "game/ui/UIStartView.h"
#include "library/camera/TargetCamera.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

constexpr int32_t FrameLimit = 60 * 120;

class LevelProgression : public ::testing::Test {
protected:
    void TearDown() override { Physics::ResetSettings(); }

    // Opens a build scene the way the app does (scene 0 unless told), on a phone-sized screen.
    void Open(int32_t scene = 0) {
        w.SetScreen(750, 1334);
        BuildSettings::Current().ApplyTo(w.GetWorld());
        w.GetWorld().LoadSceneNow(scene);
        w.StepFrames(3);
    }

    static game::LevelFlow& Flow() { return *game::Game::Instance().GetComponent<game::LevelFlow>(); }
    static game::UIStartView& StartView() {
        return *game::GameUI::Instance().GetComponentInChildren<game::UIStartView>(true);
    }
    static game::GameCharacter& Runner() { return *game::Game::Instance().Player()->GameCharacter(); }
    int32_t Scene() { return w.GetWorld().ActiveScene().BuildIndex(); }

    void Tap(Vector2 at, int32_t finger = 0) {
        InputSystem& input = InputSystem::Of(w.GetWorld());
        input.PushTouch(finger, TouchPhase::Began, at.x, at.y);
        w.Step();
        input.PushTouch(finger, TouchPhase::Ended, at.x, at.y);
        w.Step();
    }
    void TapMiddle() { Tap({375, 667}); }
    // Presses a button where the UI camera draws it.
    void TapOn(const Transform* button) {
        ASSERT_NE(button, nullptr);
        Tap(RectTransformUtility::WorldToScreenPoint(library::TargetCamera::Instance().UICamera(), button->Position()));
    }
    // The winning end without steering: god mode at once, then on to the end screen.
    void WinToTheEnd() {
        game::Game::Instance().Player()->GoToGodMod();
        RunToTheEnd();
    }
    void RunToTheEnd() {
        game::UIEndScreen* end = game::GameUI::Instance().EndScreen();
        for (int32_t i = 0; i < FrameLimit && !end->Owner().ActiveInHierarchy(); ++i) w.Step();
        ASSERT_TRUE(end->Owner().ActiveInHierarchy());
        w.StepSeconds(1.0);
    }
    static game::GameData Stored() {
        game::GameData data;
        JsonSerializer::FromJsonOverwrite(Prefs::GetString(game::Game::GameDataKey), data);
        return data;
    }
    size_t Errors() { return w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception); }

    TestWorld w;
};

TEST_F(LevelProgression, TheLevelWaitsOnItsStartViewForTheFirstTouch) {
    Open();
    game::UIStartView& view = StartView();
    ASSERT_TRUE(view.Owner().ActiveInHierarchy());
    EXPECT_TRUE(view.Waiting());
    EXPECT_TRUE(Flow().WaitingForFirstTouch());
    EXPECT_EQ(view.GetTransform().Find("Panel/Card/Level")->Owner().GetComponent<Text>()->GetText(), "LEVEL 1");
    // The pieces shown are the targeted set's, and only those.
    EXPECT_TRUE(view.GetTransform().Find("Panel/Card/Sets/Grapplor")->Owner().ActiveSelf());
    EXPECT_FALSE(view.GetTransform().Find("Panel/Card/Sets/Cat")->Owner().ActiveSelf());
    EXPECT_FALSE(view.GetTransform().Find("Panel/Card/Sets/Dance")->Owner().ActiveSelf());

    // Seconds go by, and nothing moves but the finger of the hint.
    const Vector3 at = Runner().GetTransform().Position();
    const Transform* finger = view.GetTransform().Find("Steering Hint/Finger");
    const float fingerBefore = static_cast<const RectTransform&>(*finger).AnchoredPosition().x;
    w.StepSeconds(3.0);
    EXPECT_EQ(Runner().GetTransform().Position(), at);
    EXPECT_TRUE(game::GameUI::Instance().IsHUDHidden());
    EXPECT_FALSE(game::GameUI::Instance().ControlEnabled());
    EXPECT_NE(static_cast<const RectTransform&>(*finger).AnchoredPosition().x, fingerBefore);

    TapMiddle();
    EXPECT_FALSE(view.Waiting());
    EXPECT_FALSE(Flow().WaitingForFirstTouch());
    EXPECT_FALSE(game::GameUI::Instance().IsHUDHidden());
    EXPECT_TRUE(game::GameUI::Instance().ControlEnabled());
    w.StepSeconds(1.0);
    EXPECT_GT((Runner().GetTransform().Position() - at).Magnitude(), 5.0f);
    EXPECT_EQ(Errors(), 0u) << ::testing::PrintToString(w.Messages());
}

// The HUD's bar follows the way to the end zone: empty while the runner waits, about half way at
// half the level's running time, full at the end zone (through the corner and the jumps).
TEST_F(LevelProgression, TheProgressBarFillsOnTheWayToTheEndZone) {
    Open();
    game::UIProgressBar* bar = game::GameUI::Instance().GetComponentInChildren<game::UIProgressBar>(true);
    ASSERT_NE(bar, nullptr);
    w.StepSeconds(1.0);
    EXPECT_EQ(bar->Progress(), 0.0f);
    TapMiddle();
    // Measured once it shows, with the HUD: Level1 runs 539 units to the corner, 30 after it.
    EXPECT_NEAR(bar->TrackLength(), 569.0f, 15.0f);
    w.StepSeconds(28.0);
    EXPECT_GT(bar->Progress(), 0.4f);
    EXPECT_LT(bar->Progress(), 0.6f);
    RunToTheEnd();
    EXPECT_GT(bar->Progress(), 0.97f);
}

TEST_F(LevelProgression, TheSteeringHintStaysOverTheRunUntilTheFirstSteerOfTheInstallation) {
    Open();
    TapMiddle();
    game::UIStartView& view = StartView();
    EXPECT_TRUE(view.HintShown());
    EXPECT_FALSE(view.GetTransform().Find("Panel")->Owner().ActiveSelf());
    w.StepSeconds(2.0);
    EXPECT_TRUE(view.HintShown());  // running straight on is not steering

    // A drag to the side: the hint goes, for good.
    InputSystem& input = InputSystem::Of(w.GetWorld());
    input.PushTouch(0, TouchPhase::Began, 375, 400);
    w.Step();
    for (int32_t i = 1; i <= 10; ++i) {
        input.PushTouch(0, TouchPhase::Moved, 375.0f + 25.0f * static_cast<float>(i), 400);
        w.Step();
    }
    input.PushTouch(0, TouchPhase::Ended, 625, 400);
    w.StepFrames(2);
    EXPECT_FALSE(view.HintShown());
    EXPECT_EQ(Prefs::GetInt(game::UIStartView::SteeringLearntKey), 1);

    // The next level's start view still shows the finger; after the first touch it goes at once.
    Flow().RestartLevel();
    w.StepFrames(3);
    EXPECT_TRUE(StartView().Waiting());
    EXPECT_TRUE(StartView().HintShown());
    TapMiddle();
    EXPECT_FALSE(StartView().HintShown());
    EXPECT_FALSE(StartView().Owner().ActiveInHierarchy());
}

TEST_F(LevelProgression, AWinMovesTheSavedLevelOnAndNextOpensIt) {
    Open();
    TapMiddle();
    EXPECT_EQ(Flow().LevelNumber(), 1);
    WinToTheEnd();
    EXPECT_EQ(game::Game::Instance().Data()->LevelIndex, 1);
    EXPECT_EQ(Stored().LevelIndex, 1);  // saved at once, not only when the app goes away
    EXPECT_FALSE(game::Game::Instance().Player() == nullptr);
    EXPECT_TRUE(game::Game::Instance().Player()->IsGodMode());
    const Transform* next = game::GameUI::Instance().EndScreen()->GetTransform().Find("Complete/Next Button");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Owner().ActiveInHierarchy());

    TapOn(next);
    w.StepFrames(3);
    EXPECT_EQ(Scene(), 1);
    EXPECT_EQ(Flow().LevelNumber(), 2);
    EXPECT_EQ(StartView().GetTransform().Find("Panel/Card/Level")->Owner().GetComponent<Text>()->GetText(), "LEVEL 2");
    EXPECT_TRUE(StartView().GetTransform().Find("Panel/Card/Sets/Cat")->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Errors(), 0u) << ::testing::PrintToString(w.Messages());
}

TEST_F(LevelProgression, RestartAfterAWinPlaysTheSameLevelAgain) {
    Open();
    TapMiddle();
    WinToTheEnd();
    TapOn(game::GameUI::Instance().EndScreen()->GetTransform().Find("Restart Button"));
    w.StepFrames(3);
    EXPECT_EQ(Scene(), 0);
    EXPECT_EQ(Flow().LevelNumber(), 1);
    EXPECT_EQ(game::Game::Instance().Data()->LevelIndex, 1);  // the win stays won
    EXPECT_TRUE(StartView().Waiting());
}

TEST_F(LevelProgression, ALossKeepsTheLevelAndSaysWhy) {
    Open();
    TapMiddle();
    RunToTheEnd();  // no steering: two wrong pieces, and far from god mode
    EXPECT_EQ(game::Game::Instance().Data()->LevelIndex, 0);
    game::UIEndScreen* end = game::GameUI::Instance().EndScreen();
    const Transform* reason = end->GetTransform().Find("Failed/Subtitle");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->Owner().ActiveInHierarchy());
    EXPECT_EQ(reason->Owner().GetComponent<Text>()->GetText(),
              game::UIEndScreen::FailureReason(*game::Game::Instance().Player()));
    EXPECT_FALSE(end->GetTransform().Find("Complete/Next Button")->Owner().ActiveInHierarchy());
    TapOn(end->GetTransform().Find("Restart Button"));
    w.StepFrames(3);
    EXPECT_EQ(Scene(), 0);
    EXPECT_EQ(Flow().LevelNumber(), 1);
}

// The app opens scene 0; the player goes on where the saved game is, and past the last level the
// levels come round again while the number keeps counting.
TEST_F(LevelProgression, TheFirstSceneOpensTheLevelTheSavedGameIsOn) {
    struct Case {
        int32_t saved;
        int32_t scene;
        int32_t number;
    };
    for (const Case c : {Case{0, 0, 1}, Case{3, 3, 4}, Case{5, 5, 6}, Case{6, 0, 7}, Case{13, 1, 14}}) {
        w.Restart();  // a new start of the app on the same phone
        Prefs::SetString(game::Game::GameDataKey, R"({"LevelIndex": )" + std::to_string(c.saved) + "}");
        w.ClearLogs();
        Open();
        w.StepFrames(2);
        EXPECT_EQ(Scene(), c.scene) << "saved " << c.saved;
        EXPECT_EQ(Flow().LevelNumber(), c.number) << "saved " << c.saved;
        EXPECT_EQ(StartView().GetTransform().Find("Panel/Card/Level")->Owner().GetComponent<Text>()->GetText(),
                  "LEVEL " + std::to_string(c.number));
        EXPECT_EQ(Errors(), 0u) << ::testing::PrintToString(w.Messages());
    }
}

TEST_F(LevelProgression, APhoneSavedBeforeLevelsExistedStartsOnTheFirstLevel) {
    Prefs::SetString(game::Game::GameDataKey, R"({"SaveDate": {"Ticks": 0}, "Version": "0.0.9", "PlayerInfo": {},)"
                                              R"( "AppRatingRequestIteration": 2, "AppRatingRequestTimeLeft": 99})");
    Open();
    EXPECT_EQ(Scene(), 0);
    EXPECT_EQ(Flow().LevelNumber(), 1);
    EXPECT_EQ(game::Game::Instance().Data()->AppRatingRequestIteration, 2);
}

TEST_F(LevelProgression, ThePauseButtonPausesAndThePauseViewResumesAndRestarts) {
    Open();
    TapMiddle();
    w.StepSeconds(1.0);
    game::GameUI& ui = game::GameUI::Instance();
    const Transform* paused = ui.GetTransform().Find("Paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_FALSE(paused->Owner().ActiveSelf());

    TapOn(ui.GetTransform().Find("HUD/Pause Button"));
    EXPECT_TRUE(ui.IsTimePaused());
    EXPECT_TRUE(paused->Owner().ActiveSelf());
    const Vector3 at = Runner().GetTransform().Position();
    w.StepSeconds(1.0);
    EXPECT_EQ(Runner().GetTransform().Position(), at);

    TapOn(paused->Find("Card/Resume Button"));
    EXPECT_FALSE(ui.IsTimePaused());
    EXPECT_FALSE(paused->Owner().ActiveSelf());
    w.StepSeconds(0.5);
    EXPECT_NE(Runner().GetTransform().Position(), at);

    TapOn(ui.GetTransform().Find("HUD/Pause Button"));
    ASSERT_TRUE(ui.IsTimePaused());
    TapOn(paused->Find("Card/Restart Button"));
    w.StepFrames(3);
    EXPECT_EQ(Scene(), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(StartView().Waiting());
    EXPECT_EQ(Errors(), 0u) << ::testing::PrintToString(w.Messages());
}

TEST_F(LevelProgression, TheBackKeyPausesARunningLevelAndResumesThePausedOne) {
    Open();
    game::GameUI& ui = game::GameUI::Instance();
    // On the start view there is nothing to pause.
    ui.Back();
    EXPECT_FALSE(ui.IsTimePaused());
    TapMiddle();
    ui.Back();
    EXPECT_TRUE(ui.IsTimePaused());
    EXPECT_TRUE(ui.GetTransform().Find("Paused")->Owner().ActiveSelf());
    ui.Back();
    EXPECT_FALSE(ui.IsTimePaused());
    EXPECT_FALSE(ui.GetTransform().Find("Paused")->Owner().ActiveSelf());
    // At the end of the level neither.
    RunToTheEnd();
    ui.Back();
    EXPECT_FALSE(ui.IsTimePaused());
}

// The run is felt through the haptics switch: bonuses and maluses, the pieces, walls and the fight.
TEST_F(LevelProgression, PickupsWallsAndTheWinPlayHapticPatternsThroughTheSwitch) {
    Haptics& haptics = Haptics::Of(w.GetWorld());
    auto count = [&](HapticType type) {
        int32_t n = 0;
        for (const HapticRequest& r : haptics.Requests()) n += r.type == type && r.played ? 1 : 0;
        return n;
    };
    // Without steering: the centre line's bonuses and maluses, two right pieces and two wrong
    // ones, the walls, and a lost fight.
    Open();
    TapMiddle();
    haptics.ClearRequests();
    RunToTheEnd();
    EXPECT_GT(count(HapticType::LightImpact), 0);
    EXPECT_GT(count(HapticType::Warning), 0);
    EXPECT_EQ(count(HapticType::MediumImpact), 2);
    EXPECT_EQ(count(HapticType::Failure), 2);
    EXPECT_GT(count(HapticType::HeavyImpact), 0);
    EXPECT_EQ(count(HapticType::Success), 0);

    Flow().RestartLevel();
    w.StepFrames(3);
    TapMiddle();
    haptics.ClearRequests();
    WinToTheEnd();
    EXPECT_EQ(count(HapticType::Success), 1);

    // Switched off, the same run asks and nothing plays.
    game::Game::Instance().Settings()->SetHaptic(false);
    Flow().RestartLevel();
    w.StepFrames(3);
    TapMiddle();
    haptics.ClearRequests();
    w.StepSeconds(3.0);
    ASSERT_FALSE(haptics.Requests().empty());
    for (const HapticRequest& r : haptics.Requests()) EXPECT_FALSE(r.played);
}

}  // namespace

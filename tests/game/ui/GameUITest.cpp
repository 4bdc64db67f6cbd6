/*
 * Checks the game UI as scene text builds it: the parts of its template, steering by touch, hiding
 * the HUD, pausing, fades and the camera of the canvas. GameUITest loads a small stage and feeds
 * touches to the input system, one per frame; the touch steering turns them into sideways
 * movement, which is read from the runner's transform. So the tests of the HUD, control and pause
 * switches compare real movement as well as the flags. Other tests make a bare GameUI, a lone
 * overlay or a level of their own. Time scale and fade tests depend on the exact length of their
 * steps.
 */
#include "game/ui/GameUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/widgets/Text.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/UIBonus.h"
#include "game/ui/UICanvasCameraSetup.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFPS.h"
#include "game/ui/UIFade.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIPlayerInput.h"
#include "game/ui/UISkin.h"
#include "game/ui/VersionInfos.h"
#include "library/camera/TargetCamera.h"
#include "library/effects/AudioSourcePlus.h"

using engine::testing::TestWorld;
using game::GameUI;
using game::UIFade;

namespace {

// The game UI part as a level places it, with touch steering wired to its steering area, the
// runner, the game that knows it, and the camera rig from its template. With the runner's track
// half-width of 2.5 on an 800-pixel screen, 96 pixels of drag move the runner one unit.
constexpr const char* Stage = R"({"version": 1, "objects": [
  {"id": "game", "name": "[GAME]", "components": [{"type": "Game", "fields": {"_player": "runner"}}]},
  {"template": "Templates/Runner", "id": "runner"},
  {"template": "Templates/GameUI", "id": "ui", "fields": {"GameUI": {"_playerInput": "steering"}}},
  {"id": "steering", "name": "Touch Steering",
   "components": [{"type": "UIPlayerInput", "fields": {"_moveJoystickTrigger": "ui/steeringTrigger"}}]}
]})";
// Drags are written as multiples of this, so a test can state the expected movement in units: 192
// pixels are 2 units. It holds only for the screen width of 800 that Build sets.
constexpr float PixelsPerUnit = 96.0f;

class GameUITest : public ::testing::Test {
protected:
    // The screen size is set before the stage is loaded, since the expected movement per pixel
    // depends on it. Tests that look at the very first frames cannot use Build, because it already
    // runs two.
    void Build() {
        w.SetScreen(800, 600);
        engine::SceneLoader::LoadText(Stage, "ui stage");
        ui = &GameUI::Instance();
        runner = &w.GetWorld().FindObject("Runner")->GetTransform();
        w.Step();
        w.Step();  // touch steering finds the player
    }

    // Each report gets a frame of its own, so the steering sees the phases one after the other.
    // Finger 0 and the height of 300 are fixed; only x matters to these tests.
    void Touch(engine::TouchPhase phase, float x) {
        engine::InputSystem::Of(w.GetWorld()).PushTouch(0, phase, x, 300);
        w.Step();
    }
    // A whole drag of one finger: press, claim, start, then `pixels` sideways, and release.
    // Returns how far the runner moved sideways.
    float Drag(float pixels) {
        const float before = runner->Position().x;
        Touch(engine::TouchPhase::Began, 300);
        Touch(engine::TouchPhase::Moved, 320);
        Touch(engine::TouchPhase::Moved, 340);
        // Steering is measured from 340, where the drag started: with 96 pixels the finger ends at
        // 436 and the runner should have moved 1 unit.
        Touch(engine::TouchPhase::Moved, 340 + pixels);
        // Measured before the release, so the result holds the movement of the drag alone.
        const float moved = runner->Position().x - before;
        Touch(engine::TouchPhase::Ended, 340 + pixels);
        return moved;
    }

    TestWorld w;
    GameUI* ui = nullptr;
    engine::Transform* runner = nullptr;
};

// The steering area has no drag slop: a finger's first report claims it and its second starts
// the drag (both the steering's own rules), and from the third on every pixel steers. With the
// event system's 10-pixel slop a slow finger lost its first 40 or so pixels.
TEST_F(GameUITest, ASlowDragSteersFromItsThirdReportWithNoSlop) {
    Build();
    const float before = runner->Position().x;
    Touch(engine::TouchPhase::Began, 300);
    // 303 claims the finger and 306 starts the drag, so only the way from 306 to 312 steers: 6 /
    // 96 = 0.0625 units.
    for (float x : {303.0f, 306.0f, 309.0f, 312.0f}) Touch(engine::TouchPhase::Moved, x);
    const float moved = runner->Position().x - before;
    Touch(engine::TouchPhase::Ended, 312);
    EXPECT_NEAR(moved, 6.0f / PixelsPerUnit, 1e-4f);
}

TEST_F(GameUITest, TheTemplateHoldsTheRootTheFadeTheHUDTheSteeringAreaAndTheEndScreens) {
    Build();
    engine::SceneObject& root = ui->Owner();
    EXPECT_EQ(root.Name(), "Game UI");
    ASSERT_NE(ui->Fade(), nullptr);
    EXPECT_EQ(ui->Fade()->Owner().Name(), "Fade");
    ASSERT_NE(ui->PlayerInput(), nullptr);
    EXPECT_FALSE(ui->IsHUDHidden());
    EXPECT_TRUE(ui->ControlEnabled());
    engine::Transform* area = root.GetTransform().Find("Steering Area");
    ASSERT_NE(area, nullptr);
    EXPECT_NE(area->Owner().GetComponent<engine::EventTrigger>(), nullptr);
    EXPECT_NE(root.GetTransform().Find("HUD/Bonus Meter/Fill"), nullptr);
    // The HUD's widgets, each with its component.
    const struct {
        // The path is looked up from the UI root. The check is a plain function pointer, which the
        // lambdas in the table convert to because they capture nothing.
        const char* path;
        bool (*has)(engine::SceneObject&);
    } widgets[] = {
        {"HUD/Bonus Meter", [](engine::SceneObject& o) { return o.GetComponent<game::UIBonus>() != nullptr; }},
        {"HUD/Gear Doll", [](engine::SceneObject& o) { return o.GetComponent<game::UISkin>() != nullptr; }},
        {"HUD/FPS/Text", [](engine::SceneObject& o) { return o.GetComponent<game::UIFPS>() != nullptr; }},
        {"HUD/Version", [](engine::SceneObject& o) { return o.GetComponent<game::VersionInfos>() != nullptr; }},
    };
    for (const auto& widget : widgets) {
        // Names the widget in any failure of this round, as the same checks run for each path.
        SCOPED_TRACE(widget.path);
        engine::Transform* t = root.GetTransform().Find(widget.path);
        // Has to stop the test on failure, since the next lines go through the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(widget.has(t->Owner()));
        EXPECT_TRUE(t->Owner().ActiveInHierarchy());
    }
    // A development build labels itself with the version.
    EXPECT_EQ(root.GetTransform().Find("HUD/Version")->Owner().GetComponent<engine::Text>()->GetText(), "v0.1.0");
    // The two screens of the level end wait hidden.
    ASSERT_NE(ui->FinisherTap(), nullptr);
    EXPECT_EQ(ui->FinisherTap()->Owner().Name(), "Finisher Tap");
    EXPECT_FALSE(ui->FinisherTap()->Owner().ActiveSelf());
    EXPECT_EQ(ui->FinisherTap()->Bonus(), 0.0f);
    ASSERT_NE(ui->EndScreen(), nullptr);
    EXPECT_EQ(ui->EndScreen()->Owner().Name(), "End Screen");
    EXPECT_FALSE(ui->EndScreen()->Owner().ActiveSelf());
    // Nothing is drawn over the fade, not even the end screen.
    EXPECT_EQ(root.GetTransform().GetChild(root.GetTransform().ChildCount() - 1).Owner().Name(), "Fade");

    // The root canvas draws through the rig's UI camera, at the rig's distance.
    const auto* canvas = root.GetComponent<engine::Canvas>();
    // The canvas and this call have to mean the same rig: its UI camera and its distance are
    // compared with what the canvas was given.
    library::TargetCamera& rig = library::TargetCamera::Instance();
    EXPECT_EQ(canvas->RenderMode(), engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->WorldCamera(), rig.UICamera());
    EXPECT_FLOAT_EQ(canvas->PlaneDistance(), rig.Distance());
    EXPECT_EQ(w.CountLogs(engine::LogType::Error) + w.CountLogs(engine::LogType::Exception), 0u);
}

TEST_F(GameUITest, HidingTheHUDTakesSteeringAwayAndShowingItGivesItBack) {
    Build();
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 1.0f);

    engine::SceneObject& hud = ui->Owner().GetTransform().Find("HUD")->Owner();
    ui->SetIsHUDHidden(true);
    // Hiding switches the HUD object off, and control goes with it without a call of its own.
    EXPECT_FALSE(hud.ActiveSelf());
    EXPECT_TRUE(ui->IsHUDHidden());
    EXPECT_FALSE(ui->ControlEnabled());
    // The whole drag is still sent, so a result of 0 shows that the steering ignores it and not
    // that input is missing.
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 0.0f);
    // Steering cannot come back while the HUD is hidden.
    ui->SetControlEnabled(true);
    // The request is refused, and the flag tells callers so.
    EXPECT_FALSE(ui->ControlEnabled());
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 0.0f);

    ui->SetIsHUDHidden(false);
    EXPECT_TRUE(hud.ActiveSelf());
    EXPECT_FALSE(ui->IsHUDHidden());
    EXPECT_TRUE(ui->ControlEnabled());
    // The runner stood 1 unit to the right after the first drag, so this brings it back to the
    // middle, well inside the track's half-width of 2.5.
    EXPECT_FLOAT_EQ(Drag(-PixelsPerUnit), -1.0f);

    // A HUD faded out to nothing counts as hidden too.
    hud.GetComponent<engine::CanvasGroup>()->SetAlpha(0);
    EXPECT_TRUE(ui->IsHUDHidden());
    // Control goes off first, so the next call is a real request to switch it on; it has to be
    // refused while the HUD's alpha is 0.
    ui->SetControlEnabled(false);
    ui->SetControlEnabled(true);
    EXPECT_FALSE(ui->ControlEnabled());
}

TEST_F(GameUITest, ControlOffStopsSteeringAndLeavesTheHUD) {
    Build();
    ui->SetControlEnabled(false);
    EXPECT_FALSE(ui->ControlEnabled());
    EXPECT_FALSE(ui->IsHUDHidden());
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 0.0f);
    ui->SetControlEnabled(false);  // off is off, however often
    EXPECT_FALSE(ui->ControlEnabled());
    ui->SetControlEnabled(true);
    EXPECT_TRUE(ui->ControlEnabled());
    // 192 pixels for 2 units, which stays below the half-width of 2.5, so the edge of the track
    // does not cut the movement short.
    EXPECT_FLOAT_EQ(Drag(2 * PixelsPerUnit), 2.0f);
}

TEST_F(GameUITest, PausingStopsTheClockAndTheSteering) {
    Build();
    ui->SetIsTimePaused(true);
    EXPECT_TRUE(ui->IsTimePaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    // Pausing switches off the object of the steering, so a finger cannot move the runner while
    // the clock stands.
    EXPECT_FALSE(ui->PlayerInput()->Owner().ActiveSelf());
    const float z = runner->Position().z;
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 0.0f);
    // The drag took five frames. Exact equality is right here: with a time scale of 0 the runner
    // must not advance at all.
    EXPECT_EQ(runner->Position().z, z);

    ui->SetIsTimePaused(false);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(ui->PlayerInput()->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(Drag(PixelsPerUnit), 1.0f);
    // The frames of the second drag also move the runner forward again, so the resumed clock
    // reaches the game.
    EXPECT_GT(runner->Position().z, z);
}

TEST_F(GameUITest, ThePauseKeyShowsThePausedPanelWhilePaused) {
    Build();
    engine::Transform* panel = ui->GetTransform().Find("Paused");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    ui->TogglePause();
    EXPECT_TRUE(ui->IsTimePaused());
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    // The same call has to undo the first, with the panel following the paused state both ways.
    ui->TogglePause();
    EXPECT_FALSE(ui->IsTimePaused());
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST(GameUIPauseTest, PauseKeepsTheFirstStoredScaleAndResumesOnlyWhatItPaused) {
    struct Case {
        const char* name;
        float before;     // the time scale when the steps start
        bool pauseFirst;  // an earlier pause and resume at 0.5 stored a scale
        bool steps[3];    // values given to IsTimePaused in turn
        float after;      // the time scale at the end
    };
    // In the first case the second pause must not store the 0 set by the first, or resuming would
    // leave the clock standing; so it ends at 0.5. In the fourth, the earlier pause stored 0.5,
    // and resuming from 0.0005 goes back to it. With nothing stored, the resume goes to 1. The
    // last case shows that a pause at 0.0005 stores nothing, as that already reads as paused.
    const Case cases[] = {
        {"paused twice, resumed once", 0.5f, false, {true, true, false}, 0.5f},
        {"resumed while running", 0.7f, false, {false, false, false}, 0.7f},
        {"a near-zero scale reads as paused and resumes to 1", 0.0005f, false, {false, false, false}, 1.0f},
        {"a near-zero scale resumes to the scale an earlier pause stored", 0.0005f, true, {false, false, false}, 0.5f},
        {"paused at a near-zero scale", 0.0005f, false, {true, false, false}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case: a scale stored by one GameUI must not reach the next. The
        // last case expects 1 although the one before it stored 0.5.
        TestWorld w;
        GameUI& ui = GameUI::Instance();  // made bare: no steering, no HUD
        if (c.pauseFirst) {
            engine::Time::SetTimeScale(0.5f);
            ui.SetIsTimePaused(true);
            ui.SetIsTimePaused(false);
        }
        engine::Time::SetTimeScale(c.before);
        // Paused is read from the time scale itself, with everything below 0.001 counting, and not
        // from a flag that SetIsTimePaused leaves.
        EXPECT_EQ(ui.IsTimePaused(), c.before < 0.001f);
        for (bool step : c.steps) ui.SetIsTimePaused(step);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), c.after);
    }
}

TEST_F(GameUITest, TheUISoundsPlayOnTheUIGroup) {
    Build();
    library::AudioSourcePlus* sounds = ui->AudioSourcePlus();
    ASSERT_NE(sounds, nullptr);
    // The sounds sit on the same object as the UI.
    EXPECT_EQ(&sounds->Owner(), &ui->Owner());
    EXPECT_FALSE(sounds->AudioClips.empty());
    ASSERT_NE(sounds->Source.Get(), nullptr);
    ASSERT_NE(sounds->Source.Get()->OutputGroup(), nullptr);
    EXPECT_EQ(sounds->Source.Get()->OutputGroup()->Name(), "UI");
}

TEST(GameUIBareTest, WithoutItsScreensTheSwitchesDoNothingHarmful) {
    TestWorld w;
    // No scene is loaded, so asking for the instance makes a GameUI with no canvas, HUD, fade or
    // steering.
    GameUI& ui = GameUI::Instance();
    EXPECT_TRUE(w.HasLogContaining("no screen-space canvas"));
    ui.SetIsHUDHidden(true);
    ui.SetControlEnabled(true);
    ui.SetIsTimePaused(true);
    ui.SetIsTimePaused(false);
    w.StepSeconds(1);
    // Without steering, control reads as off even after being switched on; without a HUD, nothing
    // reads as hidden even after being hidden.
    EXPECT_FALSE(ui.ControlEnabled());
    EXPECT_FALSE(ui.IsHUDHidden());
    EXPECT_EQ(ui.Fade(), nullptr);
    EXPECT_EQ(ui.AudioSourcePlus(), nullptr) << "no sounds beside it: none";
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

TEST_F(GameUITest, TheSceneFadesInOverHalfASecondAfterOneCoveredFrame) {
    // The stage is loaded here by hand: the two frames Build runs would use up the covered frame
    // this test looks at.
    w.SetScreen(800, 600);
    engine::SceneLoader::LoadText(Stage, "ui stage");
    UIFade& fade = *GameUI::Instance().Fade();
    EXPECT_EQ(fade.Alpha(), 1.0f);
    w.Step(0.1);
    EXPECT_EQ(fade.Alpha(), 1.0f) << "the first frame stays covered";
    w.Step(0.25);  // 0.25 s into the fade, easing in: still mostly covered
    // Half of the 0.5 s has passed. The easing is a fourth power, so the alpha has lost 0.5^4 =
    // 0.0625 and stands at 0.9375.
    EXPECT_NEAR(fade.Alpha(), 1.0f - std::pow(0.5f, 4.0f), 1e-3f);
    // 0.25 + 0.3 = 0.55 s, just past the end of the fade.
    w.StepSeconds(0.3);
    EXPECT_EQ(fade.Alpha(), 0.0f);
}

TEST(UIFadeTest, FadesEaseOutInAndInOutAndEndExactly) {
    struct Case {
        bool isIn;
        float from;
        float half;  // at half the duration
        float to;
    };
    // In means that the overlay comes in and covers the picture, alpha 0 to 1; out uncovers it. At
    // half time, in follows a sine that starts fast, sin(45 degrees) or about 0.707, while out
    // follows a fourth power that starts slowly, 1 - 0.5^4 = 0.9375.
    const Case cases[] = {{true, 0.0f, std::sin(3.14159265f / 4.0f), 1.0f}, {false, 1.0f, 1.0f - 0.0625f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isIn ? "in" : "out");
        TestWorld w;
        engine::SceneObject& overlay = w.Create("Overlay");
        UIFade& fade = overlay.AddComponent<UIFade>();
        ASSERT_NE(overlay.GetComponent<engine::CanvasGroup>(), nullptr) << "the overlay's group is made when missing";
        // Puts the overlay at the opposite end at once, so each fade has its full way to go.
        fade.ToInstant(!c.isIn);
        EXPECT_EQ(fade.Alpha(), c.from);
        w.Step();
        bool completed = false;
        fade.To(c.isIn, 0.8f).OnComplete([&completed] { completed = true; });
        // A frame of no length adds nothing to the fade's time, so the 0.4 s that follow are
        // exactly half of 0.8.
        w.Step(0.0);
        w.StepSeconds(0.4, 0.1);
        EXPECT_NEAR(fade.Alpha(), c.half, 1e-3f);
        // Together 0.81 s, just over the duration: the completion has been called and the alpha is
        // exactly at its end value, not near it.
        w.StepSeconds(0.41, 0.1);
        EXPECT_TRUE(completed);
        EXPECT_EQ(fade.Alpha(), c.to);
        // Setting the state the fade has already reached must leave the alpha where it is.
        fade.ToInstant(c.isIn);
        EXPECT_EQ(fade.Alpha(), c.isIn ? 1.0f : 0.0f);
    }
}

TEST(UICanvasCameraSetupTest, TheRigPlacedLaterInTheSameLevelIsTheOneTheCanvasUses) {
    TestWorld w;
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"template": "Templates/GameUI", "id": "ui"},
        {"template": "Templates/[TARGET-CAMERA]", "id": "rig", "transform": {"position": [0, 2, 0]}}]})",
                                  "level.json");
    // Collects the active rigs of the whole world. The UI comes first in the text, so a canvas
    // that looked for its camera too early could have made a rig of its own; exactly one may
    // exist.
    std::vector<library::TargetCamera*> rigs;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i)
        if (auto* rig = w.GetWorld().ObjectAt(i).GetComponent<library::TargetCamera>();
            rig != nullptr && rig->Owner().ActiveInHierarchy())
            rigs.push_back(rig);
    // Stops the test before rigs[0] is read from an empty list.
    ASSERT_EQ(rigs.size(), 1u);
    const auto* canvas = GameUI::Instance().Owner().GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->WorldCamera(), rigs[0]->UICamera());
}

TEST(UICanvasCameraSetupTest, WithoutACanvasItSaysSoAndMakesNoRig) {
    TestWorld w;
    w.Create("Not a canvas").AddComponent<game::UICanvasCameraSetup>();
    EXPECT_TRUE(w.HasLogContaining("needs a canvas"));
    // With no canvas to give a camera to, the setup has to end before it asks for a rig.
    EXPECT_FALSE(library::TargetCamera::HasInstance());
}

}  // namespace

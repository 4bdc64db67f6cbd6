/*
 * Sends touches and mouse presses to the finisher tap panel and checks its meter, its fill image
 * and its tap hint. A tap adds 0.8 up to a maximum of 2, the meter drains in real time while the
 * panel is shown, and the image shows it as a share of the maximum. The fixture loads the panel
 * hidden, so a test has to show it before taps count. Winning fills the meter and closes the
 * panel, which also ends the drain.
 */
#include "game/ui/UIFinisherTap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/UIImage.h"

using engine::TouchPhase;
using engine::Vector3;
using engine::testing::TestWorld;
using game::UIFinisherTap;

namespace {

// The tap panel on an overlay canvas, hidden as the game UI keeps it: a meter of maximum 2 that
// gains 0.8 per tap, and a tap hint placed off the panel's centre.
constexpr const char* Panel = R"({"version": 1, "objects": [
  {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"id": "panel", "name": "Finisher Tap", "active": false, "transform": {"type": "RectTransform"},
      "components": [{"type": "UIFinisherTap",
                      "fields": {"_clickMeter": "fill", "_maxMeter": 2, "_incrementalMeter": 0.8, "_tapImage": "hint"}}],
      "children": [
        {"id": "fill", "name": "Fill", "transform": {"type": "RectTransform"},
         "components": [{"type": "UIImage", "fields": {"_type": "Filled", "_fillMethod": "Horizontal"}}]},
        {"id": "hint", "name": "Hint", "transform": {"type": "RectTransform", "fields": {"anchoredPosition": [10, 20]}}}
      ]}
   ]}
]})";

constexpr float Frame = 1.0f / 60.0f;
// What the meter loses in one step, used to work out exact values after a known number of frames.
constexpr float DrainPerFrame = UIFinisherTap::DrainPerSecond * Frame;

class UIFinisherTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.SetScreen(800, 600);
        engine::SceneLoader::LoadText(Panel, "finisher panel");
        // The panel is inactive at this point, so the lookup has to find hidden objects too. No
        // test reloads the scene, so the pointers kept here stay valid.
        panel = w.GetWorld().FindObject("Finisher Tap");
        tap = panel->GetComponent<UIFinisherTap>();
        fill = panel->GetTransform().Find("Fill")->Owner().GetComponent<engine::UIImage>();
        hint = panel->GetTransform().Find("Hint");
        w.Step();
    }
    void Show() {
        panel->SetActive(true);
        w.Step();
    }
    engine::InputSystem& Input() { return engine::InputSystem::Of(w.GetWorld()); }
    // All fingers touch the same point, the middle of the 800 by 600 screen, so position cannot be
    // what tells a counted tap from an ignored one.
    void Touch(int finger, TouchPhase phase) { Input().PushTouch(finger, phase, 400, 300); }
    // One finger down and up again, a frame each.
    void TapOnce(int finger = 0) {
        Touch(finger, TouchPhase::Began);
        w.Step();
        Touch(finger, TouchPhase::Ended);
        w.Step();
    }
    // Steps one frame and tells whether the meter rose in it (a tap counted).
    bool StepCounted() {
        const float before = tap->Bonus();
        w.Step();
        // A tap on a meter that is already full would not show as a rise, so callers must leave
        // room below the maximum.
        return tap->Bonus() > before;
    }

    TestWorld w;
    engine::SceneObject* panel = nullptr;
    UIFinisherTap* tap = nullptr;
    engine::UIImage* fill = nullptr;
    engine::Transform* hint = nullptr;
};

TEST(UIFinisherTapMeterTest, TheMeterStopsAtItsMaximumAndDrainsInRealTimeWhateverTheTimeScale) {
    for (const float scale : {1.0f, 0.056140352f, 0.0f}) {
        SCOPED_TRACE(scale);
        // A world of its own for each scale, so the meter starts empty and the four taps run
        // before the scale is changed.
        TestWorld fresh;
        fresh.SetScreen(800, 600);
        engine::SceneLoader::LoadText(Panel, "finisher panel");
        engine::SceneObject& p = *fresh.GetWorld().FindObject("Finisher Tap");
        auto& meter = *p.GetComponent<UIFinisherTap>();
        auto& image = *p.GetTransform().Find("Fill")->Owner().GetComponent<engine::UIImage>();
        p.SetActive(true);
        fresh.Step();
        // The meter climbs to 0.8 and 1.6, less the drain, and the third tap would pass 2 and is
        // cut there. The last press fills it again before that frame's drain, which leaves 2 minus
        // two frames of drain after the release.
        for (int i = 0; i < 4; ++i) {
            engine::InputSystem::Of(fresh.GetWorld()).PushTouch(0, TouchPhase::Began, 400, 300);
            fresh.Step();
            engine::InputSystem::Of(fresh.GetWorld()).PushTouch(0, TouchPhase::Ended, 400, 300);
            fresh.Step();
        }
        // Four taps of 0.8 would make 3.2: the meter stops at 2, and drains in the frames of the
        // last tap's press and release.
        EXPECT_NEAR(meter.Bonus(), 2.0f - 2 * DrainPerFrame, 1e-5f);
        EXPECT_FLOAT_EQ(image.FillAmount(), meter.Bonus() / 2.0f);

        engine::Time::SetTimeScale(scale);
        const float before = meter.Bonus();
        fresh.StepSeconds(1.0);
        // The same loss is expected at normal speed, in slow motion and at a full stop, because
        // the drain ignores the time scale.
        EXPECT_NEAR(meter.Bonus(), before - UIFinisherTap::DrainPerSecond, 1e-4f);
        fresh.StepSeconds(10.0);
        // Compared exactly: the drain has to stop at zero and not carry the meter below it.
        EXPECT_EQ(meter.Bonus(), 0.0f);
        EXPECT_EQ(image.FillAmount(), 0.0f);
    }
}

TEST_F(UIFinisherTapTest, OnlyTheFirstFingerTapsAndOnlyAsItTouchesDown) {
    Show();
    struct Step {
        const char* what;
        int finger;  // -1: no event
        TouchPhase phase;
        bool counts;
    };
    // Finger 1 comes down while finger 0 is held and is ignored; holding, moving and lifting do
    // not count either. Two touches and the later mouse press make three counted taps, few enough
    // for the last one still to raise the meter.
    const Step steps[] = {
        {"finger 0 down", 0, TouchPhase::Began, true},
        {"finger 0 held", -1, TouchPhase::Stationary, false},
        {"finger 1 down beside it", 1, TouchPhase::Began, false},
        {"finger 0 lifted", 0, TouchPhase::Ended, false},
        {"finger 1 lifted", 1, TouchPhase::Ended, false},
        {"finger 0 down again", 0, TouchPhase::Began, true},
        {"finger 0 moves", 0, TouchPhase::Moved, false},
        {"finger 0 lifted again", 0, TouchPhase::Ended, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A finger held still sends no event, but the frame is stepped all the same to show that
        // holding adds nothing.
        if (s.finger >= 0) Touch(s.finger, s.phase);
        EXPECT_EQ(StepCounted(), s.counts);
    }
    // The mouse plays as the first finger.
    Input().PushMouseButton(0, true, 400, 300);
    EXPECT_TRUE(StepCounted());
    Input().PushMouseButton(0, false, 400, 300);
    EXPECT_FALSE(StepCounted());
}

TEST_F(UIFinisherTapTest, TheTapHintShakesOnEveryTapAndComesBackToItsPlace) {
    Show();
    // Taken before the first tap, while the hint is at rest; afterwards a shake may have displaced
    // it.
    const Vector3 home = hint->LocalPosition();
    bool moved = false;
    for (int i = 0; i < 6; ++i) {  // each tap lands while the last shake is still going
        TapOnce();
        // The offset at the end of a single tap may happen to be small, so one clear displacement
        // in six taps is enough.
        moved = moved || (hint->LocalPosition() - home).Magnitude() > 1.0f;
    }
    EXPECT_TRUE(moved);
    // Shakes run in real time: the slowed fight does not hold them up.
    engine::Time::SetTimeScale(0.05f);
    // At this scale game time would cover only a twentieth of the shake, so the hint can be home
    // again only if the shake runs in real time.
    w.StepSeconds(UIFinisherTap::ShakeDuration + 0.05);
    // An exact match, so overlapping shakes must return to the original place and not to wherever
    // an interrupted one had left the hint.
    EXPECT_EQ(hint->LocalPosition(), home);
}

TEST_F(UIFinisherTapTest, WinFillsTheMeterAndClosesThePanelOnlyWhileItIsShown) {
    // The panel has not been shown yet, so Win must leave both the meter and the panel alone.
    tap->Win();
    EXPECT_EQ(tap->Bonus(), 0.0f);
    EXPECT_FALSE(panel->ActiveSelf());

    Show();
    TapOnce();
    tap->Win();
    // Exactly 2 from about 0.8: Win sets the maximum instead of adding a tap, and no frame has
    // passed that could drain it.
    EXPECT_EQ(tap->Bonus(), 2.0f);
    EXPECT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_FALSE(panel->ActiveSelf());
    w.StepSeconds(1.0);
    EXPECT_EQ(tap->Bonus(), 2.0f) << "a closed panel keeps its value";
}

}  // namespace

/*
 * Checks an on-screen joystick whose zone and knob move by having their anchors rewritten, so most
 * expectations are fractions of the parent's size rather than pixels. Build loads the scene from
 * JSON and sets the fixture's pointers into it, so each test calls it first. Three tests call the
 * joystick directly; the last goes the whole way from a touch, through the area's event trigger
 * and the feeder, to the zone, the knob and the reported direction.
 */
#include "game/ui/UIMoveCursor.h"

#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/layout/RectTransform.h"
#include "game/ui/UIMoveCursorInput.h"

namespace game {
namespace {

using engine::RectTransform;
using engine::Vector2;

// An 800 x 600 joystick area with a 200 x 200 zone anchored at (0.2, 0.3) and, filling the zone,
// the 200 x 200 area the cursor knob moves in.
class UIMoveCursorTest : public ::testing::Test {
protected:
    // The flag is spliced into the JSON, so an inactive zone is inactive from loading on rather
    // than switched off afterwards.
    void Build(bool zoneActive) {
        tw.SetScreen(800, 600);
        const std::string text = std::string(R"({"version": 1, "objects": [
            {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
             "children": [
               {"id": "area", "name": "Joystick Area",
                "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                "components": [{"type": "UIImage", "fields": {"_color": [1, 1, 1, 0]}}, {"type": "EventTrigger", "id": "trigger"},
                               {"type": "UIMoveCursorInput", "fields": {"_eventTrigger": "trigger", "_moveCursor": "zone"}}],
                "children": [
                  {"id": "zone", "name": "Zone", "active": )") +
                                 (zoneActive ? "true" : "false") + R"(,
                   "transform": {"type": "RectTransform",
                                 "fields": {"anchorMin": [0.2, 0.3], "anchorMax": [0.2, 0.3], "sizeDelta": [200, 200]}},
                   "components": [{"type": "UIMoveCursor", "fields": {"_joystickCursor": "cursor"}}],
                   "children": [
                     {"id": "cursorArea", "name": "Cursor Area",
                      "transform": {"type": "RectTransform",
                                    "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                      "children": [{"id": "cursor", "name": "Cursor",
                                    "transform": {"type": "RectTransform", "fields": {"sizeDelta": [60, 60]}}}]}]}]}]}]})";
        const auto roots = engine::SceneLoader::LoadText(text, "joystick scene");
        engine::Transform& root = roots.at(0)->GetTransform();
        zone = RectTransform::Of(*root.Find("Joystick Area/Zone"));
        cursor = RectTransform::Of(*root.Find("Joystick Area/Zone/Cursor Area/Cursor"));
        joystick = zone->Owner().GetComponent<UIMoveCursor>();
        feeder = root.Find("Joystick Area")->Owner().GetComponent<UIMoveCursorInput>();
        tw.Step();
    }
    // Sends one phase of finger 0 at a screen pixel and runs a frame, so the effects can be
    // checked as soon as this returns.
    void Touch(engine::TouchPhase phase, float x, float y) {
        engine::InputSystem::Of(tw.GetWorld()).PushTouch(0, phase, x, y);
        tw.Step();
    }

    engine::testing::TestWorld tw;
    RectTransform* zone = nullptr;
    RectTransform* cursor = nullptr;
    UIMoveCursor* joystick = nullptr;
    UIMoveCursorInput* feeder = nullptr;
};

// SetDirection takes a point in pixels from the area's centre. Divided by the area's 200 pixels it
// becomes an offset from the middle anchor 0.5, cut to a length of 0.25, and the returned
// direction is that offset over 0.25. For (25, 0): 25 / 200 = 0.125, so the anchor is 0.625 and
// the direction 0.125 / 0.25 = 0.5.
TEST_F(UIMoveCursorTest, TheCursorStaysWithinAQuarterOfItsAreaAndTheDirectionWithinOne) {
    Build(true);
    struct Case {
        Vector2 point;
        Vector2 anchor;
        Vector2 direction;
    };
    // The diagonal row shows that the cut is by length, not per axis: (-60, 80) gives (-0.3, 0.4),
    // which is 0.5 long, so it is halved to (-0.15, 0.2) and the anchor is (0.35, 0.7).
    const Case cases[] = {
        {{100, 0}, {0.75f, 0.5f}, {1, 0}},          // the area's right edge: clamped from (1, 0)
        {{25, 0}, {0.625f, 0.5f}, {0.5f, 0}},       // inside: as far as the finger
        {{0, -300}, {0.5f, 0.25f}, {0, -1}},        // far below
        {{-60, 80}, {0.35f, 0.7f}, {-0.6f, 0.8f}},  // clamped keeping its direction
        {{0, 0}, {0.5f, 0.5f}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 d = joystick->SetDirection(c.point);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(d.y, c.direction.y, 1e-5f);
        // Both anchors have to agree, or the knob would stretch with its area instead of keeping
        // its 60 x 60 size.
        EXPECT_EQ(cursor->AnchorMin(), c.anchor);
        EXPECT_EQ(cursor->AnchorMax(), c.anchor);
    }
}

TEST_F(UIMoveCursorTest, TheZoneStaysInsideItsParent) {
    Build(true);
    // Positions are pixels from the parent's centre: (-200 + 400) / 800 = 0.25 and (150 + 300) /
    // 600 = 0.75. Each axis is clamped to 0..1 on its own, which puts the next point in the bottom
    // right corner.
    joystick->SetPosition({-200, 150});
    EXPECT_EQ(zone->AnchorMin(), Vector2(0.25f, 0.75f));
    joystick->SetPosition({1000, -1000});
    EXPECT_EQ(zone->AnchorMin(), Vector2(1, 0));
    EXPECT_EQ(zone->AnchorMax(), Vector2(1, 0));
    joystick->Release();
    EXPECT_EQ(zone->AnchorMin(), Vector2(0.2f, 0.3f));
    EXPECT_EQ(cursor->AnchorMax(), Vector2(0.5f, 0.5f));
}

TEST_F(UIMoveCursorTest, HiddenWinsOverDisabledInTheAlpha) {
    Build(true);
    const engine::CanvasGroup* group = zone->Owner().GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);  // it brings its own
    struct Case {
        int32_t hidden, disabled;
        float alpha;
    };
    // Counts above 1 act like 1, as the rows with 2 and 3 show, and hidden is decided first: (1,
    // 1) gives 0 rather than 0.5.
    for (const Case c : {Case{1, 1, 0}, Case{0, 1, 0.5f}, Case{0, 0, 1}, Case{2, 0, 0}, Case{0, 3, 0.5f}}) {
        joystick->SetIsHidden(c.hidden);
        joystick->SetIsDisabled(c.disabled);
        EXPECT_FLOAT_EQ(group->Alpha(), c.alpha) << c.hidden << "," << c.disabled;
    }
}

TEST_F(UIMoveCursorTest, APressSpawnsTheJoystickUnderTheFingerAndItsDragsMoveTheCursor) {
    Build(false);  // hidden until a finger lands
    // The zone is centred on the finger: 200 / 800 and 150 / 600 are both 0.25. The knob therefore
    // starts in the middle, with no offset.
    Touch(engine::TouchPhase::Began, 200, 150);
    EXPECT_TRUE(zone->Owner().ActiveSelf());
    EXPECT_EQ(zone->AnchorMin(), Vector2(0.25f, 0.25f));
    EXPECT_EQ(cursor->AnchorMin(), Vector2(0.5f, 0.5f));

    Touch(engine::TouchPhase::Moved, 230, 150);  // 30 of the 100 to the area's edge
    EXPECT_NEAR(feeder->Direction().x, 0.6f, 1e-4f);
    EXPECT_NEAR(cursor->AnchorMin().x, 0.65f, 1e-4f);
    Touch(engine::TouchPhase::Moved, 200, 400);  // far above: clamped straight up
    EXPECT_NEAR(feeder->Direction().y, 1.0f, 1e-4f);
    EXPECT_NEAR(feeder->Direction().x, 0.0f, 1e-4f);

    // The zone started inactive and was moved by the press, yet the authored anchor comes back, so
    // it has to be captured before the first move.
    Touch(engine::TouchPhase::Ended, 200, 400);
    EXPECT_EQ(feeder->Direction(), Vector2::Zero());
    EXPECT_EQ(zone->AnchorMin(), Vector2(0.2f, 0.3f));
    EXPECT_EQ(cursor->AnchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(tw.CountLogs(engine::LogType::Error), 0u);
}

}  // namespace
}  // namespace game

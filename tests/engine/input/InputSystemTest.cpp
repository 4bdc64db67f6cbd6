/*
 * Pins how queued touch, mouse and key-button events turn into per-frame input state. Each test
 * pushes events, calls Step to let one frame take them in, then reads the result through the
 * static Input calls or the InputSystem itself. The central rule is that a press and its release
 * are never shown in the same frame: the release waits for the next one, so code that polls once a
 * frame sees both. Mouse and first finger also stand in for each other, and several tests check
 * that this neither doubles nor loses anything.
 */
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/input/Input.h"
#include "engine/testing/TestWorld.h"

namespace engine {
namespace {

// Gives each test a fresh world, so no finger or button held by one test reaches the next. The
// member order matters: input is initialised from tw and must be declared after it.
class InputSystemTest : public ::testing::Test {
protected:
    testing::TestWorld tw;
    InputSystem& input = InputSystem::Of(tw.GetWorld());

    // Looks a touch up by finger id, not by its index in the list. A missing finger records a
    // failure and yields a default touch, so the caller's checks go on without reading through a
    // null pointer. ASSERT_NE is no option here, since it needs a function that returns void.
    const Touch& Finger(int32_t id) {
        const Touch* t = input.FindTouch(id);
        EXPECT_NE(t, nullptr) << "finger " << id << " missing";
        // Static, because the function returns a reference and a local object would be gone by
        // then.
        static Touch none;
        return t != nullptr ? *t : none;
    }
};

TEST_F(InputSystemTest, TouchGoesThroughItsPhasesOneFrameAtATime) {
    input.PushTouch(0, TouchPhase::Began, 100, 200);
    tw.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));

    tw.Step();  // nothing happened: the finger rests
    EXPECT_EQ(Finger(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Finger(0).deltaPosition, Vector2::Zero());

    input.PushTouch(0, TouchPhase::Moved, 110, 190);
    input.PushTouch(0, TouchPhase::Moved, 130, 180);
    // Two moves end up as one Moved touch with the last position. Its delta is taken from the
    // previous frame's (100, 200): 130 - 100 = 30 and 180 - 200 = -20.
    tw.Step();
    EXPECT_EQ(Finger(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Finger(0).position, Vector2(130, 180));
    EXPECT_EQ(Finger(0).deltaPosition, Vector2(30, -20));  // both moves of the frame add up
    EXPECT_EQ(Finger(0).startPosition, Vector2(100, 200));

    input.PushTouch(0, TouchPhase::Ended, 131, 180);
    tw.Step();
    EXPECT_EQ(Finger(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::TouchCount(), 1);  // ended touches are still seen in the frame they end

    // The touch leaves the list one frame after it ended, without any further event.
    tw.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputSystemTest, TapWithinOneFrameIsSeenAsPressThenRelease) {
    input.PushTouch(0, TouchPhase::Began, 10, 10);
    input.PushTouch(0, TouchPhase::Moved, 12, 10);
    input.PushTouch(0, TouchPhase::Ended, 12, 11);
    input.PushTouch(1, TouchPhase::Began, 50, 50);  // another finger is not held back
    tw.Step();
    // The move is folded into the press, so the finger is seen as Began but already at (12, 10).
    // Only the release waits for the next step.
    EXPECT_EQ(Finger(0).phase, TouchPhase::Began);
    EXPECT_EQ(Finger(0).position, Vector2(12, 10));
    EXPECT_EQ(Finger(1).phase, TouchPhase::Began);

    input.PushTouch(1, TouchPhase::Moved, 60, 50);
    tw.Step();
    EXPECT_EQ(Finger(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Finger(0).position, Vector2(12, 11));
    EXPECT_EQ(Finger(1).phase, TouchPhase::Moved);

    // Two taps of the same finger inside one frame: each gets its own press frame.
    input.PushTouch(2, TouchPhase::Began, 1, 1);
    input.PushTouch(2, TouchPhase::Ended, 1, 1);
    input.PushTouch(2, TouchPhase::Began, 5, 5);
    input.PushTouch(2, TouchPhase::Ended, 5, 5);
    // Four events of one finger need four frames. The fifth step finds no touch, adds nothing to
    // the list, and so shows that nothing is left over.
    std::vector<TouchPhase> seen;
    for (int i = 0; i < 5; ++i) {
        tw.Step();
        const Touch* t = input.FindTouch(2);
        if (t != nullptr) seen.push_back(t->phase);
    }
    EXPECT_EQ(seen,
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended}));
}

// Only Began creates a touch. A move or release without one is dropped, which leaves index 0 out
// of range for GetTouch.
TEST_F(InputSystemTest, EventsForUnknownFingersAreIgnored) {
    input.PushTouch(3, TouchPhase::Moved, 1, 1);
    input.PushTouch(4, TouchPhase::Ended, 1, 1);
    tw.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), ArgumentOutOfRangeError);
}

TEST_F(InputSystemTest, LeftMouseButtonPlaysFingerZero) {
    // A move with no button held starts no touch, so the finger begins where the button went down,
    // at (20, 30), and not at (5, 5).
    input.PushMouseMove(5, 5);
    input.PushMouseButton(0, true, 20, 30);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Finger(0).phase, TouchPhase::Began);
    EXPECT_EQ(Finger(0).position, Vector2(20, 30));

    // The held button makes this mouse move a finger move as well, with a delta of 40 - 20 = 20 in
    // x.
    input.PushMouseMove(40, 30);
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Finger(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Finger(0).deltaPosition, Vector2(20, 0));

    input.PushMouseButton(0, false, 40, 30);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Finger(0).phase, TouchPhase::Ended);

    // Moving without the button is only a mouse move; the right button is only a button.
    input.PushMouseMove(70, 70);
    input.PushMouseButton(1, true, 70, 70);
    tw.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::MousePosition(), Vector2(70, 70));

    input.SetMouseAsTouch(false);
    input.PushMouseButton(0, true, 1, 1);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

// The same holding back as for a tap, seen from both sides: the button's release and the finger's
// end wait together for the second step.
TEST_F(InputSystemTest, MouseClickWithinOneFrameIsSeenAsDownThenUp) {
    input.PushMouseButton(0, true, 1, 1);
    input.PushMouseButton(0, false, 1, 1);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Finger(0).phase, TouchPhase::Began);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Finger(0).phase, TouchPhase::Ended);
    tw.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputSystemTest, FirstFingerAlsoDrivesTheMouseButton) {
    input.PushTouch(0, TouchPhase::Began, 10, 20);
    input.PushTouch(1, TouchPhase::Began, 90, 90);  // only finger 0 plays the mouse
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(10, 20));
    // Two fingers and not three: the mouse button played by finger 0 does not come back as another
    // touch.
    EXPECT_EQ(Input::TouchCount(), 2);

    input.PushTouch(0, TouchPhase::Moved, 15, 25);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(15, 25));

    input.PushTouch(0, TouchPhase::Ended, 15, 25);
    tw.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 2);  // finger 0 ended this frame, finger 1 still down
}

// After Reset, the next step reports held fingers as Cancelled and held buttons as released, so
// code waiting for an end still gets one.
TEST_F(InputSystemTest, ResetCancelsWhatIsHeld) {
    input.PushTouch(0, TouchPhase::Began, 1, 1);
    input.PushMouseButton(1, true, 1, 1);
    tw.Step();
    input.PushTouch(0, TouchPhase::Moved, 2, 2);
    input.Reset();  // drops the queued move too
    tw.Step();
    EXPECT_EQ(Finger(0).phase, TouchPhase::Cancelled);
    // Still the position of the last finished frame. The move to (2, 2) was queued and never
    // applied.
    EXPECT_EQ(Finger(0).position, Vector2(1, 1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));  // finger 0 played the left button
    tw.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
}  // namespace engine

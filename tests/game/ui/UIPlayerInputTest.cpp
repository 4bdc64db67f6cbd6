#include <gtest/gtest.h>

#include "engine/ui/events/EventTrigger.h"
#include "tests/game/ui/SteeringFixture.h"

namespace game {
namespace {

using testing::SteeringFixture;

constexpr float U = SteeringFixture::PixelsPerUnit;

class UIPlayerInputTest : public SteeringFixture {};

TEST_F(UIPlayerInputTest, OneFingerSteersFromItsThirdDragEventAndStopsOnRelease) {
    Build();
    Press(0, 400);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    MoveTo(0, 420);  // past the drag threshold: the first drag event only claims the finger
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_EQ(steering->ActiveMovingPointerId(), 0);
    MoveTo(0, 420 + U);  // the first report only starts the drag
    EXPECT_FLOAT_EQ(X(), 0.0f);
    MoveTo(0, 420 + 1.5f * U);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    MoveTo(0, 420 + 1.5f * U, 500);  // straight up: the vertical drag is ignored
    EXPECT_FLOAT_EQ(X(), 0.5f);
    MoveTo(0, 420);
    EXPECT_FLOAT_EQ(X(), -1.0f);

    // The release sends (0, 0): the next press starts over instead of jumping by the distance
    // between where the finger left and where it lands.
    Lift(0, 420);
    EXPECT_FALSE(steering->ActiveMovingPointerId().has_value());
    const float at = PressAndStart(0, 700);
    EXPECT_FLOAT_EQ(X(), -1.0f);
    MoveTo(0, at - U);
    EXPECT_FLOAT_EQ(X(), -2.0f);
    // The runner keeps running forward the whole time.
    EXPECT_GT(Position().z, 1.0f);
}

TEST_F(UIPlayerInputTest, TheTrackEdgeHoldsAndDraggingBackLeavesItAtOnce) {
    Build();
    float at = PressAndStart(0, 100);
    MoveTo(0, at + 5 * U);
    EXPECT_FLOAT_EQ(X(), 2.5f);
    at += 6 * U;
    MoveTo(0, at);
    EXPECT_FLOAT_EQ(X(), 2.5f);
    // Re-based on the runner at every report: one unit back is one unit off the edge.
    MoveTo(0, at - U);
    EXPECT_FLOAT_EQ(X(), 1.5f);
    MoveTo(0, at - 9 * U);
    EXPECT_FLOAT_EQ(X(), -2.5f);
}

TEST_F(UIPlayerInputTest, TheFirstFingerThatDragsSteersUntilItIsLifted) {
    Build();
    float f0 = PressAndStart(0, 200);
    Press(1, 600);
    MoveTo(1, 640);  // claims the second slot
    MoveTo(1, 640 + U);
    MoveTo(1, 640 + 2 * U);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_EQ(steering->ActiveMovingPointerId(), 0);

    f0 += U / 2;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 0.5f);

    // A third finger, while both slots are held, is ignored.
    Press(2, 500, 100);
    MoveTo(2, 540, 100);
    MoveTo(2, 540 + U, 100);
    MoveTo(2, 540 + 2 * U, 100);
    EXPECT_FLOAT_EQ(X(), 0.5f);
    Lift(2, 540 + 2 * U, 100);

    // Lifting the second finger sends nothing: the first one's drag goes on from where it was.
    Lift(1, 640 + 2 * U);
    f0 += U / 2;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 1.0f);
}

TEST_F(UIPlayerInputTest, AfterTheSteeringFingerLeavesTheOtherOneTakesOverFromItsNextDrags) {
    Build();
    float f0 = PressAndStart(0, 200);
    float f1 = PressAndStart(1, 500);  // held in the second slot
    f0 += U;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 1.0f);

    Lift(0, f0);  // steering stops with (0, 0)
    EXPECT_FALSE(steering->ActiveMovingPointerId().has_value());
    f1 += U;
    MoveTo(1, f1);  // claims the first slot as well
    EXPECT_EQ(steering->ActiveMovingPointerId(), 1);
    f1 += U;
    MoveTo(1, f1);  // starts the drag
    EXPECT_FLOAT_EQ(X(), 1.0f);
    f1 -= 2 * U;
    MoveTo(1, f1);
    EXPECT_FLOAT_EQ(X(), -1.0f);

    // Sitting in both slots, its release frees both and stops steering.
    Lift(1, f1);
    EXPECT_FALSE(steering->ActiveMovingPointerId().has_value());
    float f2 = PressAndStart(2, 300);
    EXPECT_EQ(steering->ActiveMovingPointerId(), 2);
    f2 += U;
    MoveTo(2, f2);
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

TEST_F(UIPlayerInputTest, SwitchingSteeringOffMidDragDropsTheFingersAndStartsOverWhenOn) {
    Build();
    float f0 = PressAndStart(0, 200);
    f0 += U;
    MoveTo(0, f0);
    ASSERT_FLOAT_EQ(X(), 1.0f);

    steering->SetEnabled(false);
    EXPECT_FALSE(steering->ActiveMovingPointerId().has_value());
    f0 += U;
    MoveTo(0, f0);  // the area's trigger is off: nobody hears the finger
    EXPECT_FLOAT_EQ(X(), 1.0f);

    steering->SetEnabled(true);
    f0 += U;
    MoveTo(0, f0);  // claims again
    f0 += U;
    MoveTo(0, f0);  // starts again: (0, 0) went out when steering was switched off
    EXPECT_FLOAT_EQ(X(), 1.0f);
    f0 += U;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 2.0f);
}

TEST_F(UIPlayerInputTest, NothingIsSteeredUntilThePlayerExistsAndThenTheHeldFingerSteers) {
    Build(/*withGame=*/false);
    EXPECT_EQ(steering->PlayerInput(), nullptr);
    float f0 = PressAndStart(0, 200);
    f0 += 2 * U;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_EQ(steering->ActiveMovingPointerId(), 0);  // the finger was claimed all the same

    // Switched off and on before the player shows up: the binding is not lost with it.
    steering->SetEnabled(false);
    steering->SetEnabled(true);
    AssignPlayer();
    tw.Step();
    EXPECT_EQ(steering->PlayerInput(), input);
    // The finger holds its slot from before: its next drag event already reaches the runner,
    // and being the first report it only starts the drag.
    f0 += U;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    f0 += U;
    MoveTo(0, f0);
    EXPECT_FLOAT_EQ(X(), 1.0f);
}

TEST_F(UIPlayerInputTest, DestroyingItClearsTheAreasTrigger) {
    Build();
    engine::EventTrigger* trigger = nullptr;
    for (std::size_t i = 0; i < steering->GetTransform().Parent()->ChildCount(); ++i)
        if (auto* t = steering->GetTransform().Parent()->GetChild(i).Owner().GetComponent<engine::EventTrigger>())
            trigger = t;
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->Triggers().size(), 2u);
    engine::Object::Destroy(steering->Owner());
    tw.Step();
    EXPECT_TRUE(trigger->Triggers().empty());
    float f0 = PressAndStart(0, 200);
    MoveTo(0, f0 + U);
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

}  // namespace
}  // namespace game

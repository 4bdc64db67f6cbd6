#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "game/gameplay/TrackCentreLine.h"
#include "tests/game/ui/SteeringFixture.h"

namespace game {
namespace {

using engine::Vector3;
using testing::SteeringFixture;

constexpr float U = SteeringFixture::PixelsPerUnit;

class PlayerInputTest : public SteeringFixture {};

TEST_F(PlayerInputTest, ARunnerPlacedOffTheCentreLineGoesToItAtTheFirstFrame) {
    Build(true, R"("position": [1.7, 0, 3])");
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_FLOAT_EQ(Position().z, 3.0f);  // the first frame reads no time: nothing ran yet
}

TEST_F(PlayerInputTest, ADragAcrossSixtyPercentOfTheScreenCrossesTheWholeTrack) {
    for (const int width : {800, 1080, 480}) {
        SCOPED_TRACE(width);
        tw.Restart();
        runner = nullptr;
        steering = nullptr;
        Build();
        tw.SetScreen(width, 600);
        const float from = PressAndStart(0, 10);
        // From the left edge to the right one: the target goes from -2.5 to 2.5, not beyond.
        MoveTo(0, from - 0.3f * static_cast<float>(width));
        EXPECT_FLOAT_EQ(X(), -2.5f);
        MoveTo(0, from + 0.3f * static_cast<float>(width));
        EXPECT_NEAR(X(), 2.5f, 1e-5f);
        Lift(0, from);
    }
}

TEST_F(PlayerInputTest, TheLevelEndPutsTheTargetBackOnTheCentreLine) {
    Build();
    const float at = PressAndStart(0, 200);
    MoveTo(0, at + 2 * U);
    ASSERT_FLOAT_EQ(X(), 2.0f);
    input->ResetPosition();
    tw.Step();
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

// A right turn at a zone ahead: afterwards the runner runs along +x, its right is -z, and the
// track's centre line runs along +x through the zone.
TEST_F(PlayerInputTest, AfterATurnTheRunnerRunsOnAndSteersAcrossItsNewDirection) {
    Build();
    float at = PressAndStart(0, 200);
    MoveTo(0, at + U);  // one unit right of the centre
    at += U;
    ASSERT_FLOAT_EQ(X(), 1.0f);
    tw.StepSeconds(1.0);
    const Vector3 before = Position();
    ASSERT_GT(before.z, 9.0f);

    // The runner enters the turn 1.5 units before the zone's centre: that is its new offset, and
    // a resting finger keeps it there.
    const float zoneZ = before.z + 1.5f;
    character->Rotate({0, 90, 0}, {0, 1, zoneZ});
    EXPECT_NEAR(input->MoveTarget().x, 1.5f, 1e-5f);
    tw.StepSeconds(0.4);  // turning on the spot
    EXPECT_NEAR(Position().x, before.x, 1e-4f);
    EXPECT_NEAR(Position().z, before.z, 1e-4f);
    tw.StepSeconds(0.2);
    EXPECT_NEAR(runner->GetTransform().Forward().x, 1.0f, 1e-5f);

    // It runs on along +x; the turn did not pin it.
    const float x0 = X();
    tw.StepSeconds(0.5);
    EXPECT_NEAR(X() - x0, 5.0f, 0.2f);
    EXPECT_NEAR(Position().z, before.z, 1e-4f);

    // Dragging right moves it to the right of its new direction of travel: towards -z.
    MoveTo(0, at + U / 2);
    at += U / 2;
    EXPECT_NEAR(Position().z, zoneZ - 2.0f, 1e-4f);
    // The track edge is measured from the new centre line.
    MoveTo(0, at + 5 * U);
    EXPECT_NEAR(Position().z, zoneZ - 2.5f, 1e-4f);
    MoveTo(0, at);
    EXPECT_NEAR(Position().z, zoneZ + 2.5f, 1e-4f);
    input->ResetPosition();
    tw.Step();
    EXPECT_NEAR(Position().z, zoneZ, 1e-4f);
    EXPECT_GT(X() - x0, 5.0f);
}

TEST_F(PlayerInputTest, WithoutATurnPointTheLineTurnsWhereTheRunnerStandsOnIt) {
    Build();
    float at = PressAndStart(0, 200);
    MoveTo(0, at - 2 * U);  // two left of the centre
    tw.StepSeconds(0.5);
    const Vector3 before = Position();
    character->Rotate({0, -90, 0});  // left: the runner now faces -x and its right is +z
    const TrackCentreLine& line = character->CentreLine();
    EXPECT_NEAR(line.Origin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(line.Origin().z, before.z, 1e-5f);
    EXPECT_NEAR(line.Direction().x, -1.0f, 1e-5f);
    EXPECT_NEAR(line.Across().z, 1.0f, 1e-5f);
    tw.StepSeconds(1.0);
    EXPECT_NEAR(Position().z, before.z, 1e-4f);
    EXPECT_LT(X(), before.x - 4.0f);
}

TEST(TrackCentreLineTest, OffsetsAreAcrossTheDirectionOfTravelAndTheUntouchedLineIsTheXAxis) {
    const TrackCentreLine untouched;
    for (const Vector3 p : {Vector3(0.1f, 0.3f, 7.7f), Vector3(-2.3f, 0, -1e6f), Vector3(1e-7f, 5, 0.3f)}) {
        EXPECT_EQ(untouched.Offset(p), p.x);
        const Vector3 moved = untouched.WithOffset(p, 0.7f);
        EXPECT_EQ(moved.x, 0.7f);
        EXPECT_EQ(moved.y, p.y);
        EXPECT_EQ(moved.z, p.z);
    }

    struct Case {
        Vector3 direction;
        Vector3 point;
        float offset;  // right of travel is positive
        float along;
    };
    const Case cases[] = {
        {{1, 0, 0}, {5, 0, 10}, 2, 5},    // facing +x through (0, 0, 12): right is -z
        {{-1, 0, 0}, {-3, 0, 13}, 1, 3},  // facing -x: right is +z
        {{0, 0, -1}, {1, 0, 10}, -1, 2},  // facing back: right is -x
        {{1, 5, 0}, {5, 9, 10}, 2, 5},    // a tilted facing counts by its ground direction
    };
    for (const Case& c : cases) {
        const TrackCentreLine line({0, 0, 12}, c.direction);
        EXPECT_NEAR(line.Offset(c.point), c.offset, 1e-5f);
        const Vector3 t = line.ToTrack(c.point);
        EXPECT_NEAR(t.z, c.along, 1e-5f);
        const Vector3 back = line.FromTrack(t);
        EXPECT_NEAR((back - c.point).Magnitude(), 0.0f, 1e-4f);
        EXPECT_NEAR(line.Offset(line.WithOffset(c.point, -0.5f)), -0.5f, 1e-5f);
    }
    // No direction of travel to take from a vertical one: +z stays.
    EXPECT_EQ(TrackCentreLine({1, 0, 1}, {0, 1, 0}).Direction(), Vector3(0, 0, 1));
}

}  // namespace
}  // namespace game

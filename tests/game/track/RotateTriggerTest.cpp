#include "game/track/RotateTrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/content/SceneLoader.h"
#include "engine/math/Math.h"
#include "library/camera/TargetCamera.h"
#include "tests/game/ui/SteeringFixture.h"

namespace game {
namespace {

using engine::Vector3;

// The runner runs from the origin along +z; turn zones wait on its way.
class RotateTriggerTest : public game::testing::SteeringFixture {
protected:
    void AddZone(const std::string& name, const Vector3& at, const Vector3& size, const std::string& direction) {
        engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": ")" + name +
                                          R"(", "transform": {"position": [)" + Num(at.x) + ", " + Num(at.y) + ", " +
                                          Num(at.z) + R"(]}, "components": [
              {"type": "BoxCollider", "fields": {"_isTrigger": true, "_center": [0, 1, 0], "_size": [)" +
                                          Num(size.x) + ", " + Num(size.y) + ", " + Num(size.z) + R"(]}},
              {"type": "RotateTrigger", "fields": {"_direction": )" +
                                          direction + "}}]}]}",
                                      name + ".json");
    }
    static std::string Num(float v) { return std::to_string(v); }
    Vector3 Facing() const { return runner->GetTransform().Forward(); }
};

TEST_F(RotateTriggerTest, TwoRightZonesLeaveTheRunnerRunningAlongPlusXAndSteeringStillWorks) {
    Build();
    AddZone("Turn 1", {0, 0, 8}, {6, 4, 1}, R"("Right")");
    AddZone("Turn 2", {30, 0, 8}, {1, 4, 12}, R"("Right")");
    tw.StepSeconds(1.6);
    EXPECT_NEAR(Facing().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Facing().z, 0.0f, 1e-4f);
    const Vector3 a = Position();
    tw.StepSeconds(0.5);
    const Vector3 b = Position();
    EXPECT_NEAR(b.x - a.x, 5.0f, 0.1f);
    EXPECT_NEAR(b.z, a.z, 1e-3f);

    // Facing +x, the runner's right is -z. A drag far to the right stops at the track's edge,
    // measured from the line through the turn zone (z = 8), not from where the runner entered it.
    const float x = PressAndStart(0, 200);
    MoveTo(0, x + 5 * PixelsPerUnit);
    tw.StepSeconds(0.1);
    EXPECT_NEAR(Position().z, 8.0f - 2.5f, 0.05f);
    EXPECT_NEAR(Facing().x, 1.0f, 1e-4f);

    // Through the second Right zone: still 90 degrees, still along +x, and not held up there.
    const float before = Position().x;
    tw.StepSeconds(3.0);
    ASSERT_GT(Position().x, 31.0f);
    EXPECT_NEAR(Position().x, before + 3.0f * GameCharacter::BaseMoveSpeed, 0.2f);
    EXPECT_NEAR(Facing().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Facing().z, 0.0f, 1e-4f);
    EXPECT_NEAR(Position().z, 8.0f - 2.5f, 0.05f);
}

TEST_F(RotateTriggerTest, ALeftZoneTurnsTheRunnerToMinusXAndTheCameraTurnsWithIt) {
    Build();
    library::TargetCamera& rig = library::TargetCamera::Instance();
    const float yaw = rig.Yaw();
    AddZone("Turn", {0, 0, 8}, {6, 4, 1}, R"("Left")");
    tw.StepSeconds(1.6);
    EXPECT_NEAR(Facing().x, -1.0f, 1e-4f);
    EXPECT_NEAR(Facing().z, 0.0f, 1e-4f);
    // By the same quarter turn, once, although every runner collider passed the zone.
    EXPECT_NEAR(engine::Math::DeltaAngle(yaw, rig.Yaw()), -90.0f, 0.01f);
    AddZone("Again", {-20, 0, 8}, {1, 4, 12}, R"("Left")");
    tw.StepSeconds(2.5);
    EXPECT_NEAR(engine::Math::DeltaAngle(yaw, rig.Yaw()), -90.0f, 0.01f);
}

TEST_F(RotateTriggerTest, ADirectionOutsideRightAndLeftIsAnErrorAndTheRunnerGoesStraightOn) {
    EXPECT_THROW(RotateTrigger::Orientation(static_cast<RotateTrigger::Direction>(2)), engine::ArgumentOutOfRangeError);
    Build();
    AddZone("Bad Turn", {0, 0, 8}, {6, 4, 1}, "2");
    tw.StepSeconds(1.6);
    EXPECT_NEAR(Facing().z, 1.0f, 1e-4f);
    EXPECT_GT(Position().z, 12.0f);
    EXPECT_GE(tw.CountLogs(engine::LogType::Exception), 1u);
    EXPECT_TRUE(tw.HasLogContaining("Bad Turn")) << ::testing::PrintToString(tw.Messages());
}

}  // namespace
}  // namespace game

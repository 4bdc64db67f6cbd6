/*
 * Drives the game's camera through frames of a test world and checks where the rig ends up. The
 * fixture loads a small stage and takes one step, so the tests begin with the rig already tracking
 * the runner. They order moves through GameCamera, let world time pass, and read the outcome from
 * the TargetCamera on the same object. A move changes the tracking state at the call but the
 * values only over the following frames, so a check of a final value comes after more time than
 * the move lasts, plus some for the position smoothing.
 */
#include "game/camera/GameCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/base/Errors.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"
#include "game/camera/RaisedCameraArea.h"
#include "game/camera/SkyboxTracker.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"
#include "library/camera/TargetCamera.h"

using engine::Vector3;
using engine::testing::TestWorld;
using game::GameCamera;
using library::TargetCamera;

namespace {

// Given to To() for a value the move must leave alone. The arguments after the target point are
// pitch, yaw, distance, view angle and smoothing time, in that order.
constexpr float U = GameCamera::Unchanged;

// The game and its runner; the rig comes from its template. Two overlapping raised-camera zones
// stand on the track (z 5..15 and 11..21), and a crate can be pushed around.
constexpr const char* Stage = R"({"version": 1, "objects": [
  {"id": "game", "name": "Game", "components": [{"type": "Game", "fields": {"_player": "runner"}}]},
  {"id": "runner", "name": "Runner", "components": [{"type": "PlayerInfo"}],
   "children": [{"id": "body", "name": "Body", "transform": {"position": [0, 0.5, 0]},
                 "components": [{"type": "BoxCollider"}]}]},
  {"id": "crate", "name": "Crate", "transform": {"position": [40, 0, 0]}, "components": [{"type": "BoxCollider"}]},
  {"id": "zoneA", "name": "Zone A", "transform": {"position": [0, 0, 10]},
   "components": [{"type": "BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 10, 10]}},
                  {"type": "RaisedCameraArea"}]},
  {"id": "zoneB", "name": "Zone B", "transform": {"position": [0, 0, 16]},
   "components": [{"type": "BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 10, 10]}},
                  {"type": "RaisedCameraArea"}]}
]})";

// The world owns the runner and the rig, so the raw pointers hold only as long as those objects
// do. A test that destroys the rig must not touch camera or rig after the world has stepped.
class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the stage loads, so that whatever loading and the first frame work out from
        // the screen already sees the portrait size.
        w.SetScreen(1080, 1920);
        engine::SceneLoader::LoadText(Stage, "stage.json");
        runner = &w.GetWorld().FindObject("Runner")->GetTransform();
        // The stage holds no rig, so it is this request that makes sure there is one.
        camera = &GameCamera::Instance();
        rig = &TargetCamera::Instance();
        w.Step();
    }

    // A snapshot of what a move can change. The offset is the rig root's own position, which is
    // how far the pivot stands from the tracked target.
    struct Values {
        float pitch, yaw, distance, fov, smoothTime;
        Vector3 offset;
    };
    Values Read() const {
        return {rig->Pitch(),
                rig->Yaw(),
                rig->Distance(),
                rig->FOV(),
                rig->PositionSmoothTime(),
                rig->GetTransform().Position()};
    }
    // Angles are compared by their difference around the circle, since a reset may end on 360
    // where the snapshot read 0. The other values are compared directly.
    static void ExpectSame(const Values& a, const Values& b) {
        EXPECT_NEAR(engine::Math::DeltaAngle(a.pitch, b.pitch), 0.0f, 1e-3f);
        EXPECT_NEAR(engine::Math::DeltaAngle(a.yaw, b.yaw), 0.0f, 1e-3f);
        EXPECT_NEAR(a.distance, b.distance, 1e-4f);
        EXPECT_NEAR(a.fov, b.fov, 1e-4f);
        EXPECT_NEAR(a.smoothTime, b.smoothTime, 1e-6f);
        EXPECT_NEAR((a.offset - b.offset).Magnitude(), 0.0f, 1e-4f);
    }
    // Runs the runner along z at 4 m/s, a step every frame.
    void RunTo(float z) {
        // About 0.067 m a frame. Steps this small make the runner enter and leave the zones one
        // after the other, where a single jump could pass over them.
        const float step = 4.0f / 60.0f;
        for (Vector3 p = runner->Position(); std::fabs(p.z - z) > 1e-4f; p = runner->Position()) {
            // The clamp shortens the last step to what is left, so the loop lands on z from either
            // direction and does not swing around it.
            p.z += std::clamp(z - p.z, -step, step);
            runner->SetPosition(p);
            w.Step();
        }
    }
    // World position of the pivot, which includes both the smoothing and the root's offset. It
    // therefore lags behind the tracked target until the smoothing has settled.
    Vector3 PivotWorld() const { return rig->GetTransform().Find("Pivot")->Position(); }

    TestWorld w;
    engine::Transform* runner = nullptr;
    GameCamera* camera = nullptr;
    TargetCamera* rig = nullptr;
};

TEST_F(GameCameraTest, TheRigFromItsTemplateFollowsThePlayer) {
    EXPECT_EQ(&rig->Owner(), &camera->Owner());
    EXPECT_EQ(rig->TrackedTargetTransform(), runner);
    EXPECT_TRUE(camera->IsTrackingPlayer());
    EXPECT_EQ(engine::Camera::Main(), rig->MainCamera());
    ASSERT_NE(rig->UICamera(), nullptr);
    ASSERT_NE(rig->ReflectionCamera(), nullptr);
    EXPECT_FLOAT_EQ(rig->FOV(), 40.0f);
    EXPECT_NE(rig->Owner().GetComponentInChildren<game::SkyboxTracker>(), nullptr);

    // The pivot trails the runner by the smoothing, above it by the root's offset.
    const Vector3 offset = rig->GetTransform().Position();
    runner->SetPosition({2, 0, 30});
    w.StepSeconds(2);
    // Two seconds are enough for the smoothing to close the 30 m jump to within a millimetre.
    EXPECT_NEAR((PivotWorld() - (Vector3(2, 0, 30) + offset)).Magnitude(), 0.0f, 1e-3f);

    // The cameras look at the pivot from behind and above, the distance away.
    const Vector3 seen = rig->MainCamera()->WorldToViewportPoint(PivotWorld());
    EXPECT_NEAR(seen.x, 0.5f, 1e-3f);
    EXPECT_NEAR(seen.y, 0.5f, 1e-3f);
    // The viewport z is the depth along the view direction. For a point in the middle of the
    // picture that equals the full distance from the eye.
    EXPECT_NEAR(seen.z, rig->Distance(), 1e-3f);
    const Vector3 eye = rig->MainCamera()->GetTransform().Position();
    EXPECT_GT(eye.y, PivotWorld().y);
    EXPECT_LT(eye.z, PivotWorld().z);
}

TEST_F(GameCameraTest, AMoveWithNothingGivenOnlyLeavesThePlayerState) {
    const Values before = Read();
    engine::Sequence move = camera->To(0.5f);
    // The state drops at the call, before the sequence has run. The tracked transform is separate
    // from it and stays on the runner, as the last check shows.
    EXPECT_FALSE(camera->IsTrackingPlayer());
    EXPECT_TRUE(move.IsActive());
    w.StepSeconds(1);
    EXPECT_FALSE(move.IsActive());
    ExpectSame(Read(), before);
    EXPECT_EQ(rig->TrackedTargetTransform(), runner);
}

TEST_F(GameCameraTest, GodModeMoveChangesOnlyTheViewAngleAndSmoothing) {
    const Values before = Read();
    camera->To(0.2f, std::nullopt, U, U, U, 90, 0.05f);
    w.StepSeconds(0.5);
    const Values after = Read();
    EXPECT_NEAR(after.fov, 90.0f, 1e-4f);
    EXPECT_NEAR(rig->MainCamera()->FieldOfView(), 90.0f, 1e-4f);
    EXPECT_NEAR(after.smoothTime, 0.05f, 1e-6f);
    EXPECT_NEAR(after.pitch, before.pitch, 1e-3f);
    EXPECT_NEAR(after.yaw, before.yaw, 1e-3f);
    EXPECT_NEAR(after.distance, before.distance, 1e-4f);
    EXPECT_EQ(after.offset, before.offset);
    EXPECT_EQ(rig->TrackedTargetTransform(), runner);

    // Still following: without a target point the move keeps the runner as target, now with the
    // shorter smoothing time.
    runner->SetPosition({0, 0, 20});
    w.StepSeconds(1);
    EXPECT_NEAR(rig->CurrentPosition().z, 20.0f, 1e-3f);
}

TEST_F(GameCameraTest, AMoveToAPointLeavesThePlayerAndEndsExactlyOnIt) {
    // Moves the runner off its starting place and lets the rig settle, so the move does not begin
    // at the origin.
    runner->SetPosition({0, 0, 12});
    w.StepSeconds(1);
    const Vector3 point(3, 0, 40);
    bool completed = false;
    camera->To(2, point, 30, 50, U, 40).SetEase(engine::Ease::Linear).OnComplete([&completed] { completed = true; });
    w.StepSeconds(2.2);
    EXPECT_TRUE(completed);
    EXPECT_NE(rig->TrackedTargetTransform(), runner);
    // The root's offset has to shrink to zero, or the pivot would end above the point instead of
    // on it.
    EXPECT_NEAR((rig->GetTransform().Position() - Vector3::Zero()).Magnitude(), 0.0f, 1e-6f);
    EXPECT_NEAR((rig->TrackedTargetTransform()->Position() - point).Magnitude(), 0.0f, 1e-4f);
    // The target is on the point already; this second lets the smoothed pivot catch up with it.
    w.StepSeconds(1);
    EXPECT_NEAR((PivotWorld() - point).Magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(rig->Yaw(), 50.0f, 1e-3f);
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);

    runner->SetPosition({0, 0, 80});  // the rig no longer cares
    w.StepSeconds(1);
    EXPECT_NEAR((PivotWorld() - point).Magnitude(), 0.0f, 1e-3f);
}

// Only the first move away from the player may store the values to return to. If the second stored
// them again, the reset would end at pitch 35 and yaw -20 instead of the values in before.
TEST_F(GameCameraTest, TwoMovesThenResetReturnToTheValuesBeforeTheFirst) {
    runner->SetPosition({0, 0, 12});
    w.StepSeconds(1);
    const Values before = Read();
    camera->To(2.5f, Vector3(0, 1, 59), 35, -20, 18, 50).SetEase(engine::Ease::OutQuad);
    w.StepSeconds(3);
    camera->To(0.5f, std::nullopt, U, U, 19).SetEase(engine::Ease::Linear);
    w.StepSeconds(1);
    EXPECT_NEAR(rig->Distance(), 19.0f, 1e-4f);

    std::optional<engine::Sequence> back = camera->ResetPlayerTracking(1);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(camera->IsTrackingPlayer());  // before the tweens have ended
    EXPECT_EQ(rig->TrackedTargetTransform(), runner);
    w.StepSeconds(1.5);
    ExpectSame(Read(), before);
    EXPECT_NEAR((PivotWorld() - (runner->Position() + before.offset)).Magnitude(), 0.0f, 1e-3f);

    // Nothing stored any more: a second reset does nothing and touches no tracking.
    rig->SetTrackedTargetTransform(nullptr);
    // Read back rather than taken to be null, so the check holds whatever the rig tracks once its
    // target is cleared.
    engine::Transform* marker = rig->TrackedTargetTransform();
    EXPECT_FALSE(camera->ResetPlayerTracking(1).has_value());
    EXPECT_EQ(rig->TrackedTargetTransform(), marker);
}

TEST_F(GameCameraTest, ResetTurnsTheYawBackTheShortWay) {
    struct Case {
        const char* name;
        float authored;  // the rig's yaw before the first move
        float movedTo;
        float turn;  // signed turn of the way back
    };
    // The cases share one rig. Each ends with a finished reset, so the next one's first move
    // stores the newly set yaw.
    for (const Case c :
         {Case{"turned left, reads 340: on to 360", 0, -20, 20}, Case{"turned right to 50: back to 0", 0, 50, -50},
          Case{"authored at 270, moved to 250: back up to 270", 270, 250, 20}}) {
        SCOPED_TRACE(c.name);
        rig->SetYaw(c.authored);
        camera->To(0.5f, std::nullopt, U, c.movedTo);
        w.StepSeconds(1);
        // Taken from the rig and not from the case, because a yaw of -20 may read as 340.
        const float start = rig->Yaw();
        EXPECT_NEAR(engine::Math::DeltaAngle(start, c.movedTo), 0.0f, 1e-3f);

        camera->ResetPlayerTracking(1)->SetEase(engine::Ease::Linear);
        float previous = 0;
        // 70 frames are a little over the one second that the reset takes.
        for (int i = 0; i < 70; ++i) {
            w.Step();
            // Signed turn since the start: from 340, a yaw of 350 gives 10. Multiplying it by the
            // expected turn makes progress positive both ways, so for a turn of -50 a yaw change
            // of -10 counts as 500 and must not fall again.
            const float turned = engine::Math::DeltaAngle(start, rig->Yaw());
            // Never the long way: monotonic from 0 to the turn, never beyond it.
            EXPECT_GE(turned * c.turn, previous * c.turn - 1e-3f) << "frame " << i;
            EXPECT_LE(std::fabs(turned), std::fabs(c.turn) + 1e-3f) << "frame " << i;
            previous = turned;
        }
        EXPECT_NEAR(engine::Math::DeltaAngle(rig->Yaw(), c.authored), 0.0f, 1e-3f);
    }
}

TEST_F(GameCameraTest, RaisedZonesHoldThePitchUntilThePlayerLeavesTheLast) {
    const float lowered = rig->Pitch();
    ASSERT_NEAR(lowered, 30.0f, 1e-3f);
    runner->SetPosition({0, 0, -3});
    w.StepSeconds(0.2);
    // Running through both zones and back: in A from z 4.5, in B from 10.5, out of A at 15.5, out
    // of B at 21.5 (the runner's box is 1 long).
    struct Stop {
        float z;
        float pitch;
    };
    // At 20 the runner has left zone A but not B, so one zone's exit alone must not lower the
    // view. The way back tests the same with the zones swapped. The stops lie far enough past each
    // change for the half-second turn to finish: from 21.5 to 18 takes 0.875 s.
    for (const Stop s :
         {Stop{10, 60}, Stop{15, 60}, Stop{20, 60}, Stop{28, lowered}, Stop{18, 60}, Stop{13, 60}, Stop{-3, lowered}}) {
        SCOPED_TRACE(s.z);
        RunTo(s.z);
        EXPECT_NEAR(rig->Pitch(), s.pitch, 1e-3f);
    }

    // Anything else that enters changes nothing.
    engine::Transform& crate = w.GetWorld().FindObject("Crate")->GetTransform();
    // Overlaps both zones and has a collider, but no PlayerInfo. Moving it away again checks that
    // its exit takes nothing off either.
    crate.SetPosition({0, 0, 13});
    w.StepSeconds(1);
    EXPECT_NEAR(rig->Pitch(), lowered, 1e-3f);
    crate.SetPosition({40, 0, 0});
    w.StepSeconds(1);
    EXPECT_NEAR(rig->Pitch(), lowered, 1e-3f);
}

TEST_F(GameCameraTest, AZoneRemovedUnderThePlayerGivesItsEntriesBack) {
    runner->SetPosition({0, 0, -3});
    w.StepSeconds(0.2);
    RunTo(8);  // zone A only
    ASSERT_NEAR(rig->Pitch(), 60.0f, 1e-3f);
    // The runner is still inside, so it never walks out of this zone; the removal itself has to
    // take back the entry.
    engine::Object::Destroy(w.GetWorld().FindObject("Zone A"));
    w.StepSeconds(1);
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);

    // Zone B still counts from nothing.
    RunTo(18);
    EXPECT_NEAR(rig->Pitch(), 60.0f, 1e-3f);
    // An entry left over from zone A would keep the pitch at 60 here, although the runner is clear
    // of zone B.
    RunTo(28);
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);
}

TEST_F(GameCameraTest, RaisingTheViewTakesHalfASecond) {
    camera->SetPlayerTrackingHeight(true);
    w.StepSeconds(0.25);
    EXPECT_NEAR(rig->Pitch(), 45.0f, 1.0f);  // half-way on an in-out curve
    w.StepSeconds(0.3);
    EXPECT_NEAR(rig->Pitch(), 60.0f, 1e-3f);
    camera->SetPlayerTrackingHeight(false);
    w.StepSeconds(0.6);
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);
}

TEST_F(GameCameraTest, TheSkyKeepsToTheSmoothedPositionAndYaw) {
    engine::Transform& sky = rig->Owner().GetComponentInChildren<game::SkyboxTracker>()->GetTransform();
    rig->SetYaw(45);
    // A long jump keeps the smoothing busy for all ten frames. With a runner at rest, the smoothed
    // point and the runner would coincide and the test could not tell them apart.
    runner->SetPosition({1, 0, 25});
    for (int i = 0; i < 10; ++i) {
        w.Step();
        // Exact equality needs the sky to be placed after the rig has smoothed in the same frame;
        // one frame late, it would trail the moving point.
        EXPECT_EQ(sky.Position(), rig->CurrentPosition());  // the smoothed point, not the runner
        EXPECT_NEAR(sky.LocalEulerAngles().y, 45.0f, 1e-3f);
    }
    EXPECT_LT(rig->CurrentPosition().z, 25.0f);
}

TEST_F(GameCameraTest, BadDurationsAreRefusedAndChangeNothing) {
    for (float d : {-1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(camera->To(d, std::nullopt, 40), engine::ArgumentOutOfRangeError);
    // The durations are refused before anything changes, since an accepted move would have left
    // the player state at once.
    EXPECT_TRUE(camera->IsTrackingPlayer());
}

TEST_F(GameCameraTest, AMoveOutlivingTheRigEndsQuietly) {
    bool completed = false;
    camera->To(2, Vector3(0, 0, 50), 35, -20, 18, 50).OnComplete([&completed] { completed = true; });
    w.StepSeconds(0.5);
    // A quarter into the move. The sequence runs on past its end without its rig, must raise no
    // exception, and still calls OnComplete.
    engine::Object::Destroy(&rig->Owner());
    w.StepSeconds(2);
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
    EXPECT_FALSE(TargetCamera::HasInstance());
    EXPECT_FALSE(GameCamera::HasInstance());
    EXPECT_TRUE(completed);
}

}  // namespace

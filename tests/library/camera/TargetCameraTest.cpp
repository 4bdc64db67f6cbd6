/*
 * Runs a follow camera rig frame by frame and checks where it goes, how it shakes and what it sets
 * on its three cameras. The rig eases CurrentPosition towards the tracked target, clamped to the
 * scroll bounds if there are any, and puts the pivot there plus a vertical shake; the tests
 * therefore compare the pivot with CurrentPosition to tell following from shaking. Load has to
 * come first, and Settle next wherever the starting swing would disturb the numbers.
 */
#include "library/camera/TargetCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"

using engine::Vector3;
using engine::testing::TestWorld;
using library::TargetCamera;

namespace {

// Serves both as a speed that makes the rig snap and as SmoothDamp's maximum speed, where it means
// no limit.
constexpr float Inf = std::numeric_limits<float>::infinity();

// A rig as scenes build it: root, pivot pitched by 30, arm 10 back, three cameras authored at 40
// degrees; and an object for it to follow. `arm` false leaves the arm reference out.
std::string RigScene(bool arm = true) {
    return std::string(R"({"version": 1, "objects": [
      {"id": "rig", "name": "Rig", "components": [{"type": "TargetCamera", "fields": {
          "_uiCamera": "ui", "_mainCamera": "main", "_reflectionCamera": "reflection",
          "_targetTransform": "pivot", )") +
           (arm ? R"("_positionTransform": "arm", )" : "") + R"("_positionSmoothTime": 0.1}}],
       "children": [{"id": "pivot", "name": "Pivot", "transform": {"rotation": [30, 0, 0]}, "children": [
         {"id": "arm", "name": "Arm", "transform": {"position": [0, 0, -10]}, "children": [
           {"id": "main", "name": "Main", "components": [{"type": "Camera", "fields": {"_isMain": true, "_fieldOfView": 40}}]},
           {"id": "ui", "name": "UI", "components": [{"type": "Camera", "fields": {"_fieldOfView": 40}}]},
           {"id": "reflection", "name": "Reflection", "components": [{"type": "Camera", "fields": {"_fieldOfView": 40}}]}
         ]}]}]},
      {"id": "target", "name": "Target", "transform": {"position": [0, 0, 0]}}
    ]})";
}

class TargetCameraTest : public ::testing::Test {
protected:
    // The screen size has to be set before loading, because the rig fixes its field of view
    // coefficient when it is created. The target is assigned last and replaces the marker that the
    // rig follows by default.
    void Load(int32_t width = 1080, int32_t height = 1920, bool arm = true) {
        w.SetScreen(width, height);
        engine::SceneLoader::LoadText(RigScene(arm), "rig.json");
        rig = &TargetCamera::Instance();
        pivot = rig->Owner().GetTransform().Find("Pivot");
        target = &w.GetWorld().FindObject("Target")->GetTransform();
        rig->SetTrackedTargetTransform(target);
    }
    // Past the fading swing every rig starts with (0.25 falling to 0.099 takes 0.151 s).
    void Settle() { w.StepSeconds(0.3, 0.01); }
    // The shake is the part of the pivot's height that following does not explain. Subtracting
    // works because the root sits unturned at the origin, so the pivot's local position and
    // CurrentPosition share the same axes.
    float ShakeOffset() const { return pivot->LocalPosition().y - rig->CurrentPosition().y; }

    TestWorld w;
    TargetCamera* rig = nullptr;
    engine::Transform* pivot = nullptr;
    engine::Transform* target = nullptr;
};

// The coefficient is the screen's height over width divided by the authored 1920 / 1080, and at
// least 1. For 1080 x 2340: 2.1667 / 1.7778 = 1.21875, and 40 * 1.21875 = 48.75. For 1536 x 2048
// the ratio is 1.333, below 1.778, so the angle stays 40. FOV() reports the value without the
// coefficient.
TEST_F(TargetCameraTest, FieldOfViewWidensOnlyOnScreensTallerThanTheAuthoredOne) {
    struct Case {
        int32_t width, height;
        float applied;
    };
    for (const Case c : {Case{1080, 2340, 48.75f}, Case{1080, 1920, 40.0f}, Case{1536, 2048, 40.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A fresh world for each case, since the coefficient of an existing rig no longer changes.
        w.Restart();
        Load(c.width, c.height);
        TargetCamera& r = *rig;
        for (engine::Camera* camera : {r.MainCamera(), r.UICamera(), r.ReflectionCamera()})
            EXPECT_FLOAT_EQ(camera->FieldOfView(), c.applied);
        EXPECT_FLOAT_EQ(r.FOV(), 40.0f);

        // Written values go through the same coefficient; a later screen change does not alter it.
        w.SetScreen(1080, 1080);
        r.SetFOV(90);
        EXPECT_FLOAT_EQ(r.FOV(), 90.0f);
        for (engine::Camera* camera : {r.MainCamera(), r.UICamera(), r.ReflectionCamera()})
            EXPECT_FLOAT_EQ(camera->FieldOfView(), 90.0f * c.applied / 40.0f);
    }
}

TEST_F(TargetCameraTest, AwakeMakesTheMarkerUnderTheRootAndFollowsIt) {
    // Does by hand what Load does, except for assigning a target, which would hide the default
    // marker being checked.
    w.SetScreen(1080, 1920);
    engine::SceneLoader::LoadText(RigScene(), "rig.json");
    TargetCamera& r = TargetCamera::Instance();
    engine::Transform* marker = r.Owner().GetTransform().Find("CameraTrackedTarget");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(r.TrackedTargetTransform(), marker);
    EXPECT_EQ(marker->LocalPosition(), Vector3::Zero());
}

TEST_F(TargetCameraTest, ShakeSwingsVerticallyWithItsPeriod) {
    Load();
    Settle();
    EXPECT_FLOAT_EQ(ShakeOffset(), 0.0f);
    rig->Shake(10, 1, 0.2f);
    // The phase of the swing comes from the absolute game time, not from when the shake began, so
    // the frames are first moved onto multiples of 0.05. At 0.31, for example, the remainder is
    // 0.01 and the extra step 0.04, which lands on 0.35. A step below 1e-6 is only rounding and is
    // skipped.
    const double aligned = 0.05 - std::fmod(engine::Time::GameTime(), 0.05);  // frames on quarter periods
    if (aligned > 1e-6) w.Step(aligned);
    // Swing of magnitude 1 with a 0.2 s period: -0.5 at whole periods, +0.5 half-way, 0 between.
    const float expected[] = {-0.5f, 0.0f, 0.5f, 0.0f};
    for (int i = 0; i < 12; ++i) {
        w.Step(0.05);
        // Four steps of 0.05 make one 0.2 s period. At 0.40 the quarter is 8 % 4 = 0, expecting
        // -0.5; at 0.50 it is 10 % 4 = 2, expecting +0.5.
        const long quarter = std::lround(engine::Time::GameTime() / 0.05) % 4;
        EXPECT_NEAR(ShakeOffset(), expected[quarter], 1e-3) << "at game time " << engine::Time::GameTime();
        EXPECT_FLOAT_EQ(pivot->LocalPosition().x, rig->CurrentPosition().x);
        EXPECT_FLOAT_EQ(pivot->LocalPosition().z, rig->CurrentPosition().z);
    }
}

TEST_F(TargetCameraTest, RigStartsWithAShortFadingSwing) {
    Load();
    float largest = 0, lastVisible = 0, elapsed = 0;
    w.Step(0.01);  // the first frame reads no time
    for (int i = 0; i < 40; ++i) {
        w.Step(0.01);
        elapsed += 0.01f;
        if (std::fabs(ShakeOffset()) > 1e-6f) lastVisible = elapsed;
        largest = std::max(largest, std::fabs(ShakeOffset()));
    }
    EXPECT_GT(largest, 0.04f);
    // The swing goes half its magnitude either way, so the starting 0.25 can show at most 0.125.
    EXPECT_LE(largest, 0.125f + 1e-4f);
    EXPECT_NEAR(lastVisible, 0.151f, 0.015f);
}

// The duration counts only the time at full strength. After it the magnitude falls by 1 per second
// and the swing ends at 0.099, so a shake of magnitude 1 stays visible for another 1 - 0.099 =
// 0.901 s. A 2 s shake on top of a running 0.5 s one therefore ends at 0.5 + 0.901 = 1.401 s.
TEST_F(TargetCameraTest, ShakeDurationIsCutButNeverLengthenedAndFadesAfterwards) {
    struct Case {
        const char* name;
        float first;   // a shake already running (0: none)
        float second;  // the shake started on top
        float visibleUntil;
    };
    for (const Case c :
         {Case{"longer keeps the running 0.5", 0.5f, 2.0f, 0.5f + 0.901f},
          Case{"shorter cuts to 0.2", 0.5f, 0.2f, 0.2f + 0.901f}, Case{"on a still rig", 0.0f, 0.3f, 0.3f + 0.901f}}) {
        SCOPED_TRACE(c.name);
        w.Restart();
        Load();
        Settle();
        if (c.first > 0) rig->Shake(c.first, 1, 0.2f);
        // No frame runs between the two calls, so the second shake finds the first with its whole
        // duration left.
        rig->Shake(c.second, 1, 0.2f);
        float elapsed = 0, lastVisible = 0;
        // The 4 s covered here are longer than a wrongly extended shake would take, 2 + 0.901 s,
        // so such a mistake would show up in the measured end.
        for (int i = 0; i < 400; ++i) {
            w.Step(0.01);
            elapsed += 0.01f;
            // The swing passes through zero while it is still running, so the last visible frame
            // is recorded instead of stopping at the first still one.
            if (std::fabs(ShakeOffset()) > 1e-6f) lastVisible = elapsed;
        }
        EXPECT_NEAR(lastVisible, c.visibleUntil, 0.025f);
    }
}

TEST_F(TargetCameraTest, WeakShakesUseTheSmallestMagnitudeAndBadIntervalsAreRefused) {
    Load();
    Settle();
    rig->Shake(1, 0.05f, 0.2f);
    float largest = 0;
    // These 0.4 s span two whole periods and stay inside the 1 s duration, so the peak is reached
    // before any fading.
    for (int i = 0; i < 40; ++i) {
        w.Step(0.01);
        largest = std::max(largest, std::fabs(ShakeOffset()));
    }
    EXPECT_NEAR(largest, 0.05f, 1e-3f);  // magnitude 0.1, half of it either way

    // NaN is in the list because it compares false with everything, so a plain test for zero or
    // less would let it through.
    for (float interval : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_THROW(rig->Shake(1, 1, interval), engine::ArgumentOutOfRangeError);
}

TEST_F(TargetCameraTest, SmoothingTimeIsDividedByTheNormalizedSpeed) {
    for (float speed : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        w.Restart();
        Load();
        Settle();
        rig->SetNormalizedSpeed(speed);
        target->SetPosition({4, 0, 8});

        // The reference runs beside the rig from the same place and at rest, with the same 0.01
        // step. The speed divides the smoothing time: 0.1 becomes 0.05 at speed 2 and 0.2 at speed
        // 0.5.
        Vector3 expected = rig->CurrentPosition(), velocity;
        for (int i = 0; i < 10; ++i) {
            w.Step(0.01);
            expected = Vector3::SmoothDamp(expected, {4, 0, 8}, velocity, 0.1f / speed, Inf, 0.01f);
            EXPECT_NEAR((rig->CurrentPosition() - expected).Magnitude(), 0.0f, 1e-4f) << "frame " << i;
        }
        // After 0.1 s the rig has to be well under way but not there yet; otherwise a rig that
        // stood still or snapped could agree with the reference by accident.
        EXPECT_GT(rig->CurrentPosition().z, 0.5f);
        EXPECT_LT(rig->CurrentPosition().z, 7.9f);
    }
}

TEST_F(TargetCameraTest, FollowModesSnapSmoothAndHold) {
    Load();
    Settle();
    // Snap: infinite speed, or no smoothing time.
    rig->SetNormalizedSpeed(Inf);
    target->SetPosition({1, 2, 3});
    w.Step(0.01);
    EXPECT_EQ(rig->CurrentPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(pivot->LocalPosition(), Vector3(1, 2, 3));
    rig->SetNormalizedSpeed(1);
    rig->SetPositionSmoothTime(0);
    target->SetPosition({5, 2, 3});
    w.Step(0.01);
    EXPECT_EQ(rig->CurrentPosition(), Vector3(5, 2, 3));

    // Smooth: approaches, then arrives.
    rig->SetPositionSmoothTime(0.1f);
    target->SetPosition({5, 2, 13});
    w.Step(0.01);
    EXPECT_GT(rig->CurrentPosition().z, 3.0f);
    EXPECT_LT(rig->CurrentPosition().z, 13.0f);
    w.StepSeconds(2, 0.01);
    EXPECT_NEAR((rig->CurrentPosition() - Vector3(5, 2, 13)).Magnitude(), 0.0f, 1e-3f);

    // Hold: speed 0 (and NaN) keeps the pivot while the target runs off, but a shake still moves it.
    for (float speed : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        rig->SetNormalizedSpeed(speed);
        // Holding has to keep this exact value, so the comparisons below are for equality and not
        // for closeness.
        const Vector3 held = rig->CurrentPosition();
        target->SetPosition({0, 0, 50});
        w.StepSeconds(0.5, 0.01);
        EXPECT_EQ(rig->CurrentPosition(), held);
        EXPECT_EQ(pivot->LocalPosition(), held);
        rig->Shake(1, 1, 0.2f);
        float largest = 0;
        for (int i = 0; i < 30; ++i) {
            w.Step(0.01);
            largest = std::max(largest, std::fabs(ShakeOffset()));
            EXPECT_EQ(rig->CurrentPosition(), held);
        }
        EXPECT_GT(largest, 0.4f);
        // Of the 1 s shake 0.7 s are left, plus 0.901 s of fading, about 1.6 s in all. A remainder
        // would move the pivot off the held position that the next pass compares exactly.
        w.StepSeconds(2, 0.01);  // let the shake die away
    }
}

TEST_F(TargetCameraTest, ScrollBoundsKeepTheTargetInsideAndTeleportLandsOnTheSurface) {
    Load();
    Settle();
    // Bounds takes a centre and a full size, so the target may reach 5, 2 and 50 either way. The
    // target at x = 20 is followed at x = 5, while its y and z are already inside.
    rig->SetScrollBounds(engine::Bounds({0, 0, 0}, {10, 4, 100}));
    target->SetPosition({20, 1, 10});
    EXPECT_EQ(rig->TargetPosition(), Vector3(5, 1, 10));
    w.StepSeconds(2, 0.01);
    EXPECT_NEAR((rig->CurrentPosition() - Vector3(5, 1, 10)).Magnitude(), 0.0f, 1e-3f);

    // The point is clamped on each axis, x from -30 to -5 and y from 9 to 2. No frame is run
    // before the checks, so the pivot has to be moved by the call itself.
    rig->Teleport({-30, 9, 0});
    EXPECT_EQ(rig->CurrentPosition(), Vector3(-5, 2, 0));
    EXPECT_EQ(rig->TargetPosition(), Vector3(-5, 2, 0));
    EXPECT_EQ(pivot->LocalPosition(), Vector3(-5, 2, 0));
    EXPECT_NE(rig->TrackedTargetTransform(), target);  // the marker took over

    // With the bounds removed, a point comes back as it was given.
    rig->SetScrollBounds(std::nullopt);
    EXPECT_EQ(rig->GetClosestPointInBound({-30, 9, 0}), Vector3(-30, 9, 0));
}

TEST_F(TargetCameraTest, WritingNoTargetLeavesTheRigWhereItIs) {
    Load();
    rig->SetScrollBounds(engine::Bounds({0, 0, 0}, {10, 10, 100}));
    target->SetPosition({8, 0, 20});
    w.StepSeconds(1, 0.01);
    const Vector3 before = rig->CurrentPosition();

    // Clearing the target hands over to the rig's own marker, placed at the clamped x = 5 and not
    // at the object's x = 8. Otherwise the rig would start to drift once the bounds changed.
    rig->SetTrackedTargetTransform(nullptr);
    engine::Transform* marker = rig->TrackedTargetTransform();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Name(), "CameraTrackedTarget");
    EXPECT_EQ(marker->Position(), Vector3(5, 0, 20));  // the last clamped target position

    target->SetPosition({0, 0, 40});
    w.StepSeconds(1, 0.01);
    EXPECT_NEAR((rig->CurrentPosition() - before).Magnitude(), 0.0f, 1e-3f);

    // Writing a position moves the marker there, unclamped, and follows it.
    rig->SetTrackedTargetTransform(target);
    rig->SetTargetPosition({30, 0, 0});
    EXPECT_EQ(rig->TrackedTargetTransform(), marker);
    EXPECT_EQ(marker->Position(), Vector3(30, 0, 0));
    // The marker keeps the raw 30 while the position the rig aims for is clamped to 5, so clamping
    // happens on reading and not on writing.
    EXPECT_EQ(rig->TargetPosition(), Vector3(5, 0, 0));
}

TEST_F(TargetCameraTest, AFollowedObjectThatGoesAwayLeavesTheRigWhereItIs) {
    Load();
    target->SetPosition({0, 0, 10});
    w.StepSeconds(1, 0.01);
    const Vector3 before = rig->CurrentPosition();
    // From the next frame on the fixture's target pointer must not be used, which is why the rest
    // of the test looks only at the rig.
    engine::Object::Destroy(&target->Owner());
    w.StepSeconds(1, 0.01);
    EXPECT_EQ(rig->TrackedTargetTransform()->Name(), "CameraTrackedTarget");
    EXPECT_NEAR((rig->CurrentPosition() - before).Magnitude(), 0.0f, 1e-3f);
}

TEST_F(TargetCameraTest, EnablingSnapsToTheTargetAndRecenteringToo) {
    Load();
    Settle();
    // The target moves while the rig is off, and no frame follows the enabling, so the new
    // position can only come from a snap made on enabling.
    rig->SetEnabled(false);
    target->SetPosition({0, 0, 30});
    rig->SetEnabled(true);
    EXPECT_EQ(rig->CurrentPosition(), Vector3(0, 0, 30));

    target->SetPosition({0, 0, 60});
    rig->ForceRecenterPosition();
    EXPECT_EQ(rig->CurrentPosition(), Vector3(0, 0, 60));
    EXPECT_EQ(pivot->LocalPosition(), Vector3(0, 0, 60));
}

TEST_F(TargetCameraTest, AnglesDistanceAndHeight) {
    Load();
    Settle();
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);
    // Angles are read back in the range 0 to 360, so -20 becomes 340 and -10 becomes 350. Setting
    // one of them has to leave the other as it was.
    rig->SetYaw(-20);
    EXPECT_NEAR(rig->Yaw(), 340.0f, 1e-3f);
    EXPECT_NEAR(rig->Pitch(), 30.0f, 1e-3f);
    rig->SetPitch(-10);
    EXPECT_NEAR(rig->Pitch(), 350.0f, 1e-3f);
    EXPECT_NEAR(rig->Yaw(), 340.0f, 1e-3f);

    rig->SetDistance(18);
    EXPECT_FLOAT_EQ(rig->Distance(), 18.0f);
    // Distance is stored as the arm's negative local z, behind the pivot, with no field of its own
    // to fall out of step.
    EXPECT_FLOAT_EQ(rig->PositionTransform()->LocalPosition().z, -18.0f);

    // The height written by hand lasts until the next late frame.
    rig->SetTargetHeight(5);
    EXPECT_FLOAT_EQ(pivot->LocalPosition().y, 5.0f);
    w.Step(0.01);
    EXPECT_FLOAT_EQ(rig->TargetHeight(), rig->CurrentPosition().y);
}

TEST_F(TargetCameraTest, ColoursGoToTheMainAndReflectionCameras) {
    Load();
    // The background goes to the main camera and the sky to the reflection camera. Different
    // colours are used so that a mix-up would show.
    rig->SetBackgroundColor({1, 0, 0, 1});
    rig->SetSkyColor({0, 0, 1, 1});
    EXPECT_EQ(rig->MainCamera()->BackgroundColor(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(rig->ReflectionCamera()->BackgroundColor(), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(rig->BackgroundColor(), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(rig->SkyColor(), engine::Color(0, 0, 1, 1));
    EXPECT_EQ(rig->ReflectionSurface(), nullptr);
}

TEST_F(TargetCameraTest, AMissingPartIsNamedNotCrashedOn) {
    // The scene is loaded without its arm reference. The missing field is logged by name on
    // loading, and only what needs the arm, such as Distance, throws.
    Load(1080, 1920, false);
    EXPECT_TRUE(w.HasLogContaining("TargetCamera on 'Rig' has no arm transform (_positionTransform)."));
    EXPECT_THROW(rig->Distance(), engine::InvalidOperationError);
    w.StepSeconds(0.5, 0.01);  // the rest of the rig still runs
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

}  // namespace

#include "game/camera/FollowCameraWithDelay.h"

#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/GameCharacter.h"

using engine::Vector3;
using engine::testing::TestWorld;

namespace {

// The game, a runner standing still whose one skin aims from a point 0.3 to its right, and a
// follower with tweens of 0.5 s.
struct FollowRig {
    TestWorld w;
    engine::Transform* runner = nullptr;
    engine::Transform* follower = nullptr;

    FollowRig() {
        engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
          {"name": "Game", "components": [{"type": "Game", "fields": {"_player": "runner"}}]},
          {"id": "runner", "name": "Runner", "components": [{"type": "GameCharacter"},
             {"type": "PlayerInfo", "fields": {"_skins": ["skin"]}}],
           "children": [{"id": "skin", "name": "Skin", "components": [{"type": "CharacterSkin", "fields": {"Target": "aim"}}],
             "children": [{"id": "aim", "name": "Aim", "transform": {"position": [0.3, 1, 0]}}]}]},
          {"name": "Follower", "components": [{"type": "FollowCameraWithDelay", "fields": {"_followSpeed": 0.5}}]}
        ]})",
                                      "follow.json");
        runner = &w.GetWorld().FindObject("Runner")->GetTransform();
        runner->Owner().GetComponent<game::GameCharacter>()->SetMoveSpeed(0);
        follower = &w.GetWorld().FindObject("Follower")->GetTransform();
    }
    float X() const { return follower->Position().x; }
};

}  // namespace

TEST(FollowCameraWithDelayTest, CloserThanTheThresholdNothingMoves) {
    FollowRig rig;
    rig.follower->SetPosition(Vector3(0.3f - 0.005f, 0, 0));
    rig.w.StepFrames(10);
    EXPECT_FLOAT_EQ(rig.X(), 0.3f - 0.005f);
    EXPECT_EQ(engine::Tweens::Kill(*rig.follower), 0);
}

TEST(FollowCameraWithDelayTest, AGapStartsAFreshLinearTweenEveryLateFrameThatTrailsThePlayer) {
    FollowRig rig;
    rig.follower->SetPosition(Vector3(-2, 0, 0));
    rig.w.Step();
    // A tween made in the late frame covers its first frame's time at its next step.
    EXPECT_FLOAT_EQ(rig.X(), -2.0f);
    rig.w.Step(0.1);
    // Each tween replaces the one before: only one runs on the follower.
    const float afterOne = rig.X();
    EXPECT_GT(afterOne, -2.0f);
    EXPECT_LT(afterOne, 0.3f);
    // Linear over 0.5 s from where it stood: 1/5 of the gap in 0.1 s.
    EXPECT_NEAR(afterOne, -2.0f + 2.3f * 0.1f / 0.5f, 0.02f);

    // The player steps aside; the follower trails it and settles within the threshold, although
    // the aiming point's own local x never changes (it is the runner that moves).
    rig.runner->SetPosition(Vector3(1.5f, 0, 0));
    rig.w.StepSeconds(0.2);
    EXPECT_LT(rig.X(), 1.8f - 0.05f);
    rig.w.StepSeconds(4);
    EXPECT_NEAR(rig.X(), 1.8f, 0.01f);
}

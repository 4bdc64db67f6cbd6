// The runner's and the enemy's clips as the game plays them: a run that loops without a hitch and
// an enemy that is posed, not left in its rest pose, before, during and after the fight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorControllerAsset.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/AnimatorHash.h"

namespace game {
namespace {

using engine::AnimationClip;
using engine::testing::TestWorld;

std::shared_ptr<const AnimationClip> FindClip(const engine::AnimatorController& controller, const std::string& name) {
    for (const auto& layer : controller.Layers())
        for (const auto& state : layer.states)
            for (const auto& motion : state.motions)
                if (motion.clip && motion.clip->Name() == name) return motion.clip;
    return nullptr;
}

std::shared_ptr<const engine::AnimatorController> Controller(const char* path) {
    auto* asset = engine::Resources::Load<engine::AnimatorControllerAsset>(path);
    if (asset == nullptr) throw std::runtime_error(std::string("no ") + path);
    return asset->Controller();
}

// A looping clip must join its end to its start: the same pose, and the same motion, or the
// runner hitches once a stride.
void ExpectSeamless(const AnimationClip& clip) {
    ASSERT_TRUE(clip.Loop());
    for (const AnimationClip::TransformTrack& track : clip.TransformTracks()) {
        for (int c = 0; c < 3; ++c) {
            if (!track.animated[c]) continue;
            SCOPED_TRACE(track.path + " component " + std::to_string(c));
            const std::vector<engine::Keyframe>& keys = track.curves[c].Keys();
            ASSERT_GE(keys.size(), 2u);
            EXPECT_FLOAT_EQ(keys.back().time, clip.Length());
            EXPECT_FLOAT_EQ(keys.front().value, keys.back().value);
            // The slope leaving the first key is the slope arriving at the last (degrees or metres
            // per second): a curve keyed as a wave but smoothed as an open one reverses here.
            EXPECT_NEAR(keys.front().outTangent, keys.back().inTangent, 0.01f);
        }
    }
}

TEST(CharacterPosesTest, EveryLoopOfTheRunnerAndTheEnemyJoinsWithoutAJumpOrAKink) {
    TestWorld w;
    for (const char* path : {"Animation/Runner", "Animation/Enemy"}) {
        SCOPED_TRACE(path);
        const auto controller = Controller(path);
        std::vector<std::string> loops;
        for (const auto& layer : controller->Layers())
            for (const auto& state : layer.states)
                for (const auto& motion : state.motions)
                    if (motion.clip && motion.clip->Loop()) {
                        SCOPED_TRACE(motion.clip->Name());
                        loops.push_back(motion.clip->Name());
                        ExpectSeamless(*motion.clip);
                    }
        EXPECT_GE(loops.size(), 2u);
    }
    // The loops that are always on screen.
    EXPECT_NE(FindClip(*Controller("Animation/Runner"), "Run"), nullptr);
    EXPECT_NE(FindClip(*Controller("Animation/Enemy"), "Idle"), nullptr);
    EXPECT_NE(FindClip(*Controller("Animation/Enemy"), "Fly"), nullptr);
}

TEST(CharacterPosesTest, TheRunSwingsEachArmAgainstItsLegAndBendsTheKnees) {
    TestWorld w;
    const auto run = FindClip(*Controller("Animation/Runner"), "Run");
    ASSERT_NE(run, nullptr);
    std::map<std::string, const engine::AnimationCurve*> pitch;
    for (const AnimationClip::TransformTrack& track : run->TransformTracks())
        if (track.property == engine::TransformProperty::LocalRotation && track.animated[0])
            pitch[track.path] = &track.curves[0];
    const std::string hips = "Model/Hips", arms = "Model/Hips/Torso";
    for (const char side : {'L', 'R'}) {
        SCOPED_TRACE(side);
        const std::string s(1, side);
        const auto* leg = pitch[hips + "/Leg " + s];
        const auto* knee = pitch[hips + "/Leg " + s + "/Knee " + s];
        const auto* arm = pitch[arms + "/Arm " + s];
        ASSERT_TRUE(leg && knee && arm);
        float legArm = 0, kneeLow = 1e9f, kneeHigh = -1e9f;
        for (int i = 0; i < 24; ++i) {
            const float t = run->Length() * static_cast<float>(i) / 24;
            legArm += leg->Evaluate(t) * arm->Evaluate(t);
            kneeLow = std::min(kneeLow, knee->Evaluate(t));
            kneeHigh = std::max(kneeHigh, knee->Evaluate(t));
        }
        EXPECT_LT(legArm, 0) << "the arm swings with its own leg";
        EXPECT_GE(kneeLow, 0) << "a knee bends backwards only";
        EXPECT_GT(kneeHigh - kneeLow, 45) << "the knee hardly bends";
    }
}

// The largest angle, in degrees, between any bone's rotation now and in the rest pose.
float LargestTurnFromRest(engine::Transform& model, const std::map<std::string, engine::Quaternion>& rest) {
    float most = 0;
    for (const auto& [path, rotation] : rest) {
        engine::Transform* bone = model.Find(path);
        if (bone == nullptr) continue;
        most = std::max(most, engine::Quaternion::Angle(bone->LocalRotation(), rotation));
    }
    return most;
}

TEST(CharacterPosesTest, TheEnemyIsPosedAtGuardWhenHitInFlightAndWhereItLands) {
    TestWorld w;
    engine::Template* t = engine::Resources::Load("Templates/Track/Enemy");
    ASSERT_NE(t, nullptr);
    engine::SceneObject& enemy = t->Instantiate();
    engine::Transform& model = *enemy.GetTransform().Find("Model");
    const char* const bones[] = {"Hips",
                                 "Hips/Torso",
                                 "Hips/Torso/Arm L",
                                 "Hips/Torso/Arm R",
                                 "Hips/Torso/Arm L/Elbow L",
                                 "Hips/Torso/Arm R/Elbow R",
                                 "Hips/Leg L",
                                 "Hips/Leg R",
                                 "Hips/Leg L/Knee L",
                                 "Hips/Leg R/Knee R"};
    std::map<std::string, engine::Quaternion> rest;
    for (const char* bone : bones) {
        engine::Transform* b = model.Find(bone);
        ASSERT_NE(b, nullptr) << bone;
        rest[bone] = b->LocalRotation();
    }
    auto& animator = *enemy.GetComponent<engine::Animator>();
    // The pose of each arm and leg away from the rest pose, one moment after another.
    auto limbsPosed = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const char* limb : {"Hips/Torso/Arm L", "Hips/Torso/Arm R", "Hips/Leg L", "Hips/Leg R"}) {
            engine::Transform* b = model.Find(limb);
            EXPECT_GT(engine::Quaternion::Angle(b->LocalRotation(), rest[limb]), 3.0f) << limb;
        }
        EXPECT_GT(LargestTurnFromRest(model, rest), 20.0f);
    };

    w.StepSeconds(0.8);
    limbsPosed("at guard");
    const engine::Vector3 armAtGuard = model.Find("Hips/Torso/Arm L/Elbow L")->Position();

    animator.SetTrigger(AnimatorHash::Lose);
    w.StepSeconds(1.0);
    EXPECT_TRUE(animator.CurrentStateInfo(0).IsName("Fly"));
    limbsPosed("in flight");
    // Not the guard again: the arms are thrown up and out.
    const engine::Vector3 armInFlight = model.Find("Hips/Torso/Arm L/Elbow L")->Position();
    EXPECT_GT((armInFlight - armAtGuard).Magnitude(), 0.2f);

    animator.SetTrigger(AnimatorHash::Land);
    w.StepSeconds(1.0);
    EXPECT_TRUE(animator.CurrentStateInfo(0).IsName("Land"));
    limbsPosed("on the ground");
    // Lying down: the hips turned over most of the way, onto the back.
    EXPECT_GT(engine::Quaternion::Angle(model.Find("Hips")->LocalRotation(), rest["Hips"]), 70.0f);
}

}  // namespace
}  // namespace game

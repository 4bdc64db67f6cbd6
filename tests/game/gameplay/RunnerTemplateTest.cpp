#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"

namespace game {
namespace {

using engine::AnimatorParameterType;
using engine::SceneObject;
using engine::testing::TestWorld;

class RunnerTemplateTest : public ::testing::Test {
protected:
    RunnerTemplateTest() {
        engine::Template* t = engine::Resources::Load("Templates/Runner");
        if (t == nullptr) throw std::runtime_error("no Templates/Runner");
        runner = &t->Instantiate();
        tw.Step();
    }
    SceneObject& Skin(int i) {
        engine::Transform* skin = runner->GetTransform().Find("Skins/Skin " + std::to_string(i));
        if (skin == nullptr) throw std::runtime_error("no skin " + std::to_string(i));
        return skin->Owner();
    }

    TestWorld tw;
    SceneObject* runner = nullptr;
};

TEST_F(RunnerTemplateTest, TheRootCarriesTheRunnerAndItsCollidersAreItsChildren) {
    EXPECT_NE(runner->GetComponent<GameCharacter>(), nullptr);
    EXPECT_NE(runner->GetComponent<PlayerInfo>(), nullptr);
    ASSERT_NE(runner->GetComponent<PlayerInput>(), nullptr);
    EXPECT_GT(runner->GetComponent<PlayerInput>()->XThreshHold(), 0.0f);

    // Track triggers look for the runner on the parent of the collider that entered; a wall
    // counts the contacts one after another, so the colliders stand one behind the other.
    std::vector<float> zs;
    for (std::size_t i = 0; i < runner->GetTransform().ChildCount(); ++i) {
        engine::Transform& child = runner->GetTransform().GetChild(i);
        if (child.Owner().GetComponent<engine::Collider>() == nullptr) continue;
        EXPECT_FALSE(child.Owner().GetComponent<engine::Collider>()->IsTrigger());
        zs.push_back(child.LocalPosition().z);
    }
    ASSERT_GE(zs.size(), 5u);
    for (std::size_t i = 1; i < zs.size(); ++i) EXPECT_LT(zs[i], zs[i - 1]);
}

TEST_F(RunnerTemplateTest, FourSkinsOfIncreasingSizeEachWithEveryGearPieceHidden) {
    const char* const sets[] = {"Grapplor", "Dance", "Cat"};
    const char* const places[] = {"Hips/Torso/Head/{} Head",      "Hips/Torso/{} Chest",  "Hips/Torso/Arm L/{} Glove L",
                                  "Hips/Torso/Arm R/{} Glove R", "Hips/Leg L/{} Foot L", "Hips/Leg R/{} Foot R"};
    float lastScale = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SceneObject& skin = Skin(i);
        EXPECT_EQ(skin.ActiveSelf(), i == 0);
        EXPECT_GT(skin.GetTransform().LocalScale().y, lastScale);
        lastScale = skin.GetTransform().LocalScale().y;
        EXPECT_NE(skin.GetTransform().Find("Target"), nullptr);
        EXPECT_NE(skin.GetComponent<engine::Animator>(), nullptr);
        engine::Transform* body = skin.GetTransform().Find("Hips/Torso/Body");
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->Owner().GetComponent<engine::SkinnedMeshRenderer>(), nullptr);
        // The dressing swaps entries 1 and 2 of the body's material list.
        EXPECT_GE(body->Owner().GetComponent<engine::SkinnedMeshRenderer>()->SharedMaterials().size(), 3u);
        for (const char* set : sets)
            for (const char* place : places) {
                std::string path = place;
                path.replace(path.find("{}"), 2, set);
                engine::Transform* piece = skin.GetTransform().Find(path);
                ASSERT_NE(piece, nullptr) << path;
                EXPECT_FALSE(piece->Owner().ActiveSelf()) << path;
                EXPECT_GT(piece->ChildCount(), 0u) << path;  // something to show
            }
    }
}

TEST_F(RunnerTemplateTest, TheSkinAnimatorsDefineTheGamesParametersByNameAndKind) {
    const std::pair<int32_t, AnimatorParameterType> wanted[] = {
        {AnimatorHash::IsMoving, AnimatorParameterType::Bool}, {AnimatorHash::MoveSpeed, AnimatorParameterType::Float},
        {AnimatorHash::LimpingLegs, AnimatorParameterType::Float}, {AnimatorHash::Hit, AnimatorParameterType::Trigger},
        {AnimatorHash::Win, AnimatorParameterType::Trigger},       {AnimatorHash::Lose, AnimatorParameterType::Trigger},
        {AnimatorHash::Land, AnimatorParameterType::Trigger}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& skin = Skin(i);
        skin.SetActive(true);  // the animator takes its controller when the model is first shown
        const auto& controller = skin.GetComponent<engine::Animator>()->Controller();
        ASSERT_NE(controller, nullptr);
        for (const auto& [id, type] : wanted) {
            const int32_t index = controller->FindParameter(id);
            ASSERT_GE(index, 0) << id;
            EXPECT_EQ(controller->Parameters()[static_cast<std::size_t>(index)].type, type) << id;
        }
    }
    EXPECT_EQ(tw.CountLogs(engine::LogType::Error), 0u);
}

class RunnerAnimationTest : public RunnerTemplateTest {
protected:
    engine::Animator& Anim() { return *Skin(0).GetComponent<engine::Animator>(); }
    std::string Playing() {
        const auto clips = Anim().CurrentClips(0);
        return clips.empty() ? std::string("-") : std::string(clips[0].clip->Name());
    }
};

TEST_F(RunnerAnimationTest, RunsWhenMovingPunchesOnHitAndLimpsByTheWrongGearCount) {
    EXPECT_EQ(Playing(), "Idle");
    Anim().SetBool(AnimatorHash::IsMoving, true);
    tw.StepSeconds(0.3);
    EXPECT_EQ(Playing(), "Run");

    Anim().SetTrigger(AnimatorHash::Hit);
    tw.StepSeconds(0.1);
    EXPECT_EQ(Playing(), "WallPunch");  // what a wall asks before it makes the runner punch again
    tw.StepSeconds(0.6);
    EXPECT_EQ(Playing(), "Run");

    Anim().SetFloat(AnimatorHash::LimpingLegs, 2);
    tw.Step();
    EXPECT_EQ(Playing(), "Limp");
    Anim().SetFloat(AnimatorHash::LimpingLegs, 1);
    tw.Step();
    ASSERT_EQ(Anim().CurrentClips(0).size(), 2u);
    EXPECT_FLOAT_EQ(Anim().CurrentClips(0)[0].weight, 0.5f);

    // The level end stops the run.
    Anim().SetBool(AnimatorHash::IsMoving, false);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Playing(), "Idle");
}

TEST_F(RunnerAnimationTest, TheEndOfTheLevelWinsOrLosesAndFallsAfterLosing) {
    Anim().SetBool(AnimatorHash::IsMoving, true);
    tw.StepSeconds(0.3);
    Anim().SetBool(AnimatorHash::IsMoving, false);
    Anim().SetTrigger(AnimatorHash::Lose);
    Anim().SetTrigger(AnimatorHash::Land);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Playing(), "Lose");
    tw.StepSeconds(1.0);
    EXPECT_EQ(Playing(), "Land");
    tw.StepSeconds(2.0);
    EXPECT_EQ(Playing(), "Land");

    Anim().SetTrigger(AnimatorHash::Win);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Playing(), "Win");
    tw.StepSeconds(3.0);
    EXPECT_EQ(Playing(), "Win");
}

}  // namespace
}  // namespace game

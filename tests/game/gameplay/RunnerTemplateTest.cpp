/*
 * Instantiates the runner template and checks what the game code relies on: the components on its
 * root, the order of its colliders, the places of skins and gear, and the parameters and states of
 * its animators. The fixture creates one runner and steps a single frame before a test body
 * starts. The animation tests build on the same fixture and drive the first skin's animator
 * directly, setting parameters, stepping time and reading which clip plays.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/Gear.h"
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
        // A constructor cannot use the ASSERT macros, which return from the function, so a missing
        // template throws instead.
        engine::Template* t = engine::Resources::Load("Templates/Runner");
        if (t == nullptr) throw std::runtime_error("no Templates/Runner");
        runner = &t->Instantiate();
        tw.Step();
    }
    // Takes the index from 0 to 3 that is part of the skin's object name. It throws on a missing
    // skin because it has to return a reference.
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
        // Children without a collider do not count towards the order checked below.
        if (child.Owner().GetComponent<engine::Collider>() == nullptr) continue;
        EXPECT_FALSE(child.Owner().GetComponent<engine::Collider>()->IsTrigger());
        zs.push_back(child.LocalPosition().z);
    }
    ASSERT_GE(zs.size(), 5u);
    // Each collider must lie strictly behind the one before it in child order; two at the same z
    // fail.
    for (std::size_t i = 1; i < zs.size(); ++i) EXPECT_LT(zs[i], zs[i - 1]);
}

TEST_F(RunnerTemplateTest, FourSkinsOfIncreasingSizeEachWithEveryGearPieceHiddenInItsPlace) {
    const PlayerInfo& info = *runner->GetComponent<PlayerInfo>();
    // Fatal on a mismatch, because the loop below indexes entries 0 to 3 of this list.
    ASSERT_EQ(info.Skins().size(), 4u);
    // Gloves and feet hang from the elbows and knees, so they follow the bent limbs.
    const char* const places[] = {"Model/Hips/Torso/Head/{} Head",
                                  "Model/Hips/Torso/{} Chest",
                                  "Model/Hips/Torso/Arm L/Elbow L/{} Glove L",
                                  "Model/Hips/Torso/Arm R/Elbow R/{} Glove R",
                                  "Model/Hips/Leg L/Knee L/{} Foot L",
                                  "Model/Hips/Leg R/Knee R/{} Foot R"};
    // Runs parallel to the paths above and shares their index k. Gloves and Foot appear twice
    // because the left and right pieces fill the same slot.
    const Gear::SlotType slots[] = {Gear::SlotType::Head,   Gear::SlotType::Chest, Gear::SlotType::Gloves,
                                    Gear::SlotType::Gloves, Gear::SlotType::Foot,  Gear::SlotType::Foot};
    float lastScale = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SceneObject& skinObject = Skin(i);
        const CharacterSkin* skin = info.Skins()[static_cast<std::size_t>(i)].Get();
        ASSERT_EQ(skin, skinObject.GetComponent<CharacterSkin>());
        // Only skin 0 is shown at first; the others wait inactive under the same parent.
        EXPECT_EQ(skinObject.ActiveSelf(), i == 0);
        // Strictly larger than the skin before. As lastScale starts at 0, the first skin's height
        // scale must be positive.
        EXPECT_GT(skinObject.GetTransform().LocalScale().y, lastScale);
        lastScale = skinObject.GetTransform().LocalScale().y;

        EXPECT_EQ(skin->Animator(), skinObject.GetComponent<engine::Animator>());
        // The aiming point holds the model, so punching its scale squashes and stretches it.
        ASSERT_NE(skin->Target(), nullptr);
        EXPECT_EQ(skin->Target(), skinObject.GetTransform().Find("Model"));
        ASSERT_NE(skin->Mesh(), nullptr);
        EXPECT_EQ(&skin->Mesh()->GetTransform(), skinObject.GetTransform().Find("Model/Hips/Torso/Body"));
        // The dressing swaps entries 1 and 2 of the body's material list.
        EXPECT_GE(skin->Mesh()->SharedMaterials().size(), 3u);

        for (const Gear::GearSet set : {Gear::GearSet::Grapplor, Gear::GearSet::Dance, Gear::GearSet::Cat}) {
            const CharacterSkin::GearArray* pieces = skin->GetSet(set);
            ASSERT_NE(pieces, nullptr);
            for (std::size_t k = 0; k < CharacterSkin::PiecesPerSet; ++k) {
                // The two characters {} give way to the set's name, which yields the path of piece
                // k below the skin. A skin's array must therefore keep the order head, chest, left
                // glove, right glove, left foot, right foot; a swapped left and right would fail
                // the transform comparison.
                std::string path = places[k];
                path.replace(path.find("{}"), 2, Gear::GearSetName(set));
                const Gear* gear = (*pieces)[k].Get();
                ASSERT_NE(gear, nullptr) << path;
                EXPECT_EQ(&gear->GetTransform(), skinObject.GetTransform().Find(path)) << path;
                EXPECT_EQ(gear->Set(), set) << path;
                EXPECT_EQ(gear->Slot(), slots[k]) << path;
                EXPECT_NE(gear->Icon(), nullptr) << path;
                EXPECT_FALSE(gear->Owner().ActiveSelf()) << path;
                EXPECT_GT(gear->GetTransform().ChildCount(), 0u) << path;  // something to show
            }
        }
    }
    // The counts cover the whole life of this test's world, so complaints logged while the
    // template was instantiated fail here too.
    EXPECT_EQ(tw.CountLogs(engine::LogType::Error), 0u);
    EXPECT_EQ(tw.CountLogs(engine::LogType::Warning), 0u);
}

TEST_F(RunnerTemplateTest, TheFirstSkinRunsFromTheStart) {
    tw.StepSeconds(0.5);
    const CharacterSkin* skin = runner->GetComponent<GameCharacter>()->Skin();
    ASSERT_NE(skin, nullptr);
    // Compares addresses: the character must use this very skin object, not one that merely looks
    // the same.
    EXPECT_EQ(&skin->Owner(), &Skin(0));
    EXPECT_TRUE(skin->Animator()->CurrentStateInfo(0).IsName("Run"));
    EXPECT_EQ(tw.CountLogs(engine::LogType::Warning), 0u);
}

TEST_F(RunnerTemplateTest, TheSkinAnimatorsDefineTheGamesParametersByNameAndKind) {
    // Both the id and the kind must match, as the game sets these parameters by hash through the
    // setter for their kind.
    const std::pair<int32_t, AnimatorParameterType> wanted[] = {
        {AnimatorHash::IsMoving, AnimatorParameterType::Bool},
        {AnimatorHash::MoveSpeed, AnimatorParameterType::Float},
        {AnimatorHash::LimpingLegs, AnimatorParameterType::Float},
        {AnimatorHash::Hit, AnimatorParameterType::Trigger},
        {AnimatorHash::Win, AnimatorParameterType::Trigger},
        {AnimatorHash::Lose, AnimatorParameterType::Trigger},
        {AnimatorHash::Land, AnimatorParameterType::Trigger}};
    for (int i = 0; i < 4; ++i) {
        SceneObject& skin = Skin(i);
        skin.SetActive(true);  // the animator takes its controller when the model is first shown
        const auto& controller = skin.GetComponent<engine::Animator>()->Controller();
        ASSERT_NE(controller, nullptr);
        for (const auto& [id, type] : wanted) {
            // A missing parameter gives a negative index, so the check has to stop the test before
            // the index is cast to an unsigned type.
            const int32_t index = controller->FindParameter(id);
            ASSERT_GE(index, 0) << id;
            EXPECT_EQ(controller->Parameters()[static_cast<std::size_t>(index)].type, type) << id;
        }
    }
    EXPECT_EQ(tw.CountLogs(engine::LogType::Error), 0u);
}

class RunnerAnimationTest : public RunnerTemplateTest {
protected:
    // Skin 0 is the one that is active from the start, so its animator advances as the world
    // steps.
    engine::Animator& Anim() { return *Skin(0).GetComponent<engine::Animator>(); }
    // Names the first clip on layer 0, even when several are blended. With no clip it gives "-",
    // so a comparison fails with a readable message instead of reading an empty list.
    std::string Playing() {
        const auto clips = Anim().CurrentClips(0);
        return clips.empty() ? std::string("-") : std::string(clips[0].clip->Name());
    }
};

TEST_F(RunnerAnimationTest, RunsWhenMovingPunchesOnHitAndLimpsByTheWrongGearCount) {
    tw.StepSeconds(0.3);
    EXPECT_EQ(Playing(), "Run");

    // The trigger is set once and nothing resets it: the punch shows 0.1 s later, and by 0.7 s the
    // animator has found its own way back to the run.
    Anim().SetTrigger(AnimatorHash::Hit);
    tw.StepSeconds(0.1);
    EXPECT_EQ(Playing(), "WallPunch");  // what a wall asks before it makes the runner punch again
    tw.StepSeconds(0.6);
    EXPECT_EQ(Playing(), "Run");

    // The value blends the run with the limp. At 2 the limp comes first in the list; at 1, halfway
    // between 0 and 2, two clips play and the first weighs 1 / 2 = 0.5.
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
    tw.StepSeconds(0.3);
    Anim().SetBool(AnimatorHash::IsMoving, false);
    // Both triggers are set before any time passes. Lose is taken first and Land stays pending
    // until the losing clip gives way to it: Lose plays at 0.5 s, Land at 1.5 s.
    Anim().SetTrigger(AnimatorHash::Lose);
    Anim().SetTrigger(AnimatorHash::Land);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Playing(), "Lose");
    tw.StepSeconds(1.0);
    EXPECT_EQ(Playing(), "Land");
    // Land is an end pose: two more seconds do not lead out of it.
    tw.StepSeconds(2.0);
    EXPECT_EQ(Playing(), "Land");

    // Win can still be reached from the landed state, and it holds in the same way.
    Anim().SetTrigger(AnimatorHash::Win);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Playing(), "Win");
    tw.StepSeconds(3.0);
    EXPECT_EQ(Playing(), "Win");
}

}  // namespace
}  // namespace game

#include "game/gameplay/GameCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/CharacterSkin.h"

namespace game {
namespace {

using engine::Vector3;
using engine::testing::TestWorld;

class GameCharacterTest : public ::testing::Test {
protected:
    GameCharacterTest() {
        runner = &tw.Create("Runner");
        character = &runner->AddComponent<GameCharacter>();
        tw.Step();  // the first frame reads no time
    }
    engine::Transform& T() { return runner->GetTransform(); }

    TestWorld tw;
    engine::SceneObject* runner = nullptr;
    GameCharacter* character = nullptr;
};

TEST_F(GameCharacterTest, RunsAlongItsFacingOnScaledTime) {
    EXPECT_FLOAT_EQ(character->MoveSpeed(), GameCharacter::BaseMoveSpeed);
    tw.StepSeconds(1.0);
    EXPECT_NEAR(T().Position().z, 10.0f, 1e-3f);

    T().SetEulerAngles({0, 90, 0});
    tw.StepSeconds(0.5);
    EXPECT_NEAR(T().Position().x, 5.0f, 1e-3f);

    engine::Time::SetTimeScale(0);
    tw.StepSeconds(1.0);
    EXPECT_NEAR(T().Position().x, 5.0f, 1e-3f);
    engine::Time::SetTimeScale(0.5f);
    tw.StepSeconds(1.0);
    EXPECT_NEAR(T().Position().x, 10.0f, 1e-3f);
}

TEST_F(GameCharacterTest, StaysOnTheGroundPlaneAtTheEndOfEveryFrameButTheJumpArcStands) {
    T().SetPosition({1, 3, 2});
    tw.Step();
    EXPECT_EQ(T().Position().y, 0.0f);

    const Vector3 start = T().Position();
    const Vector3 landing(3, 0, 40);
    character->Jump(landing);
    float lastZ = start.z;
    float highest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        tw.Step();
        highest = std::max(highest, T().Position().y);
        EXPECT_GE(T().Position().z, lastZ);
        lastZ = T().Position().z;
    }
    // Half way through the 1.5 s arc the runner is near its top, 20 up.
    EXPECT_NEAR(highest, GameCharacter::JumpHeight, 1.0f);
    EXPECT_TRUE(character->IsJumping());
    tw.StepSeconds(0.55);
    EXPECT_FALSE(character->IsJumping());
    EXPECT_EQ(T().Position().y, 0.0f);
    EXPECT_NEAR(T().Position().x, landing.x, 0.01f);
    // Landed on the point and running again along +z.
    EXPECT_GT(T().Position().z, landing.z);
    EXPECT_LT(T().Position().z, landing.z + 0.6f);
}

TEST_F(GameCharacterTest, ATurnStopsTheRunForHalfASecondAndTurnsTheShortestWay) {
    T().SetEulerAngles({0, 300, 0});
    character->Rotate({0, 10, 0});
    const Vector3 at = T().Position();
    tw.StepSeconds(0.25);
    EXPECT_EQ(T().Position(), at);
    EXPECT_TRUE(character->IsTurning());
    // Half of the 70 degrees from 300 to 10 (through 0), not 145 back the long way.
    EXPECT_NEAR(T().EulerAngles().y, 335.0f, 1.0f);
    tw.StepSeconds(0.3);
    EXPECT_FALSE(character->IsTurning());
    EXPECT_NEAR(T().EulerAngles().y, 10.0f, 1e-3f);
    EXPECT_GT((T().Position() - at).Magnitude(), 0.1f);

    // Absolute orientations: a second right turn leaves the facing where the first one put it.
    character->Rotate({0, 90, 0});
    tw.StepSeconds(0.6);
    character->Rotate({0, 90, 0});
    tw.StepSeconds(0.6);
    EXPECT_NEAR(T().EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(GameCharacterTest, SpeedChangesDuringATurnOrAJumpAreKept) {
    struct Case {
        const char* what;
        float newSpeed;
        bool jump;
    };
    for (const Case c : {Case{"god mode mid-turn", 25, false}, Case{"failed mid-turn", 0, false},
                         Case{"god mode mid-jump", 25, true}, Case{"level end mid-jump", 0, true}}) {
        SCOPED_TRACE(c.what);
        character->SetMoveSpeed(GameCharacter::BaseMoveSpeed);
        T().SetPositionAndRotation({0, 0, 0}, engine::Quaternion::Identity());
        if (c.jump)
            character->Jump({0, 0, 5});
        else
            character->Rotate({0, 0, 0});
        tw.StepSeconds(0.2);
        // Held, but the speed reads the run's.
        EXPECT_FLOAT_EQ(character->MoveSpeed(), GameCharacter::BaseMoveSpeed);
        character->SetMoveSpeed(c.newSpeed);
        tw.StepSeconds(c.jump ? 1.4 : 0.4);
        ASSERT_FALSE(character->IsJumping() || character->IsTurning());
        const float z = T().Position().z;
        tw.StepSeconds(1.0);
        EXPECT_NEAR(T().Position().z - z, c.newSpeed, 1e-2f);
    }
}

TEST_F(GameCharacterTest, TheRunnersOtherCollidersDoNotRestartATurnOrAJump) {
    character->Rotate({0, 90, 0});
    tw.StepSeconds(0.3);
    character->Rotate({0, 90, 0});  // the next collider in the same zone
    tw.StepSeconds(0.25);
    EXPECT_FALSE(character->IsTurning());
    EXPECT_NEAR(T().EulerAngles().y, 90.0f, 1e-3f);

    // Another orientation replaces the running turn.
    character->Rotate({0, 0, 0});
    tw.StepSeconds(0.25);
    character->Rotate({0, 180, 0});
    tw.StepSeconds(0.3);
    EXPECT_TRUE(character->IsTurning());
    tw.StepSeconds(0.25);
    EXPECT_FALSE(character->IsTurning());
    EXPECT_NEAR(T().EulerAngles().y, 180.0f, 1e-3f);

    const Vector3 from = T().Position();
    character->Jump(from + Vector3(0, 0, -10));
    tw.StepSeconds(1.0);
    character->Jump(from + Vector3(0, 0, -40));  // in the air: ignored
    tw.StepSeconds(0.55);
    EXPECT_FALSE(character->IsJumping());
    EXPECT_NEAR(T().Position().z, from.z - 10.0f, 0.6f);
}

// Two skins with their animators on the runner controller, as the runner template has them.
class SkinTest : public ::testing::Test {
protected:
    SkinTest() {
        const auto roots = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
            {"id": "runner", "name": "Runner", "components": [{"type": "GameCharacter"}], "children": [
              {"id": "a", "name": "Skin A",
               "components": [{"type": "Animator", "id": "animA", "fields": {"_controller": "Animation/Runner"}},
                              {"type": "CharacterSkin", "fields": {"Animator": "animA", "Target": "targetA"}}],
               "children": [{"id": "targetA", "name": "Target", "transform": {"position": [0, 1.3, 0]}}]},
              {"id": "b", "name": "Skin B",
               "components": [{"type": "Animator", "id": "animB", "fields": {"_controller": "Animation/Runner"}},
                              {"type": "CharacterSkin", "fields": {"Animator": "animB", "Target": "targetB"}}],
               "children": [{"id": "targetB", "name": "Target", "transform": {"position": [0, 2, 0]}}]}
            ]}]})",
                                                         "skins");
        runner = roots.at(0);
        character = runner->GetComponent<GameCharacter>();
        a = runner->GetTransform().Find("Skin A")->Owner().GetComponent<CharacterSkin>();
        b = runner->GetTransform().Find("Skin B")->Owner().GetComponent<CharacterSkin>();
    }

    TestWorld tw;
    engine::SceneObject* runner = nullptr;
    GameCharacter* character = nullptr;
    CharacterSkin* a = nullptr;
    CharacterSkin* b = nullptr;
};

TEST_F(SkinTest, ANewSkinKeepsTheAimingPointAndStartsRunning) {
    character->SetSkin(a);
    EXPECT_EQ(character->Animator(), a->Animator());
    EXPECT_TRUE(a->Animator()->GetBool(AnimatorHash::IsMoving));
    a->Target()->SetLocalPosition({0.2f, 1.1f, 0.1f});  // where a punch left it

    character->SetSkin(b);
    EXPECT_EQ(character->Skin(), b);
    EXPECT_EQ(b->Target()->LocalPosition(), Vector3(0.2f, 1.1f, 0.1f));
    EXPECT_TRUE(b->Animator()->GetBool(AnimatorHash::IsMoving));
    tw.StepSeconds(0.5);
    EXPECT_TRUE(b->Animator()->CurrentStateInfo(0).IsName("Run"));

    // The same skin again changes nothing.
    b->Animator()->SetBool(AnimatorHash::IsMoving, false);
    character->SetSkin(b);
    EXPECT_FALSE(b->Animator()->GetBool(AnimatorHash::IsMoving));
    // (The stand-in skins have no bones to animate: those warnings are expected.)
    EXPECT_FALSE(tw.HasLogContaining("cannot be set"));
}

TEST(SkinHandOverTest, ASkinHandedOverBeforeItsAnimatorHasItsControllerStillStartsRunning) {
    TestWorld tw;
    // The progression hands the first skin over in its creation hook, which runs before the
    // skin's animator takes its controller (children are created after their parent); a hidden
    // skin's animator has not taken it either.
    const auto roots = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"id": "runner", "name": "Runner", "components": [{"type": "GameCharacter"}], "children": [
          {"id": "a", "name": "Skin A", "active": false,
           "components": [{"type": "Animator", "id": "anim", "fields": {"_controller": "Animation/Runner"}},
                          {"type": "CharacterSkin", "fields": {"Animator": "anim", "Target": "target"}}],
           "children": [{"id": "target", "name": "Target"}]}]}]})",
                                                     "skins");
    GameCharacter* character = roots.at(0)->GetComponent<GameCharacter>();
    engine::SceneObject& skinObject = roots.at(0)->GetTransform().Find("Skin A")->Owner();
    CharacterSkin* skin = skinObject.GetComponent<CharacterSkin>();
    ASSERT_EQ(skin->Animator()->Controller(), nullptr);
    character->SetSkin(skin);
    tw.Step();
    skinObject.SetActive(true);
    tw.StepSeconds(0.5);
    EXPECT_TRUE(skin->Animator()->GetBool(AnimatorHash::IsMoving));
    EXPECT_TRUE(skin->Animator()->CurrentStateInfo(0).IsName("Run"));
    // (The stand-in skins have no bones to animate: those warnings are expected.)
    EXPECT_FALSE(tw.HasLogContaining("cannot be set"));
}

TEST_F(SkinTest, TheLimpBlendsFromTheOldWrongGearCountToTheNewOneInHalfASecond) {
    character->SetSkin(a);
    tw.Step();
    EXPECT_EQ(character->WrongGearCount(), 0.0f);
    character->SetWrongGearCount(2);
    EXPECT_EQ(character->WrongGearCount(), 2.0f);
    tw.StepSeconds(0.25);
    const float mid = a->Animator()->GetFloat(AnimatorHash::LimpingLegs);
    EXPECT_GT(mid, 0.5f);  // the default ease starts fast
    EXPECT_LT(mid, 2.0f);
    tw.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(a->Animator()->GetFloat(AnimatorHash::LimpingLegs), 2.0f);

    // A new count while a blend runs: only the new blend writes, and it ends on the new count.
    character->SetWrongGearCount(0);
    tw.StepSeconds(0.1);
    character->SetWrongGearCount(1);
    tw.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(a->Animator()->GetFloat(AnimatorHash::LimpingLegs), 1.0f);
}

// Zones and walls count a contact as the runner's only when the collider sits directly under the
// runner's root: a collider on the root itself, deeper down or on something else is not.
TEST_F(GameCharacterTest, OfFindsTheRunnerOnlyFromTheCollidersRightUnderItsRoot) {
    engine::SceneObject& body = tw.Create("Body", &T());
    engine::SceneObject& hand = tw.Create("Hand", &body.GetTransform());
    engine::SceneObject& crate = tw.Create("Crate");
    engine::SceneObject& lid = tw.Create("Lid", &crate.GetTransform());
    struct Case {
        const char* name;
        engine::SceneObject* holder;
        GameCharacter* expected;
    };
    const Case cases[] = {{"a child of the root", &body, character},
                          {"the root itself", runner, nullptr},
                          {"a grandchild", &hand, nullptr},
                          {"a child of something else", &lid, nullptr},
                          {"a root of its own", &crate, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Collider& collider = c.holder->AddComponent<engine::BoxCollider>();
        EXPECT_EQ(GameCharacter::Of(collider), c.expected);
    }
}

}  // namespace
}  // namespace game

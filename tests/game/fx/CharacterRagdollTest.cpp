/*
 * Loads a small scene of four limbs and checks how a ragdoll sorts them at start, then how it
 * switches between held and limp. The fixture loads the scene and runs one step before each test
 * body, so the limb lists are already filtered when a test reads them. Those lists run side by
 * side: the collider and the rigidbody at one index belong to the same object. The last test
 * leaves the fixture out and checks a ragdoll with no limbs.
 */
#include "game/fx/CharacterRagdoll.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/BuildSettings.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/Layer.h"

namespace game {
namespace {

using engine::testing::TestWorld;

// Four limbs listed for the ragdoll; the middle two have no body, one after the other, so that
// dropping the first must not skip the second.
const char* const Ragdoll = R"({"version": 1, "objects": [
  {"name": "Ragdoll", "components": [{"type": "CharacterRagdoll", "fields": {"_colliders": ["a", "b", "c", "d"]}}],
   "children": [
     {"name": "A", "transform": {"position": [0, 1, 0]},
      "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "id": "a", "fields": {"_size": [0.2, 0.2, 0.2]}}]},
     {"name": "B", "transform": {"position": [3, 0, 0]}, "components": [{"type": "BoxCollider", "id": "b"}]},
     {"name": "C", "transform": {"position": [6, 0, 0]}, "components": [{"type": "BoxCollider", "id": "c"}]},
     {"name": "D", "transform": {"position": [9, 0, 0]},
      "components": [{"type": "Rigidbody", "fields": {"_drag": 5}}, {"type": "BoxCollider", "id": "d"}]}]}]})";

class CharacterRagdollTest : public ::testing::Test {
protected:
    // The build settings go in before the scene loads, because the ragdoll puts its limbs on a
    // layer that is looked up from the build's layer names.
    CharacterRagdollTest() {
        engine::BuildSettings::Current().ApplyTo(w.GetWorld());
        engine::SceneLoader::LoadText(Ragdoll, "ragdoll.json");
        ragdoll = w.GetWorld().FindObject("Ragdoll")->GetComponent<CharacterRagdoll>();
        w.Step();
    }
    // The physics settings are reset through a static call, not through the world, so a change
    // left behind would reach the tests that run next.
    ~CharacterRagdollTest() override { engine::Physics::ResetSettings(); }

    TestWorld w;
    CharacterRagdoll* ragdoll = nullptr;
};

TEST_F(CharacterRagdollTest, CollidersWithoutABodyAreReportedAndDroppedTheRestStartKinematic) {
    ASSERT_EQ(ragdoll->Colliders().size(), 2u);
    EXPECT_EQ(ragdoll->Colliders()[0]->Name(), "A");
    EXPECT_EQ(ragdoll->Colliders()[1]->Name(), "D");
    EXPECT_EQ(w.CountLogs("No rigidbody attached on collider 'B', ignored for ragdoll."), 1u);
    EXPECT_EQ(w.CountLogs("No rigidbody attached on collider 'C', ignored for ragdoll."), 1u);
    EXPECT_EQ(w.CountLogs(engine::LogType::Warning), 2u);

    // Sizes are asserted before indexing, since a wrong count would make the loop read past the
    // end.
    ASSERT_EQ(ragdoll->Rigidbodies().size(), 2u);
    const int32_t fx = Layer::FXPhysic();
    ASSERT_GE(fx, 0) << "the build's layers name no FXPhysic layer";
    for (std::size_t i = 0; i < 2; ++i) {
        const engine::Rigidbody& body = *ragdoll->Rigidbodies()[i];
        EXPECT_EQ(&body.Owner(), &ragdoll->Colliders()[i]->Owner());
        EXPECT_TRUE(body.IsKinematic());
        // Limb D is authored with a drag of 5, so reading 1 here shows that the setup overwrites
        // the scene's value.
        EXPECT_EQ(body.Drag(), 1.0f);
        EXPECT_EQ(body.AngularDrag(), 1.0f);
        EXPECT_EQ(body.Owner().Layer(), fx);
    }
    EXPECT_FALSE(ragdoll->Toggle());
}

TEST_F(CharacterRagdollTest, ToggleAndTheSharedMaterialGoToEveryLimb) {
    ASSERT_EQ(ragdoll->Colliders().size(), 2u);
    ASSERT_EQ(ragdoll->Rigidbodies().size(), 2u);
    EXPECT_EQ(ragdoll->PhysicMaterial(), nullptr);
    auto rubber = std::make_shared<engine::PhysicMaterial>();
    ragdoll->SetPhysicMaterial(rubber);
    EXPECT_EQ(ragdoll->PhysicMaterial(), rubber);
    for (const auto& collider : ragdoll->Colliders()) EXPECT_EQ(collider->SharedMaterial(), rubber);

    ragdoll->SetToggle(true);
    EXPECT_TRUE(ragdoll->Toggle());
    // Toggle on means limp: physics moves the bodies. Toggle off makes them kinematic again, so
    // both directions are checked on each limb.
    for (const auto& body : ragdoll->Rigidbodies()) EXPECT_FALSE(body->IsKinematic());
    ragdoll->SetToggle(false);
    EXPECT_FALSE(ragdoll->Toggle());
    for (const auto& body : ragdoll->Rigidbodies()) EXPECT_TRUE(body->IsKinematic());
}

TEST_F(CharacterRagdollTest, TestGoesLimpAndKnocksTheFirstLimbBackFromAboveInFront) {
    ragdoll->Test();
    EXPECT_TRUE(ragdoll->Toggle());
    w.Step(0.02);
    w.Step(0.02);
    // The blast stands at (0, 1, 0.5), half a unit in front of limb A: it goes back and up.
    const engine::Vector3 v = ragdoll->Rigidbodies()[0]->Velocity();
    // Limb A sits at (0, 1, 0), level with the blast, so a push straight away from it would run
    // along -z only. The rise in y shows that the blast also lifts.
    EXPECT_LT(v.z, -1.0f);
    EXPECT_GT(v.y, 1.0f);
    // Index 1 is limb D at x = 9, because B and C were dropped. A push from the blast would show
    // along x.
    EXPECT_EQ(ragdoll->Rigidbodies()[1]->Velocity().x, 0.0f);  // out of reach
}

TEST(CharacterRagdollEmptyTest, AnEmptyRagdollIsHarmless) {
    TestWorld w;
    CharacterRagdoll& ragdoll = w.Create("Empty").AddComponent<CharacterRagdoll>();
    w.Step();
    EXPECT_EQ(ragdoll.PhysicMaterial(), nullptr);
    EXPECT_FALSE(ragdoll.Toggle());
    // With no limbs to knock, the call must leave the toggle off, unlike the same call on a filled
    // ragdoll.
    ragdoll.Test();
    EXPECT_FALSE(ragdoll.Toggle());
}

}  // namespace
}  // namespace game

/*
 * Checks how two touching surfaces blend their material values, first as plain arithmetic through
 * PhysicMaterial::Combine and then in a stepped scene. The scene drops a ball that carries a
 * bouncy material next to one that was given none, and compares their vertical speeds after the
 * same number of steps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/Errors.h"
#include "engine/physics/PhysicMaterial.h"
#include "tests/engine/physics/PhysicsScene.h"

using namespace engine;
using namespace physics_test;

namespace {

// The pairs together pin the ranking Average, Minimum, Multiply, Maximum, lowest first: the higher
// mode decides for both sides. With 0.2 and 0.6, Minimum against Multiply gives 0.2 x 0.6 = 0.12.
TEST(PhysicMaterialTest, TheHigherRankedModeCombinesBothSides) {
    using C = PhysicMaterialCombine;
    struct Case {
        C a, b;
        float expected;  // for values 0.2 and 0.6
    };
    const Case cases[] = {
        {C::Average, C::Average, 0.4f},  {C::Average, C::Minimum, 0.2f}, {C::Minimum, C::Multiply, 0.12f},
        {C::Maximum, C::Multiply, 0.6f}, {C::Average, C::Maximum, 0.6f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PhysicMaterial::Combine(0.2f, c.a, 0.6f, c.b), c.expected, 1e-6f);
        EXPECT_NEAR(PhysicMaterial::Combine(0.6f, c.b, 0.2f, c.a), c.expected, 1e-6f) << "symmetric";
    }
    PhysicMaterial m;
    EXPECT_THROW(m.SetBounciness(1.5f), ArgumentOutOfRangeError);
    EXPECT_THROW(m.SetDynamicFriction(-0.1f), ArgumentOutOfRangeError);
}

class MaterialSceneTest : public PhysicsTest {};

TEST_F(MaterialSceneTest, ASharedBouncyMaterialMakesBothBallsBounce) {
    auto rubber = std::make_shared<PhysicMaterial>("Rubber");
    rubber->SetBounciness(1.0f);
    // Maximum outranks the other modes, so the bounciness of 1 wins over whatever lower value the
    // ground brings.
    rubber->SetBounceCombine(PhysicMaterialCombine::Maximum);
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& bouncy = Ball("Bouncy", {-2, 3, 0}, 0.5f);
    SceneObject& dull = Ball("Dull", {2, 3, 0}, 0.5f);
    bouncy.GetComponent<SphereCollider>()->SetSharedMaterial(rubber);
    bouncy.AddComponent<Rigidbody>();
    dull.AddComponent<Rigidbody>();
    // About the moment of the first impact plus a little: the bouncy ball is on its way up again.
    Steps(45);
    EXPECT_GT(bouncy.GetComponent<Rigidbody>()->Velocity().y, 2.0f);
    EXPECT_LT(std::abs(dull.GetComponent<Rigidbody>()->Velocity().y), 0.5f);
    EXPECT_EQ(bouncy.GetComponent<SphereCollider>()->SharedMaterial().get(), rubber.get());
}

}  // namespace

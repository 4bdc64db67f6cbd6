#include "game/track/DestroyableWall.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/components/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/AnimatorHash.h"
#include "library/camera/TargetCamera.h"
#include "tests/game/track/TrackStage.h"

namespace game {
namespace {

using engine::Vector3;
using engine::testing::TestWorld;
using game::testing::TrackStage;

// A wall of three kinematic pieces behind a trigger zone at z = 20, the camera rig, and an enemy
// standing aside with a collider of its own.
const char* const WallPieces = R"(
  {"template": "Templates/[TARGET-CAMERA]", "id": "rig"},
  {"id": "wall", "name": "Wall", "transform": {"position": [0, 0, 20]},
   "components": [{"type": "BoxCollider", "fields": {"_isTrigger": true, "_center": [0, 1, 0], "_size": [3, 3, 1]}},
                  {"type": "DestroyableWall"}],
   "children": [
     {"name": "Piece L", "transform": {"position": [-1, 1, 1]},
      "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"_size": [0.9, 0.9, 0.9]}}]},
     {"name": "Piece M", "transform": {"position": [0, 1, 1]},
      "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"_size": [0.9, 0.9, 0.9]}}]},
     {"name": "Piece R", "transform": {"position": [1, 1, 1]},
      "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"_size": [0.9, 0.9, 0.9]}}]}]},
  {"id": "enemy", "name": "Enemy", "transform": {"position": [10, 0, 0]},
   "components": [{"type": "EnemyCharacter"}, {"type": "BoxCollider", "fields": {"_center": [0, 1, 0]}}]})";

class DestroyableWallTest : public ::testing::Test {
protected:
    DestroyableWallTest() : stage(w, WallPieces) {
        wall = stage.Find("Wall").GetComponent<DestroyableWall>();
        camera = &library::TargetCamera::Instance().MainCamera()->GetTransform();
    }

    engine::Animator& SkinAnimator() const { return *stage.Character().Animator(); }
    // Whether the shown skin was told to punch, or is already on its way into the punch.
    bool Punching() const {
        const engine::Animator& a = SkinAnimator();
        return a.GetBool(AnimatorHash::Hit) || a.CurrentStateInfo(0).IsName("WallPunch") ||
               a.NextStateInfo(0).IsName("WallPunch");
    }
    // Back in the plain run, the camera still, so that the next contact's effects stand out.
    void Settle() {
        for (int i = 0; i < 120 && (Punching() || engine::Tweens::IsTweening(*camera)); ++i) w.Step(0.02);
        ASSERT_FALSE(Punching());
    }
    struct Contact {
        bool punched;
        bool burst;  // the burst shakes the camera
    };
    Contact Touch(int collider = 0) {
        stage.Touch(stage.RunnerCollider(collider), wall->Owner());
        return {Punching(), engine::Tweens::IsTweening(*camera)};
    }
    Contact TouchByEnemy() {
        stage.Touch(*stage.Find("Enemy").GetComponent<engine::Collider>(), wall->Owner());
        return {false, engine::Tweens::IsTweening(*camera)};
    }
    std::vector<engine::Rigidbody*> Pieces() const {
        std::vector<engine::Rigidbody*> bodies;
        for (const auto& ref : wall->Rigidbodies()) bodies.push_back(ref.Get());
        return bodies;
    }

    TestWorld w;
    TrackStage stage;
    DestroyableWall* wall = nullptr;
    engine::Transform* camera = nullptr;
};

TEST_F(DestroyableWallTest, PiecesStandStillUntilTheWallBursts) {
    ASSERT_EQ(Pieces().size(), 3u);
    for (engine::Rigidbody* piece : Pieces()) {
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->IsKinematic());
    }
    const Vector3 at = Pieces()[0]->GetTransform().Position();
    w.StepSeconds(1.0);
    EXPECT_EQ(Pieces()[0]->GetTransform().Position(), at);
    // The pieces stand inside the zone from the start and count for nothing.
    EXPECT_EQ(wall->CollisionNumber(), 0);
}

// Which of the first three contacts make the shown skin punch, skin by skin.
TEST(DestroyableWallSkinTest, EachSkinPunchesAtItsOwnContact) {
    struct Case {
        int skin;
        int punchAt;  // 0: never
    };
    for (const Case c : {Case{2, 1}, Case{1, 2}, Case{0, 3}, Case{3, 0}}) {
        SCOPED_TRACE(c.skin);
        TestWorld world;
        TrackStage s(world, WallPieces);
        s.ShowSkin(c.skin);
        DestroyableWall& wall = *s.Find("Wall").GetComponent<DestroyableWall>();
        engine::Animator& animator = *s.Character().Animator();
        for (int contact = 1; contact <= 3; ++contact) {
            SCOPED_TRACE(contact);
            s.Touch(s.RunnerCollider(contact - 1), wall.Owner());
            const bool punched = animator.GetBool(AnimatorHash::Hit) || animator.NextStateInfo(0).IsName("WallPunch") ||
                                 animator.CurrentStateInfo(0).IsName("WallPunch");
            EXPECT_EQ(punched, contact == c.punchAt);
            EXPECT_EQ(wall.CollisionNumber(), contact);
            world.StepSeconds(0.8);  // the punch is over before the next contact
        }
    }
}

TEST_F(DestroyableWallTest, SkinTwoPunchesOnceAndTheFourthAndFifthContactsBurstTheWall) {
    stage.ShowSkin(2);
    EXPECT_TRUE(Touch(0).punched);
    for (int i = 0; i < 10 && !SkinAnimator().CurrentStateInfo(0).IsName("WallPunch"); ++i) w.Step(0.02);
    ASSERT_TRUE(SkinAnimator().CurrentStateInfo(0).IsName("WallPunch"));
    // Contacts while the punch plays do nothing but count.
    EXPECT_FALSE(SkinAnimator().GetBool(AnimatorHash::Hit));
    Contact second = Touch(1);
    EXPECT_FALSE(SkinAnimator().GetBool(AnimatorHash::Hit));
    EXPECT_FALSE(second.burst);
    EXPECT_FALSE(Touch(2).burst);
    EXPECT_EQ(wall->CollisionNumber(), 3);
    Settle();

    const Vector3 contactPoint = wall->GetTransform().Position();
    const Vector3 pieceStart = Pieces()[0]->GetTransform().Position();
    const Contact fourth = Touch(3);
    EXPECT_TRUE(fourth.burst);
    EXPECT_FALSE(fourth.punched);
    for (engine::Rigidbody* piece : Pieces()) EXPECT_FALSE(piece->IsKinematic());
    w.StepSeconds(0.2);
    // Blown away from where the runner's collider touched the zone, and shrinking.
    const Vector3 moved = Pieces()[0]->GetTransform().Position() - pieceStart;
    const Vector3 away = pieceStart - contactPoint;
    EXPECT_GT(moved.x * away.x + moved.z * away.z, 0.0f);
    EXPECT_LT(Pieces()[0]->GetTransform().LocalScale().x, 1.0f);
    EXPECT_GT(Pieces()[0]->GetTransform().LocalScale().x, 0.5f);

    EXPECT_TRUE(Touch(4).burst);  // the fifth applies the burst again
    EXPECT_EQ(wall->CollisionNumber(), 5);
    Settle();
    for (int later = 0; later < 3; ++later) {
        const Contact c = Touch(later);
        EXPECT_FALSE(c.burst);
        EXPECT_FALSE(c.punched);
    }
    EXPECT_EQ(wall->CollisionNumber(), 5);

    // Shrunk to nothing within a second of the first burst, the pieces lose their bodies.
    w.StepSeconds(1.0);
    for (const auto& ref : wall->Rigidbodies()) EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(stage.Find("Piece L").GetTransform().LocalScale(), Vector3::Zero());
}

TEST_F(DestroyableWallTest, ASkinChangeBetweenContactsRestartsTheCount) {
    EXPECT_FALSE(Touch(0).punched);
    stage.ShowSkin(1);
    // Skin 1 would punch at the second contact; the new skin's count starts with this one.
    EXPECT_FALSE(Touch(1).punched);
    EXPECT_EQ(wall->CollisionNumber(), 1);
    EXPECT_TRUE(Touch(2).punched);
    Settle();
    // So the burst is one contact further off than it was.
    const Contact fourth = Touch(3);
    EXPECT_FALSE(fourth.punched);
    EXPECT_FALSE(fourth.burst);
    EXPECT_TRUE(Touch(4).burst);
}

TEST_F(DestroyableWallTest, AContactWhileThePunchClipPlaysDoesNotPunchAgain) {
    stage.ShowSkin(1);
    EXPECT_FALSE(Touch(0).punched);
    SkinAnimator().Play("WallPunch");
    w.Step(0.02);
    ASSERT_TRUE(SkinAnimator().CurrentStateInfo(0).IsName("WallPunch"));
    Touch(1);  // skin 1's turn, but it is punching already
    EXPECT_FALSE(SkinAnimator().GetBool(AnimatorHash::Hit));
    EXPECT_EQ(wall->CollisionNumber(), 2);
}

TEST_F(DestroyableWallTest, InGodModeTheWallNeverPunchesButStillBursts) {
    stage.ShowSkin(2);
    stage.Player().GoToGodMod();
    stage.Character().SetMoveSpeed(0);
    w.StepSeconds(0.1);
    for (int contact = 1; contact <= 3; ++contact) {
        const Contact c = Touch(contact - 1);
        EXPECT_FALSE(c.punched) << contact;
        EXPECT_FALSE(c.burst) << contact;
    }
    EXPECT_TRUE(Touch(3).burst);
}

TEST_F(DestroyableWallTest, TheEnemyBurstsTheWallWithItsSecondContactOnly) {
    EXPECT_FALSE(TouchByEnemy().burst);
    EXPECT_TRUE(Pieces()[0]->IsKinematic());
    EXPECT_TRUE(TouchByEnemy().burst);
    for (engine::Rigidbody* piece : Pieces()) EXPECT_FALSE(piece->IsKinematic());
    Settle();
    EXPECT_FALSE(TouchByEnemy().burst);
    EXPECT_EQ(wall->CollisionNumber(), 3);
}

TEST_F(DestroyableWallTest, OtherCollidersCountForNothing) {
    engine::SceneObject& stray = w.Create("Stray");
    stray.GetTransform().SetPosition({0, 1, 10});
    engine::Collider& c = stray.AddComponent<engine::BoxCollider>();
    stage.Touch(c, wall->Owner());
    EXPECT_EQ(wall->CollisionNumber(), 0);
}

TEST_F(DestroyableWallTest, TheCameraShakeRunsInRealTimeAndComesBackToRest) {
    engine::Time::SetTimeScale(0);
    const Vector3 rest = camera->LocalPosition();
    wall->Destroy(wall->GetTransform().Position());
    w.Step(0.02);
    EXPECT_NE(camera->LocalPosition(), rest);
    EXPECT_LE((camera->LocalPosition() - rest).Magnitude(), 0.5f * 1.8f);
    w.StepSeconds(0.12, 0.02);
    EXPECT_EQ(camera->LocalPosition(), rest);
    // The pieces shrink on game time: with the game stopped they keep their size.
    EXPECT_EQ(Pieces()[0]->GetTransform().LocalScale(), Vector3::One());
    engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace game

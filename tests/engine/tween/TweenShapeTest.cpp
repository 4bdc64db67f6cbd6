/*
 * Runs punch, shake and jump tweens on transforms in a test world and checks the path between
 * their ends as well as the ends themselves. The table-driven tests make an object and a linear
 * tween for each case, then step time in small slices until the handle goes inactive, measuring
 * how far the transform strays. Two further tests evaluate the punch and jump shapes directly at
 * chosen fractions of their run. Final transform values are compared exactly, so a tween may leave
 * no rounding residue behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/TweenShapes.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

constexpr double Frame = 1.0 / 60.0;

class TweenShapeTest : public ::testing::Test {
protected:
    void SetUp() override { world.Step(); }
    TestWorld world;
};

struct PunchCase {
    Vector3 base;
    Vector3 punch;
    int vibrations;
    float elasticity;
};

TEST_F(TweenShapeTest, APunchComesToRestExactlyOnItsStart) {
    const PunchCase cases[] = {
        {{1, 1, 1}, {-0.2f, 0.2f, -0.2f}, 1, 0.0f},  // the bonus punch of a unit scale
        {{2, 3, 1}, {0.4f, -0.6f, 0.2f}, 1, 0.0f},
        {{1, 1, 1}, {1, 2, 3}, 10, 1.0f},
        {{0, 5, 0}, {0, 1, 0}, 4, 0.5f},
    };
    for (const PunchCase& c : cases) {
        SceneObject& o = world.Create("skin");
        o.GetTransform().SetLocalScale(c.base);
        Tween t = Tweens::PunchScale(o.GetTransform(), c.punch, 0.3f, c.vibrations, c.elasticity).SetEase(Ease::Linear);
        float furthest = 0.0f;
        while (t.IsActive()) {
            // At 240 steps a second the 0.3 s run gives about 72 samples, close enough together to
            // catch the peak that is checked below.
            world.Step(1.0 / 240.0);
            const Vector3 offset = o.GetTransform().LocalScale() - c.base;
            // Never beyond the punch itself, and with elasticity 0 never past the start.
            for (int a = 0; a < 3; ++a) {
                EXPECT_LE(std::fabs(offset[a]), std::fabs(c.punch[a]) + 1e-5f);
                if (c.elasticity == 0.0f) {
                    // The product is negative when the offset points against the punch: for a
                    // punch of -0.2, an offset of 0.1 gives -0.02 and fails.
                    EXPECT_GE(offset[a] * c.punch[a], -1e-6f);
                }
            }
            furthest = std::fmax(furthest, offset.Magnitude());
        }
        EXPECT_EQ(o.GetTransform().LocalScale(), c.base);
        // A lower bound too, since a tween that never moved would pass the limits above: for {1,
        // 2, 3} the largest offset must lie within 0.187 of 3.742.
        EXPECT_NEAR(furthest, c.punch.Magnitude(), 0.05f * c.punch.Magnitude());
    }
}

TEST_F(TweenShapeTest, APunchPeaksAtTheFullPunchOnItsFirstSwing) {
    const detail::PunchShape shape{{0, 2, 0}, 1, 0.0f};
    EXPECT_EQ(detail::EvaluatePunch(shape, 0.0f), Vector3::Zero());
    EXPECT_NEAR(detail::EvaluatePunch(shape, 0.25f).y, 2.0f, 1e-5f);
    EXPECT_EQ(detail::EvaluatePunch(shape, 1.0f), Vector3::Zero());
    // Elasticity 0: the swing back past the start is flattened to nothing.
    EXPECT_NEAR(detail::EvaluatePunch(shape, 0.75f).y, 0.0f, 1e-6f);
    const detail::PunchShape elastic{{0, 2, 0}, 1, 1.0f};
    EXPECT_LT(detail::EvaluatePunch(elastic, 0.75f).y, -0.5f);
}

struct ShakeCase {
    Vector3 strength;
    int vibrations;
    float randomness;
    bool fadeOut;
};

TEST_F(TweenShapeTest, AShakeStaysWithinItsStrengthAndEndsOnItsStart) {
    const ShakeCase cases[] = {
        {{0.5f, 0.5f, 0.5f}, 2, 90.0f, true},  // the wall burst's camera shake
        {{30, 30, 0}, 30, 90.0f, true},        // the tap hint, flat on the screen
        {{0, 1, 0}, 5, 180.0f, false},
        {{1, 2, 3}, 10, 0.0f, false},
    };
    for (const ShakeCase& c : cases) {
        SceneObject& o = world.Create("shaken");
        // Away from the origin, so a shake that ended at zero rather than at its start would fail.
        const Vector3 start{4, 5, 6};
        o.GetTransform().SetLocalPosition(start);
        Tween t =
            Tweens::ShakePosition(o.GetTransform(), 0.3f, c.strength, c.vibrations, c.randomness, false, c.fadeOut)
                .SetEase(Ease::Linear);
        float furthest = 0.0f;
        while (t.IsActive()) {
            world.Step(1.0 / 240.0);
            const Vector3 offset = o.GetTransform().LocalPosition() - start;
            for (int a = 0; a < 3; ++a) {
                EXPECT_LE(std::fabs(offset[a]), c.strength[a] + 1e-4f) << "axis " << a;
                if (c.strength[a] == 0.0f) {
                    EXPECT_EQ(offset[a], 0.0f);
                }
            }
            furthest = std::fmax(furthest, offset.Magnitude());
        }
        // The last two cases do not fade out, so the return to the start cannot rest on the shake
        // dying down.
        EXPECT_EQ(o.GetTransform().LocalPosition(), start);
        EXPECT_GT(furthest, 0.2f * c.strength.Magnitude()) << "it must actually shake";
    }
}

TEST_F(TweenShapeTest, AShakeRunsInRealTimeWhenAsked) {
    SceneObject& camera = world.Create("camera");
    Tween t = Tweens::ShakePosition(camera.GetTransform(), 0.1f, 0.5f, 2, 90.0f).SetTimeMode(TimeMode::Real);
    // With scale 0 a tween on scaled time would stay at its start and remain active, so the end
    // proves that real time drove it.
    Time::SetTimeScale(0.0f);
    world.StepSeconds(0.1 + Frame);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(camera.GetTransform().LocalPosition(), Vector3::Zero());
}

struct JumpCase {
    Vector3 from;
    Vector3 to;
    float height;
    int count;
};

TEST_F(TweenShapeTest, AJumpPeaksAtItsHeightAndLandsOnTheEndPoint) {
    const JumpCase cases[] = {
        {{0, 0, 0}, {0, 0, 30}, 20.0f, 1},  // the track's jump zone
        {{2, 1, 0}, {-4, 3, 8}, 5.0f, 1},
        {{0, 0, 0}, {10, 0, 0}, 2.0f, 3},
    };
    for (const JumpCase& c : cases) {
        SceneObject& o = world.Create("runner");
        o.GetTransform().SetPosition(c.from);
        Tween t = Tweens::Jump(o.GetTransform(), c.to, c.height, c.count, 1.2f).SetEase(Ease::Linear);
        float highest = -Math::Infinity;
        while (t.IsActive()) {
            world.Step(1.0 / 600.0);
            const Vector3 p = o.GetTransform().Position();
            // An ended tween is taken as fully along instead of being asked for its elapsed time;
            // before that, 0.3 s of 1.2 gives 0.25.
            const float along = t.IsActive() ? t.Elapsed() / 1.2f : 1.0f;
            // The horizontal part moves on its own straight line, whatever the hops do.
            EXPECT_NEAR(p.x, c.from.x + (c.to.x - c.from.x) * along, 1e-3f);
            EXPECT_NEAR(p.z, c.from.z + (c.to.z - c.from.z) * along, 1e-3f);
            // The height counts from the sloping line between the ends: halfway through the second
            // case the line is at 2, so a top of 5 means y = 7.
            const float baseline = c.from.y + (c.to.y - c.from.y) * along;
            highest = std::fmax(highest, p.y - baseline);
        }
        EXPECT_EQ(o.GetTransform().Position(), c.to);
        EXPECT_NEAR(highest, c.height, 0.01f * c.height);
    }
}

TEST_F(TweenShapeTest, HopsOfAJumpTouchTheLineBetweenThem) {
    // Two hops share the run, so each takes half: tops at 0.25 and 0.75, and a touch of the level
    // line at 0.5.
    const detail::JumpShape shape{{10, 0, 0}, 2.0f, 2};
    EXPECT_NEAR(detail::EvaluateJump(Vector3::Zero(), shape, 0.25f).y, 2.0f, 1e-5f);
    EXPECT_NEAR(detail::EvaluateJump(Vector3::Zero(), shape, 0.5f).y, 0.0f, 1e-5f);
    EXPECT_NEAR(detail::EvaluateJump(Vector3::Zero(), shape, 0.75f).y, 2.0f, 1e-5f);
}

}  // namespace

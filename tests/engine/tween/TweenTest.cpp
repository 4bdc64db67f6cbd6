/*
 * Drives tweens over plain floats, scene objects and small fake widgets through a test world, and
 * checks their values, callbacks and lifetime. Time moves on when a test steps the world, so a
 * typical test makes its tweens, steps part of the way, looks, then steps past the end. The extra
 * frame that several tests add covers the case where the summed steps fall just short of the
 * duration. Handles may be dropped, as a tween runs on without one. Some tests finish by checking
 * that no active tween is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

constexpr double Frame = 1.0 / 60.0;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { world.Step(); }  // the first frame reads no elapsed time

    // A float tween over `value`, linear unless told otherwise.
    Tween FloatTo(float& value, float end, float duration) {
        float* p = &value;
        // The getter and setter hold the float's address, so the float must stay alive and in
        // place for as long as the tween can still step.
        return Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, end, duration).SetEase(Ease::Linear);
    }

    TestWorld world;
};

TEST_F(TweenTest, ReachesTheEndExactlyAndStartsFromTheValueAtItsStart) {
    float value = 2.0f;
    Tween t = FloatTo(value, 3.0f, 1.0f).SetDelay(0.5f);
    value = 0.0f;  // changed before the tween starts: the start value is read when it starts
    world.StepSeconds(0.5);
    EXPECT_NEAR(value, 0.0f, 1e-4f);
    world.StepSeconds(0.5);
    // Halfway from 0 to 3. Had the start been read at creation, when the value was 2, this would
    // be 2.5.
    EXPECT_NEAR(value, 1.5f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    world.StepSeconds(0.5 + Frame);
    EXPECT_EQ(value, 3.0f);  // exactly, not 2.9999998
    EXPECT_FALSE(t.IsActive());
}

// Scaled tweens follow the time scale; real-time ones ignore it, also when the game is paused.
class TimeScaleTest : public TweenTest, public ::testing::WithParamInterface<float> {};

TEST_P(TimeScaleTest, ScaledTweensFollowTheScaleAndRealTimeTweensIgnoreIt) {
    const float scale = GetParam();
    float scaled = 0.0f, real = 0.0f;
    FloatTo(scaled, 1.0f, 1.0f);
    Tween realTween = FloatTo(real, 1.0f, 1.0f).SetTimeMode(TimeMode::Real);
    // Set after both tweens exist, so the scale has to be applied as they step and not when they
    // are made.
    Time::SetTimeScale(scale);
    world.StepSeconds(0.5);
    EXPECT_NEAR(real, 0.5f, 1e-4f);
    EXPECT_NEAR(scaled, 0.5f * scale, 1e-4f);
    world.StepSeconds(0.5 + Frame);
    EXPECT_EQ(real, 1.0f);
    EXPECT_FALSE(realTween.IsActive());
    // After 1 + 1/60 s the slow case has covered about 0.0571, while at scale 1 the result is
    // capped at the end value 1.
    EXPECT_NEAR(scaled, std::min(1.0f, scale * (1.0f + static_cast<float>(Frame))), 1e-3f);
    if (scale > 0.0f) {
        // A whole scaled second on top of what has run, about 17.8 s of steps in the slow case, so
        // the tween surely ends. The branch also keeps a scale of 0 out of the division.
        world.StepSeconds(1.0 / scale);
        EXPECT_EQ(scaled, 1.0f);
    } else {
        world.StepSeconds(30.0);
        EXPECT_EQ(scaled, 0.0f);  // paused: not a hair of progress
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest, ::testing::Values(0.0f, 0.056140352f, 1.0f));

TEST_F(TweenTest, DefaultEaseIsOutQuadAndCanBeChanged) {
    EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad);
    float a = 0.0f, b = 0.0f;
    float* pa = &a;
    Tweens::To([pa] { return *pa; }, [pa](float v) { *pa = v; }, 1.0f, 1.0f);
    // Changed before the first tween has stepped, yet that tween keeps its OutQuad: at half time a
    // is 0.75, while b on InQuart is at 0.0625.
    Tweens::SetDefaultEase(Ease::InQuart);
    float* pb = &b;
    Tweens::To([pb] { return *pb; }, [pb](float v) { *pb = v; }, 1.0f, 1.0f);
    world.StepSeconds(0.5);
    EXPECT_NEAR(a, EvaluateEase(Ease::OutQuad, 0.5f), 1e-4f);
    EXPECT_NEAR(b, EvaluateEase(Ease::InQuart, 0.5f), 1e-4f);
    EXPECT_THROW(Tweens::SetDefaultEase(Ease::Unset), ArgumentOutOfRangeError);
    EXPECT_THROW(Tweens::SetDefaultEase(Ease::InternalZero), ArgumentOutOfRangeError);
}

TEST_F(TweenTest, CompletionCallbacksRunInTimeOrderThenCreationOrder) {
    std::vector<std::string> order;
    float v[4] = {};
    FloatTo(v[0], 1, 0.3f).OnComplete([&] { order.push_back("a"); });
    FloatTo(v[1], 1, 0.1f).OnComplete([&] { order.push_back("b"); });
    FloatTo(v[2], 1, 0.3f).OnComplete([&] { order.push_back("c"); });
    // OnKill also runs when a tween ends by itself, right after OnComplete, so d-end follows d.
    FloatTo(v[3], 1, 0.2f).OnComplete([&] { order.push_back("d"); }).OnKill([&] { order.push_back("d-end"); });
    world.StepSeconds(0.5);
    // a and c both last 0.3 s, so their tie is settled by creation; b and d were made after a but
    // end sooner.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "d-end", "a", "c"}));
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompletionJumpsToTheEnd) {
    struct Case {
        bool complete;
        float expected;
        int completions;
    };
    // Killed halfway, the value stays at 0.5 with no completion; with completion it jumps to 1 and
    // OnComplete runs once.
    for (const Case c : {Case{false, 0.5f, 0}, Case{true, 1.0f, 1}}) {
        float value = 0.0f;
        int completions = 0, kills = 0;
        Tween t = FloatTo(value, 1.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
        world.StepSeconds(0.5);
        t.Kill(c.complete);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        EXPECT_FALSE(t.IsActive());
        t.Kill(true);  // a stale handle does nothing
        world.StepSeconds(1.0);
        EXPECT_NEAR(value, c.expected, 1e-4f) << "it must not move after being killed";
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenTest, KillByTargetWithAndWithoutCompletion) {
    SceneObject& a = world.Create("a");
    SceneObject& b = world.Create("b");
    int completedA = 0, completedB = 0;
    Tweens::MoveLocalX(a.GetTransform(), 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    Tweens::ScaleY(a.GetTransform(), 3.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::MoveLocalX(b.GetTransform(), 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completedB; });
    world.StepSeconds(0.5);
    EXPECT_TRUE(Tweens::IsTweening(a.GetTransform()));
    EXPECT_FALSE(Tweens::IsTweening(a));  // transform shorthands are bound to the transform

    EXPECT_EQ(Tweens::Complete(a.GetTransform()), 2);
    EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(a.GetTransform().LocalScale().y, 3.0f);
    EXPECT_EQ(completedA, 1);

    EXPECT_EQ(Tweens::Kill(b.GetTransform()), 1);
    const float bx = b.GetTransform().LocalPosition().x;
    EXPECT_NEAR(bx, 5.0f, 1e-3f);
    world.StepSeconds(1.0);
    EXPECT_EQ(b.GetTransform().LocalPosition().x, bx);
    EXPECT_EQ(completedB, 0);
    EXPECT_FALSE(Tweens::IsTweening(b.GetTransform()));
}

TEST_F(TweenTest, BoundTweensEndWhenTheirTargetGoesAway) {
    SceneObject& piece = world.Create("piece");
    SceneObject& holder = world.Create("holder");
    float blend = 0.0f;
    int setterCalls = 0, completed = 0, ended = 0;
    Tween scale =
        Tweens::Scale(piece.GetTransform(), 0.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++ended; });
    float* p = &blend;
    // Nothing ties this tween to the scene until SetTarget binds it to holder, whose end then ends
    // the tween too.
    Tween custom = Tweens::To([p] { return *p; },
                              [p, &setterCalls](float v) {
                                  *p = v;
                                  ++setterCalls;
                              },
                              1.0f, 1.0f)
                       .SetTarget(holder);
    world.StepSeconds(0.25);
    Object::Destroy(piece);  // at the end of the frame
    Object::DestroyImmediate(holder);
    // Read after holder is gone and before the next step, so even one more setter call would show.
    const int callsBefore = setterCalls;
    world.StepSeconds(2.0);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(custom.IsActive());
    EXPECT_EQ(completed, 0);
    // Losing the target counts as a kill and not as a completion.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(setterCalls, callsBefore);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, RelativeMovesAddToTheStartValue) {
    SceneObject& o = world.Create("o");
    o.GetTransform().SetLocalPosition({1, 2, 3});
    // SetRelative makes the end an offset from the start: (1, 2, 3) moves to (2, 2, 3), and the
    // next tween lifts y to 3.
    Tweens::MoveLocal(o.GetTransform(), {1, 0, 0}, 0.3f).SetRelative();
    Tweens::MoveLocalY(o.GetTransform(), 1.0f, 0.3f).SetRelative();
    world.StepSeconds(0.4);
    // The single-axis tween steps second and keeps the x the other one wrote.
    EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(2, 3, 3));
}

TEST_F(TweenTest, RotationsTakeTheShortestWayUnlessToldToFollowEulerAngles) {
    SceneObject& shortest = world.Create("s");
    SceneObject& euler = world.Create("e");
    Tweens::Rotate(shortest.GetTransform(), Vector3{0, 270, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::Rotate(euler.GetTransform(), Vector3{0, 270, 0}, 1.0f, RotateMode::EulerAngles).SetEase(Ease::Linear);
    world.StepSeconds(0.5);
    EXPECT_NEAR(shortest.GetTransform().EulerAngles().y, 315.0f, 0.05f);  // -45: a quarter turn back
    EXPECT_NEAR(euler.GetTransform().EulerAngles().y, 135.0f, 0.05f);
    world.StepSeconds(0.5 + Frame);
    EXPECT_NEAR(shortest.GetTransform().EulerAngles().y, 270.0f, 0.01f);
    EXPECT_NEAR(euler.GetTransform().EulerAngles().y, 270.0f, 0.01f);
}

TEST_F(TweenTest, TimeScaleTweenOnScaledTimeSlowsItselfDown) {
    const float slow = 0.056140352f;
    Tween t = Tweens::TimeScale(slow, 0.5f).SetEase(Ease::Linear);
    double real = 0.0;
    // The limit ends the loop if the tween slows to a stop and never finishes.
    while (t.IsActive() && real < 10.0) {
        world.Step();
        real += Frame;
    }
    EXPECT_EQ(Time::TimeScale(), slow);
    // 0.5 s of its own (scaled) time took much longer in real time.
    EXPECT_GT(real, 1.0);
    // The scale falls evenly over 0.5 s of scaled time, so the real time is 0.5 / (1 - 0.056) *
    // ln(1 / 0.056), about 1.53 s.
    EXPECT_LT(real, 5.0);
}

TEST_F(TweenTest, ZeroDurationEndsAtItsFirstStepAndBadDurationsAreRefused) {
    float value = 0.0f;
    int completed = 0;
    FloatTo(value, 4.0f, 0.0f).OnComplete([&] { ++completed; });
    world.Step();
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_THROW(FloatTo(value, 1.0f, -1.0f), ArgumentOutOfRangeError);
    EXPECT_THROW(FloatTo(value, 1.0f, Math::Infinity), ArgumentOutOfRangeError);
    EXPECT_THROW(FloatTo(value, 1.0f, 1.0f).SetDelay(-2.0f), ArgumentOutOfRangeError);
}

TEST_F(TweenTest, ATweenMadeInAFrameHookShowsItsStartInThatFrame) {
    struct Starter : Component {
        float* value = nullptr;
        bool started = false;
        void OnFrame() override {
            // One tween is enough: without the flag every frame would start another one at 5.
            if (started) return;
            started = true;
            Tweens::FromTo([this](float v) { *value = v; }, 5.0f, 6.0f, 1.0f);
        }
    };
    float value = 0.0f;
    world.Create("s").AddComponent<Starter>().value = &value;
    world.Step();
    // The tween's first step comes in the same frame, after OnFrame, and writes the start value
    // with no time counted yet.
    EXPECT_EQ(value, 5.0f);
    world.StepSeconds(1.0);
    EXPECT_EQ(value, 6.0f);
}

TEST_F(TweenTest, AFailingSetterIsLoggedAndEndsOnlyItsTween) {
    float good = 0.0f;
    FloatTo(good, 1.0f, 0.5f);
    // The first failure ends this tween, which is why one exception is logged and not one for each
    // remaining step.
    Tweens::To([] { return 0.0f; }, [](float) { throw InvalidOperationError("broken setter"); }, 1.0f, 0.5f);
    world.StepSeconds(0.6);
    EXPECT_EQ(good, 1.0f);
    EXPECT_EQ(world.CountLogs(LogType::Exception), 1u);
    EXPECT_TRUE(world.HasLogContaining("broken setter"));
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensWhileTheStepRuns) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    Tween killed = FloatTo(c, 1.0f, 2.0f);
    // Declared before the tween is made, because the callback captures the handle by reference and
    // uses it to kill its own tween.
    Tween self;
    int selfSteps = 0;
    self = FloatTo(a, 1.0f, 1.0f).OnUpdate([&] {
        if (++selfSteps == 3) {
            self.Kill();  // inside its own callback
            killed.Kill();
            FloatTo(b, 2.0f, 0.5f);
        }
    });
    world.StepSeconds(1.0);
    EXPECT_EQ(selfSteps, 3);
    EXPECT_FALSE(killed.IsActive());
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, PausedTweensHoldTheirValue) {
    float value = 0.0f;
    Tween t = FloatTo(value, 1.0f, 1.0f);
    world.StepSeconds(0.25);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    world.StepSeconds(1.0);
    EXPECT_NEAR(value, 0.25f, 1e-4f);
    t.Play();
    // Time spent paused does not count: 0.25 s before the pause and 0.75 s after it make up the
    // full second.
    world.StepSeconds(0.75 + Frame);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, FromToDrivesAnythingOnEveryStep) {
    std::vector<float> seen;
    Tweens::FromTo([&](float v) { seen.push_back(v); }, 0.0f, 2.0f, 0.5f);
    world.StepSeconds(0.5);
    // Half a second at 60 steps a second gives at least 30 values; the assert also keeps back()
    // off an empty list.
    ASSERT_GE(seen.size(), 30u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 2.0f);
}

TEST_F(TweenTest, SetFromChecksTheValueType) {
    float value = 0.0f;
    Tween t = FloatTo(value, 1.0f, 1.0f).SetFrom(0.5f);
    // A float tween refuses a Vector3 start, and the failed call leaves 0.5 in place: one frame
    // later the value is about 0.5083.
    EXPECT_THROW(t.SetFrom(Vector3{1, 2, 3}), ArgumentError);
    world.Step();
    EXPECT_NEAR(value, 0.5f + 0.5f * static_cast<float>(Frame), 1e-4f);
}

// Stand-ins for the UI's canvas group (Alpha) and image (Color).
struct FakeGroup {
    float alpha = 1.0f;
    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
};
struct FakeImage {
    // Inside the struct the member function Color hides the type of that name, hence
    // engine::Color.
    engine::Color color{1, 0, 0, 0};
    engine::Color Color() const { return color; }
    void SetColor(const engine::Color& c) { color = c; }
};

TEST_F(TweenTest, FadeWorksOnAlphaAndOnColorProperties) {
    FakeGroup group;
    FakeImage image;
    Tweens::Fade(group, 0.0f, 0.5f);
    Tweens::Fade(image, 1.0f, 0.5f);
    world.StepSeconds(0.5 + Frame);
    EXPECT_EQ(group.alpha, 0.0f);
    EXPECT_EQ(image.color.a, 1.0f);
    EXPECT_EQ(image.color.r, 1.0f);  // only the alpha moves
}

TEST_F(TweenTest, CapacityIsSetUpFrontAndGrowsWithAWarning) {
    Tweens::SetCapacity(500, 50);
    EXPECT_GE(Tweens::Capacity(), 550u);
    const std::size_t capacity = Tweens::Capacity();
    // Sized once and never grown, since each tween keeps the address of its float and a
    // reallocation would move them all.
    std::vector<float> values(capacity + 10);
    for (std::size_t i = 0; i < capacity; ++i) FloatTo(values[i], 1.0f, 1.0f);
    EXPECT_EQ(world.CountLogs(LogType::Warning), 0u);
    // Ten tweens beyond the capacity, and one warning in total rather than one for each.
    for (std::size_t i = capacity; i < values.size(); ++i) FloatTo(values[i], 1.0f, 1.0f);
    EXPECT_EQ(world.CountLogs(LogType::Warning), 1u);
    world.StepSeconds(1.0 + Frame);
    for (float v : values) EXPECT_EQ(v, 1.0f);
}

}  // namespace

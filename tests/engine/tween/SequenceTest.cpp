/*
 * Builds sequences of tweens, steps the world through simulated time and checks the animated
 * values and callbacks at chosen moments. A sequence places tweens, gaps, callbacks and other
 * sequences on its own timeline and then drives them, so they no longer run by themselves. Most
 * tweens are linear, which makes each expected value the elapsed share of the duration. Later
 * tests end sequences early, by killing, completing or destroying their target, and check which
 * callbacks still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Added to a stretch of time where an end must certainly be passed despite rounding.
constexpr double Frame = 1.0 / 60.0;

class SequenceTest : public ::testing::Test {
protected:
    // The first frame reads no elapsed time; running it here keeps it out of the times the tests
    // add up.
    void SetUp() override { world.Step(); }

    // The tween keeps the address of value, so the variable has to outlive it. The start value is
    // not passed: it is read through the getter.
    Tween FloatTo(float& value, float end, float duration) {
        float* p = &value;
        return Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, end, duration).SetEase(Ease::Linear);
    }

    TestWorld world;
};

// The bonus popup's timeline: fade and grow together, then rise and fade out from 0.5 s.
TEST_F(SequenceTest, InsertedTweensStartAtTheirTimesFromTheValuesThenCurrent) {
    SceneObject& popup = world.Create("popup");
    // Turns false once the object is destroyed, which the plain reference could not show.
    const Ref<SceneObject> popupRef(popup);
    Transform& t = popup.GetTransform();
    t.SetLocalScale({0.5f, 0.5f, 0.5f});
    float alpha = 0.0f;
    int completed = 0;
    Sequence s = Tweens::NewSequence()
                     .Insert(0.0f, FloatTo(alpha, 1.0f, 0.3f))
                     .Insert(0.0f, Tweens::Scale(t, 1.0f, 0.3f).SetEase(Ease::Linear))
                     .Insert(0.5f, Tweens::MoveLocalY(t, 1.0f, 0.3f).SetRelative().SetEase(Ease::Linear))
                     .Insert(0.5f, FloatTo(alpha, 0.0f, 0.3f))
                     .SetTarget(popup)
                     .OnComplete([&] {
                         ++completed;
                         Object::Destroy(popup);
                     });
    // The latest end counts: 0.5 + 0.3.
    EXPECT_FLOAT_EQ(s.Duration(), 0.8f);

    world.StepSeconds(0.15);
    // 0.15 s is half of 0.3 s, so alpha is 0.5 and the scale is halfway from 0.5 to 1, at 0.75.
    EXPECT_NEAR(alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(t.LocalScale().x, 0.75f, 1e-3f);
    world.StepSeconds(0.3);  // 0.45 s: first pair done, second not started
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(t.LocalScale(), Vector3::One());
    EXPECT_EQ(t.LocalPosition().y, 0.0f);
    world.StepSeconds(0.2);  // 0.65 s: halfway through the rise and the fade-out
    EXPECT_NEAR(t.LocalPosition().y, 0.5f, 1e-2f);
    // The second fade was built while alpha was 0 but starts from the 1 found at 0.5 s. Had it
    // kept the early value, alpha would be 0 here.
    EXPECT_NEAR(alpha, 0.5f, 1e-2f);
    world.StepSeconds(0.15 + Frame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(alpha, 0.0f);
    // Destroy was called from the completion callback; the reference is checked one frame later.
    world.Step();
    EXPECT_FALSE(popupRef);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(SequenceTest, AnEmptySequenceCompletesAtItsFirstStep) {
    int completed = 0;
    Tweens::NewSequence().OnComplete([&] { ++completed; });
    // Completion waits for a step, so a callback attached after the sequence is made is not
    // missed.
    EXPECT_EQ(completed, 0);
    world.Step();
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, ARealTimeSequenceRunsWhileTheGameIsPaused) {
    float alpha = 0.0f;
    bool shown = false;
    // One sixth of a second is 10 frames; the 0.2 s stepped below are 12.
    Tweens::NewSequence().Insert(0.0f, FloatTo(alpha, 1.0f, 1.0f / 6.0f)).SetTimeMode(TimeMode::Real).OnComplete([&] {
        shown = true;
    });
    // At scale 0 the scaled clock stands still, so progress can come only from real time.
    Time::SetTimeScale(0.0f);
    world.StepSeconds(0.2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(SequenceTest, TheSequenceEaseReshapesTheWholeTimeline) {
    float value = 0.0f;
    // The inner tween is linear, so the curve seen comes from the sequence alone: at half time
    // OutQuad gives 1 - 0.5 * 0.5 = 0.75.
    Tweens::NewSequence().Insert(0.0f, FloatTo(value, 1.0f, 1.0f)).SetEase(Ease::OutQuad);
    world.StepSeconds(0.5);
    EXPECT_NEAR(value, EvaluateEase(Ease::OutQuad, 0.5f), 1e-3f);
}

TEST_F(SequenceTest, AppendsIntervalsAndCallbacksKeepTheirOrder) {
    std::vector<std::string> journal;
    float a = 0.0f, b = 0.0f;
    // The timeline is a from 0 to 0.2 s, a gap to 0.5 s, the callback there, and b from 0.5 to 0.7
    // s. The callback at 0.1 s is added last but runs first, because time decides and not the
    // order of adding.
    Sequence s = Tweens::NewSequence()
                     .Append(FloatTo(a, 1.0f, 0.2f).OnComplete([&] { journal.push_back("a"); }))
                     .AppendInterval(0.3f)
                     .AppendCallback([&] { journal.push_back("callback"); })
                     .Append(FloatTo(b, 1.0f, 0.2f).OnComplete([&] { journal.push_back("b"); }))
                     .InsertCallback(0.1f, [&] { journal.push_back("early"); })
                     .OnComplete([&] { journal.push_back("sequence"); });
    EXPECT_FLOAT_EQ(s.Duration(), 0.7f);
    world.StepSeconds(0.45);
    // 0.45 s lies inside the gap, so neither the callback nor b has begun.
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "a"}));
    EXPECT_EQ(b, 0.0f);
    world.StepSeconds(0.3);
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "a", "callback", "b", "sequence"}));
}

TEST_F(SequenceTest, KillingASequenceStopsItsTweensAndCompletingItFinishesThemInOrder) {
    for (const bool complete : {false, true}) {
        std::vector<std::string> journal;
        float a = 0.0f, b = 0.0f;
        // a plays from 0 to 1 s and b from 0.5 to 1.5 s, so the kill at 0.25 s meets one running
        // tween and one that has not started.
        Sequence s = Tweens::NewSequence()
                         .Insert(0.0f, FloatTo(a, 1.0f, 1.0f).OnComplete([&] { journal.push_back("a"); }))
                         .Insert(0.5f, FloatTo(b, 1.0f, 1.0f).OnComplete([&] { journal.push_back("b"); }))
                         .OnComplete([&] { journal.push_back("sequence"); })
                         .OnKill([&] { journal.push_back("end"); });
        world.StepSeconds(0.25);
        // With true the rest of the timeline is finished at once, including b, and OnKill follows
        // the completion. With false the values stay where they are and only OnKill runs.
        s.Kill(complete);
        if (complete) {
            EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "sequence", "end"}));
            EXPECT_EQ(a, 1.0f);
            EXPECT_EQ(b, 1.0f);
        } else {
            EXPECT_EQ(journal, (std::vector<std::string>{"end"}));
            EXPECT_NEAR(a, 0.25f, 1e-3f);
            EXPECT_EQ(b, 0.0f);
        }
        // Goes well past 1.5 s, so a tween left behind by the kill would still write to b.
        world.StepSeconds(2.0);
        EXPECT_EQ(Tweens::ActiveCount(), 0u);
        if (!complete) {
            EXPECT_EQ(b, 0.0f);
        }
    }
}

TEST_F(SequenceTest, ASequenceBoundToAnObjectEndsWhenItGoesAway) {
    SceneObject& clone = world.Create("clone");
    float value = 0.0f;
    int completed = 0, ended = 0;
    Tweens::NewSequence()
        .Insert(0.0f, FloatTo(value, 1.0f, 1.0f))
        .SetTarget(clone)
        .OnComplete([&] { ++completed; })
        .OnKill([&] { ++ended; });
    world.StepSeconds(0.25);
    Object::DestroyImmediate(clone);
    world.StepSeconds(1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(ended, 1);
    // The value stays near the 0.25 reached before the object went; a sequence that kept running
    // would have brought it to 1.
    EXPECT_LT(value, 0.3f);
}

TEST_F(SequenceTest, KillByTargetFindsSequences) {
    SceneObject& owner = world.Create("owner");
    float value = 0.0f;
    int completed = 0;
    Tweens::NewSequence().Insert(0.0f, FloatTo(value, 1.0f, 1.0f)).SetTarget(owner).OnComplete([&] { ++completed; });
    world.Step();
    // The sequence counts as one; the tween inside it is not counted separately.
    EXPECT_EQ(Tweens::Complete(owner), 1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(SequenceTest, OnlyUnstartedTweensCanJoinAndASequenceCannotHoldItself) {
    float value = 0.0f;
    Tween started = FloatTo(value, 1.0f, 1.0f);
    // This step starts the tween on its own, after which no sequence may take it.
    world.Step();
    Sequence s = Tweens::NewSequence();
    EXPECT_THROW(s.Insert(0.0f, started), InvalidOperationError);
    EXPECT_THROW(s.Insert(0.0f, s), InvalidOperationError);
    Sequence outer = Tweens::NewSequence();
    outer.Insert(0.0f, s);
    // outer already holds s, so this would close a loop through two levels.
    EXPECT_THROW(s.Insert(0.0f, outer), InvalidOperationError);
    EXPECT_THROW(s.Insert(-1.0f, FloatTo(value, 1.0f, 1.0f)), ArgumentOutOfRangeError);
}

TEST_F(SequenceTest, NestedSequencesPlayOnTheirParentsTimeline) {
    float a = 0.0f, b = 0.0f;
    Sequence inner = Tweens::NewSequence().Append(FloatTo(a, 1.0f, 0.2f)).Append(FloatTo(b, 1.0f, 0.2f));
    Sequence outer = Tweens::NewSequence().AppendInterval(0.5f).Append(inner);
    // The gap of 0.5 s plus two inner tweens of 0.2 s each.
    EXPECT_FLOAT_EQ(outer.Duration(), 0.9f);
    world.StepSeconds(0.6);
    // At 0.6 s the inner sequence is 0.1 s in, which is half of a; b begins at 0.7 s on the outer
    // timeline.
    EXPECT_NEAR(a, 0.5f, 1e-2f);
    EXPECT_EQ(b, 0.0f);
    world.StepSeconds(0.3 + Frame);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(outer.IsActive());
}

}  // namespace

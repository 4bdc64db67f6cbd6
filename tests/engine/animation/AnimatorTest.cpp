#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateBehaviour.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/testing/TestWorld.h"
#include "tests/engine/animation/AnimatorTestSupport.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Steps that add up exactly in binary floating point, so exit times land where the test says.
constexpr float Step = 0.0625f;

class AnimatorTest : public ::testing::Test {
protected:
    TestWorld world;
    std::shared_ptr<AnimatorController> controller = AnimatorController::FromJson(animtest::ControllerJson, "test");
    animtest::Character c = animtest::MakeCharacter(world, controller);
    Animator& a = *c.animator;

    std::string State(int32_t layer = 0) const { return std::string(a.CurrentStateInfo(layer).name); }
    // Run falls back to Idle as soon as IsMoving is off.
    void PlayRun(float normalizedTime = 0) {
        a.SetBool("IsMoving", true);
        a.Play("Run", 0, normalizedTime);
    }
    void Run(int updates, float dt = Step) {
        for (int i = 0; i < updates; ++i) a.Update(dt);
    }
};

TEST_F(AnimatorTest, FirstUpdateEntersEveryLayersDefaultStateAndBlendsLayersByWeight) {
    a.Update(0);
    EXPECT_EQ(State(0), "Idle");
    EXPECT_EQ(State(1), "Up");
    EXPECT_FLOAT_EQ(c.body->LocalPosition().x, 0.0f);
    // "Arms" weighs 0.5 over a rest height of 0: half of the clip's 2.
    EXPECT_FLOAT_EQ(c.arm->LocalPosition().y, 1.0f);
    a.SetLayerWeight(1, 1.0f);
    a.Update(0);
    EXPECT_FLOAT_EQ(c.arm->LocalPosition().y, 2.0f);
    // At weight 0 the property goes back to rest rather than keeping the last written value.
    a.SetLayerWeight(1, 0.0f);
    a.Update(0);
    EXPECT_FLOAT_EQ(c.arm->LocalPosition().y, 0.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsTheLeavingAndTheEnteredStateOverItsDuration) {
    a.Update(Step);
    a.SetBool("IsMoving", true);
    a.Update(Step);  // the transition starts: nothing of Run shows yet
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(a.NextStateInfo(0).IsName("Run"));
    ASSERT_EQ(a.CurrentClips(0).size(), 1u);
    EXPECT_EQ(a.CurrentClips(0)[0].clip->Name(), "IdleClip");
    ASSERT_EQ(a.NextClips(0).size(), 1u);
    EXPECT_EQ(a.NextClips(0)[0].clip->Name(), "RunClip");
    EXPECT_FLOAT_EQ(c.body->LocalPosition().x, 0.0f);
    // Idle holds x at 0, Run at 1: x is Run's share of the 0.25 s fade.
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        a.Update(Step);
        EXPECT_FLOAT_EQ(c.body->LocalPosition().x, expected);
    }
    a.Update(Step);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_EQ(State(), "Run");
    EXPECT_FLOAT_EQ(c.body->LocalPosition().x, 1.0f);
    EXPECT_FALSE(a.NextStateInfo(0).valid);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionTestingItFiresAndIsConsumedThen) {
    a.Update(Step);
    a.SetTrigger("Hit");
    Run(3);  // Idle has no transition on Hit: it waits
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(a.GetBool("Hit"));

    a.SetBool("IsMoving", true);
    Run(5);  // the fade into Run ends, and Run's punch transition takes the waiting trigger at once
    EXPECT_EQ(State(), "WallPunch");
    EXPECT_FALSE(a.GetBool("Hit"));
    EXPECT_EQ(a.CurrentClips(0)[0].clip->Name(), "Punch");

    // The punch clip (0.5 s) hands back to Run at exit time 1, and with the trigger consumed Run
    // does not punch again.
    Run(7);
    EXPECT_EQ(State(), "WallPunch");
    a.Update(Step);
    EXPECT_EQ(State(), "Run");
    Run(8);
    EXPECT_EQ(State(), "Run");
    // The punch rotated Body; Run does not animate rotation, so it is back at rest.
    EXPECT_NEAR(Quaternion::Angle(c.body->LocalRotation(), Quaternion::Identity()), 0.0f, 1e-3f);

    a.SetTrigger("Hit");
    a.ResetTrigger("Hit");
    a.Update(Step);
    EXPECT_EQ(State(), "Run");
}

TEST_F(AnimatorTest, ExitTimeBelowOneComesRoundInEveryLoopOfALoopingState) {
    struct Case {
        int readyAfter;  // updates of 0.125 s before Ready is set (Idle loops every second)
        int firesAfter;  // total updates after which the layer is in Wave
    };
    // Exit time 0.5: set before the half of a loop, it fires at the half; set after it, at once.
    for (const Case k : {Case{2, 4}, Case{6, 7}, Case{9, 12}}) {
        SCOPED_TRACE(k.readyAfter);
        a.Play("Idle");
        a.SetBool("Ready", false);
        Run(k.readyAfter, 0.125f);
        a.SetBool("Ready", true);
        Run(k.firesAfter - k.readyAfter - 1, 0.125f);
        EXPECT_EQ(State(), "Idle");
        a.Update(0.125f);
        EXPECT_EQ(State(), "Wave");
    }
}

TEST_F(AnimatorTest, ConditionsCompareIntsAndFloatsWithTheirThresholds) {
    struct Case {
        int32_t count;
        float score;
        const char* expected;
    };
    for (const Case k :
         {Case{3, 0, "Idle"}, Case{2, 0, "Win"}, Case{4, 0, "Win"}, Case{0, 0.6f, "Idle"}, Case{0, 0.5f, "Win"}}) {
        SCOPED_TRACE(::testing::Message() << k.count << " " << k.score);
        a.SetInteger("Count", 0);
        a.SetFloat("Score", 0);
        a.SetTrigger("Win");  // any state -> Win
        a.Update(Step);
        ASSERT_EQ(State(), "Win");
        a.SetInteger("Count", k.count);
        a.SetFloat("Score", k.score);
        a.Update(Step);
        EXPECT_EQ(State(), k.expected);
        a.Play("Idle");
        a.Update(0);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotReenterItsOwnStateAndLeavesTheTriggerSet) {
    a.SetTrigger("Win");
    a.Update(Step);
    ASSERT_EQ(State(), "Win");
    const float before = a.CurrentStateInfo(0).normalizedTime;
    a.SetTrigger("Win");
    a.Update(Step);
    EXPECT_EQ(State(), "Win");
    EXPECT_GT(a.CurrentStateInfo(0).normalizedTime, before);
    EXPECT_TRUE(a.GetBool("Win"));
}

TEST_F(AnimatorTest, BlendWeightsFollowTheParameterBetweenThresholdsAndClampOutside) {
    struct Case {
        float legs;
        float x;          // RunClip holds x at 1, LimpClip at 3
        float runWeight;  // 0 leaves RunClip out of the current clips
    };
    PlayRun();
    for (const Case k :
         {Case{0, 1, 1}, Case{0.5f, 1.5f, 0.75f}, Case{1, 2, 0.5f}, Case{2, 3, 0}, Case{5, 3, 0}, Case{-1, 1, 1}}) {
        SCOPED_TRACE(k.legs);
        a.SetFloat("LimpingLegs", k.legs);
        a.Update(0);
        EXPECT_FLOAT_EQ(c.body->LocalPosition().x, k.x);
        const auto clips = a.CurrentClips(0);
        float run = 0, total = 0;
        for (const auto& clip : clips) {
            total += clip.weight;
            if (clip.clip->Name() == "RunClip") run = clip.weight;
        }
        EXPECT_FLOAT_EQ(run, k.runWeight);
        EXPECT_FLOAT_EQ(total, 1.0f);
        // Heaviest first: this is the clip the game asks about ("the first clip playing").
        for (std::size_t i = 1; i < clips.size(); ++i) EXPECT_GE(clips[i - 1].weight, clips[i].weight);
    }
}

TEST_F(AnimatorTest, SpeedParameterScalesTheStatesClock) {
    PlayRun();
    a.SetFloat("MoveSpeed", 2);
    a.Update(0.25f);
    EXPECT_FLOAT_EQ(a.CurrentStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(a.CurrentStateInfo(0).speed, 2.0f);
    EXPECT_FLOAT_EQ(c.body->LocalPosition().y, 0.5f);
}

TEST_F(AnimatorTest, UnknownParametersAreLeftAloneWithOneWarningEach) {
    a.Update(0);
    world.ClearLogs();
    a.SetBool("NoSuchThing", true);
    a.SetBool("NoSuchThing", true);
    a.SetFloat("IsMoving", 1);  // a bool, not a float
    EXPECT_FALSE(a.GetBool("NoSuchThing"));
    EXPECT_FALSE(a.GetBool("IsMoving"));
    EXPECT_EQ(world.CountLogs(LogType::Warning), 2u);
    EXPECT_THROW(a.SetFloat("Score", std::numeric_limits<float>::quiet_NaN()), ArgumentOutOfRangeError);
    EXPECT_THROW(a.CurrentStateInfo(2), ArgumentOutOfRangeError);
}

TEST_F(AnimatorTest, ResetParametersRestoresDefaults) {
    a.SetFloat("MoveSpeed", 3);
    a.SetBool("IsMoving", true);
    a.SetTrigger("Hit");
    a.SetInteger("Count", 5);
    a.ResetParameters();
    EXPECT_FLOAT_EQ(a.GetFloat("MoveSpeed"), 1.0f);
    EXPECT_FALSE(a.GetBool("IsMoving"));
    EXPECT_FALSE(a.GetBool("Hit"));
    EXPECT_EQ(a.GetInteger("Count"), 0);
}

// ---------------------------------------------------------------- events

std::vector<std::string> gCalls;

class AnimEventReceiver : public Component {
public:
    void TakeInt(int32_t v) { gCalls.push_back("int " + std::to_string(v)); }
    void TakeFloat(float v) { gCalls.push_back("float " + std::to_string(v)); }
    void TakeString(std::string_view v) { gCalls.push_back("string " + std::string(v)); }
    void TakeObject(Object* o) { gCalls.push_back("object " + std::string(o ? o->Name() : "none")); }
    void TakeNothing() { gCalls.push_back("nothing"); }
    static void DeclareFields(Declaration<AnimEventReceiver>& d) {
        d.Method("TakeInt", &AnimEventReceiver::TakeInt)
            .Method("TakeFloat", &AnimEventReceiver::TakeFloat)
            .Method("TakeString", &AnimEventReceiver::TakeString)
            .Method("TakeObject", &AnimEventReceiver::TakeObject)
            .Method("TakeNothing", &AnimEventReceiver::TakeNothing);
    }
};
GR_REGISTER_COMPONENT(AnimEventReceiver);
// Declares nothing of its own: it answers with its base's methods.
class AnimDerivedReceiver : public AnimEventReceiver {};
GR_REGISTER_COMPONENT(AnimDerivedReceiver);
class AnimThrower : public Component {
public:
    void TakeNothing() { throw InvalidOperationError("receiver failed"); }
    static void DeclareFields(Declaration<AnimThrower>& d) { d.Method("TakeNothing", &AnimThrower::TakeNothing); }
};
GR_REGISTER_COMPONENT(AnimThrower);

TEST_F(AnimatorTest, EventsCallDeclaredMethodsWithTheirArgumentsInEveryLoop) {
    gCalls.clear();
    c.root->AddComponent<AnimEventReceiver>();
    PlayRun();
    Run(16);  // one loop of RunClip at 1/16 s
    const std::vector<std::string> loop = {"int 7", "float 0.250000", "string left", "object Arm", "nothing"};
    EXPECT_EQ(gCalls, loop);
    gCalls.clear();
    a.Update(0.25f);  // [1, 1.25): only the second loop's int event, at 1.25, is not reached
    EXPECT_TRUE(gCalls.empty());
    a.Update(0.75f);  // [1.25, 2): all of them again
    EXPECT_EQ(gCalls, loop);
}

TEST_F(AnimatorTest, EventsReachEveryComponentWithTheMethodAndSurviveAThrowingOne) {
    gCalls.clear();
    c.root->AddComponent<AnimThrower>();
    c.root->AddComponent<AnimDerivedReceiver>();
    c.root->AddComponent<AnimEventReceiver>();
    PlayRun(0.7f);
    world.ClearLogs();
    a.Update(0.0625f);
    // Subclasses receive through the base's registration; a throwing receiver is logged and the
    // others still get the call.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"object Arm", "object Arm", "nothing", "nothing"}));
    EXPECT_EQ(world.CountLogs(LogType::Exception), 1u);
}

TEST_F(AnimatorTest, AnEventWithoutReceiverWarnsOncePerFunction) {
    PlayRun();
    world.ClearLogs();
    Run(32);
    // Five events twice over, of five functions: one warning each.
    EXPECT_EQ(world.CountLogs(LogType::Warning), 5u);
}

// ---------------------------------------------------------------- state behaviours

std::vector<std::string> gHooks;

class EnterRecorder : public StateBehaviour {
public:
    explicit EnterRecorder(const StateBehaviourFields& fields) : _tag(fields.String("tag", "?")) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& state, int32_t layer) override {
        gHooks.push_back(fmt::format("{} enter {} {}", _tag, state.name, layer));
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& state, int32_t layer) override {
        gHooks.push_back(fmt::format("{} exit {} {}", _tag, state.name, layer));
    }

private:
    std::string _tag;
};

// Pauses the animator on entering its state, the way the game's scenes freeze a character.
class Freeze : public StateBehaviour {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int32_t) override { animator.SetEnabled(false); }
};

const char* BehaviourJson = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "clips": [
    {"name": "A", "loop": true, "length": 1, "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 0], [1, 1]]}]},
    {"name": "B", "loop": true, "length": 1, "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 10], [1, 11]]}],
     "events": [{"time": 0, "function": "TakeNothing"}]}
  ],
  "layers": [{"name": "Base", "states": [
    {"name": "A", "clip": "A", "behaviours": [{"type": "TestEnterRecorder", "fields": {"tag": "a"}}],
     "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
    {"name": "B", "clip": "B", "behaviours": [{"type": "TestEnterRecorder", "fields": {"tag": "b"}}, {"type": "TestFreeze"}]}
  ]}]
})";

TEST_F(AnimatorTest, StateEnterHooksRunWithTheAnimatorAndABehaviourCanFreezeIt) {
    StateBehaviour::Register<EnterRecorder>("TestEnterRecorder");
    StateBehaviour::Register<Freeze>("TestFreeze");
    gHooks.clear();
    gCalls.clear();
    auto character = animtest::MakeCharacter(world, AnimatorController::FromJson(BehaviourJson, "behaviours"), "Hero");
    character.root->AddComponent<AnimEventReceiver>();
    Animator& hero = *character.animator;
    hero.Update(0.25f);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"a enter A 0"}));

    hero.SetTrigger("Go");
    hero.Update(0.25f);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"a enter A 0", "a exit A 0", "b enter B 0"}));
    EXPECT_FALSE(hero.Enabled());
    // Frozen: B's pose at its start stays, no time passes and no event is sent, through frames too.
    world.StepFrames(10);
    EXPECT_FLOAT_EQ(character.body->LocalPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(hero.CurrentStateInfo(0).normalizedTime, 0.0f);
    EXPECT_TRUE(gCalls.empty());
    // Enabled again, it goes on from where it stopped.
    hero.SetEnabled(true);
    world.Step(0.25);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"nothing"}));
    EXPECT_FLOAT_EQ(character.body->LocalPosition().x, 10.25f);
}

// ---------------------------------------------------------------- update modes

TEST(AnimatorUpdateModes, UnderATimeScaleOfZeroOnlyUnscaledAnimatorsMove) {
    TestWorld world;
    auto controller = AnimatorController::FromJson(animtest::ControllerJson, "test");
    auto normal = animtest::MakeCharacter(world, controller, "Normal");
    auto physics = animtest::MakeCharacter(world, controller, "Physics");
    auto unscaled = animtest::MakeCharacter(world, controller, "Unscaled");
    physics.animator->SetUpdateMode(AnimatorUpdateMode::Physics);
    unscaled.animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    for (auto* ch : {&normal, &physics, &unscaled}) {
        ch->animator->SetBool("IsMoving", true);
        ch->animator->Play("Run");
    }
    // Frames and fixed steps that add up exactly: 1/32 s frames, 1/64 s fixed steps.
    Time::SetFixedDeltaTime(1.0f / 64.0f);
    world.Step(0);  // the first frame reads no time

    world.StepFrames(4, 1.0 / 32.0);
    for (auto* ch : {&normal, &physics, &unscaled})
        EXPECT_FLOAT_EQ(ch->animator->CurrentStateInfo(0).normalizedTime, 0.125f) << ch->root->Name();

    Time::SetTimeScale(0);
    world.StepFrames(16, 1.0 / 32.0);
    EXPECT_FLOAT_EQ(normal.animator->CurrentStateInfo(0).normalizedTime, 0.125f);
    EXPECT_FLOAT_EQ(physics.animator->CurrentStateInfo(0).normalizedTime, 0.125f);
    EXPECT_FLOAT_EQ(unscaled.animator->CurrentStateInfo(0).normalizedTime, 0.625f);
    EXPECT_FLOAT_EQ(unscaled.body->LocalPosition().y, 0.625f);
    EXPECT_FLOAT_EQ(normal.body->LocalPosition().y, 0.125f);
    EXPECT_THROW(normal.animator->SetUpdateMode(static_cast<AnimatorUpdateMode>(7)), ArgumentOutOfRangeError);
}

TEST(AnimatorUpdateModes, ThePoseIsInPlaceBeforeLateFrameHooks) {
    TestWorld world;
    auto ch = animtest::MakeCharacter(world, AnimatorController::FromJson(animtest::ControllerJson, "test"));
    struct Watcher : Component {
        Transform* body = nullptr;
        float seenInFrame = -1, seenInLate = -1;
        void OnFrame() override { seenInFrame = body->LocalPosition().y; }
        void OnLateFrame() override { seenInLate = body->LocalPosition().y; }
    };
    auto& watcher = world.Create("Watcher").AddComponent<Watcher>();
    watcher.body = ch.body;
    ch.animator->SetBool("IsMoving", true);
    ch.animator->Play("Run");
    world.Step(0);
    world.Step(0.25);
    EXPECT_FLOAT_EQ(watcher.seenInFrame, 0.0f);
    EXPECT_FLOAT_EQ(watcher.seenInLate, 0.25f);
}

}  // namespace

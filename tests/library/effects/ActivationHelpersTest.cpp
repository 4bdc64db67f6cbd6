/*
 * Exercises components that fire events or switch objects, animators and other components on and
 * off, checking what has changed after a chosen stretch of time. Objects are built in a TestWorld,
 * by AddComponent or from scene JSON, then stepped and read back through ActiveSelf, Enabled or
 * values collected by listeners. Order matters: fields are set before the enable or the frame that
 * reads them, and stepped times sit just before or just after the moment a change is due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/StateBehaviourFields.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"
#include "library/effects/AnimationEventUtils.h"
#include "library/effects/AutoRotate.h"
#include "library/effects/DeactivateSceneObject.h"
#include "library/effects/DelayActivation.h"
#include "library/effects/EnableListener.h"
#include "library/effects/EnableWhenVisible.h"
#include "library/effects/SetDisableStateMachine.h"
#include "library/effects/SetInactiveStateMachine.h"

using engine::testing::TestWorld;
using namespace library;

namespace {

// One call of InvokeIntEventAt on a list built from entries. The shared value is always 3 in the
// loop below, so an expected 3 means the shared value arrived and any other number means the
// entry's own.
struct IntCase {
    const char* what;
    std::vector<std::pair<bool, int32_t>> entries;  // UseDifferentData, Data
    bool useGlobal;
    int32_t index;
    int32_t expected;
};

TEST(ActivationHelpersTest, TypedEventsPassTheSharedOrTheEntrysOwnData) {
    const IntCase cases[] = {
        {"a single entry always takes the shared value", {{true, 7}}, true, 0, 3},
        {"a single entry, shared value switched off", {{true, 7}}, false, 0, 3},
        {"entry asking for its own", {{false, 5}, {true, 7}}, true, 1, 7},
        {"entry not asking, shared on", {{false, 5}, {true, 7}}, true, 0, 3},
        {"entry not asking, shared off", {{false, 5}, {true, 7}}, false, 0, 5},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        auto& utils = world.Create("Clip").AddComponent<AnimationEventUtils>();
        utils.SetGlobalIntData(c.useGlobal, 3);
        std::vector<int32_t> got;
        for (const auto& [own, data] : c.entries) {
            AnimationEventUtils::IntSceneEventTuple t;
            t.UseDifferentData = own;
            t.Data = data;
            utils.IntEvents().push_back(std::move(t));
        }
        for (auto& t : utils.IntEvents()) t.SceneEvent.AddListener([&](int32_t v) { got.push_back(v); });
        utils.InvokeIntEventAt(c.index);
        // Comparing the whole list also proves that just one entry fired: index 1 of the two-entry
        // case must give {7}, not {3, 7}.
        EXPECT_EQ(got, std::vector<int32_t>{c.expected});
    }

    TestWorld world;
    auto& utils = world.Create("Clip").AddComponent<AnimationEventUtils>();
    std::vector<std::string> strings;
    utils.SetGlobalStringData(true, "shared");
    for (const char* own : {"a", "b"}) {
        AnimationEventUtils::StringSceneEventTuple t;
        // Only the second entry asks for its own text, so invoking both gives the shared text for
        // the first and "b" for the second, in list order.
        t.UseDifferentData = std::string(own) == "b";
        t.Data = own;
        utils.StringEvents().push_back(std::move(t));
    }
    for (auto& t : utils.StringEvents()) t.SceneEvent.AddListener([&](std::string v) { strings.push_back(v); });
    utils.InvokeAllStringEvents();
    EXPECT_EQ(strings, (std::vector<std::string>{"shared", "b"}));
}

TEST(ActivationHelpersTest, AnIndexOutsideTheListIsLoggedAndInvokesNothing) {
    TestWorld world;
    auto& utils = world.Create("Clip").AddComponent<AnimationEventUtils>();
    int calls = 0;
    utils.Events().resize(3);
    for (auto& e : utils.Events()) e.AddListener([&] { ++calls; });
    utils.InvokeEventAt(5);
    // No float entries were added, so even index 0 is outside that list. Together with index 5
    // above that makes the two logged exceptions.
    utils.InvokeFloatEventAt(0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.CountLogs(engine::LogType::Exception), 2u);
    EXPECT_TRUE(world.HasLogContaining("index 5 is outside _events (3 entries)"));
    utils.InvokeAllEvents();
    EXPECT_EQ(calls, 3);
}

// Builds a controller with a single state that carries SetDisableStateMachine with the given
// fields. The one-second clip loops, so the state goes on playing in tests that step for longer
// than that.
std::shared_ptr<engine::AnimatorController> OneState(const engine::StateBehaviourFields& fields) {
    auto controller = std::make_shared<engine::AnimatorController>();
    auto clip = std::make_shared<engine::AnimationClip>("Idle");
    clip->SetLength(1);
    clip->SetLoop(true);
    auto& layer = controller->AddLayer("Base");
    auto& state = controller->AddState(layer, "Idle", clip);
    controller->AddBehaviour<SetDisableStateMachine>(state, fields);
    controller->Finalize();
    return controller;
}

TEST(ActivationHelpersTest, SetDisableStateMachineStopsTheAnimatorForGoodOrForARandomWhile) {
    EXPECT_NE(engine::StateBehaviour::Find("SetDisableStateMachine"), nullptr);
    EXPECT_NE(engine::StateBehaviour::Find("SetInactiveStateMachine"), nullptr);
    {
        TestWorld world;
        auto& animator = world.Create("Door").AddComponent<engine::Animator>();
        animator.SetController(OneState({}));
        world.StepSeconds(3);
        EXPECT_FALSE(animator.Enabled()) << "the initial range: disabled for good";
    }
    // The off time is drawn from 1 to 2 s, so the bounds are tried with several seeds; seeding
    // makes each run repeatable.
    for (uint32_t seed : {1u, 2u, 3u}) {
        TestWorld world;
        engine::Random::InitState(seed);
        engine::StateBehaviourFields fields;
        fields.Set("_durationMinMax.Min", 1.0);
        fields.Set("_durationMinMax.Max", 2.0);
        auto& animator = world.Create("Door").AddComponent<engine::Animator>();
        animator.SetController(OneState(fields));
        world.Step();
        world.Step();
        EXPECT_FALSE(animator.Enabled());
        // Taken once the animator is already off, so part of the wait may have passed; the lower
        // bound of 0.95 leaves room for that.
        const double from = engine::Time::GameTime();
        while (!animator.Enabled() && engine::Time::GameTime() - from < 3) world.Step(0.05);
        // The loop above gives up at 3 s, so an animator that stays off fails the 2.1 limit
        // instead of hanging the test.
        const double off = engine::Time::GameTime() - from;
        EXPECT_GE(off, 0.95) << seed;
        EXPECT_LE(off, 2.1) << seed;
    }
}

TEST(ActivationHelpersTest, DelayActivationShowsItsTargetLateUnlessItsObjectGoes) {
    TestWorld world;
    world.Step();
    engine::SceneObject& target = world.Create("Badge");
    engine::SceneObject& holder = world.Create("Holder");
    // Inactive while the component is added, so the enable hook first runs when Target and Delay
    // are set.
    holder.SetActive(false);
    auto& delay = holder.AddComponent<DelayActivation>();
    delay.Target = &target;
    delay.Delay = 1.5f;
    holder.SetActive(true);
    EXPECT_FALSE(target.ActiveSelf());
    world.StepSeconds(1.4, 0.1);
    EXPECT_FALSE(target.ActiveSelf());
    world.StepSeconds(0.2, 0.1);
    EXPECT_TRUE(target.ActiveSelf());

    // Disabling the component alone does not stop the wait; deactivating its object does.
    delay.SetEnabled(false);
    delay.SetEnabled(true);
    EXPECT_FALSE(target.ActiveSelf());
    // The wait begun by the enable above is still running here, and it must finish although the
    // component is off.
    delay.SetEnabled(false);
    world.StepSeconds(1.6, 0.1);
    EXPECT_TRUE(target.ActiveSelf());
    delay.SetEnabled(true);
    // This ends the wait just started, so the target stays hidden even after 1.6 s.
    holder.SetActive(false);
    world.StepSeconds(1.6, 0.1);
    EXPECT_FALSE(target.ActiveSelf());

    delay.Delay = 0;
    holder.SetActive(true);
    EXPECT_TRUE(target.ActiveSelf()) << "no delay: in the same enable hook";
}

TEST(ActivationHelpersTest, DeactivationCommandAndEnableEvents) {
    // Before the world: its end disables the listener once more, and the listeners count that.
    int enabled = 0, disabled = 0;
    TestWorld world;
    engine::SceneObject& self = world.Create("Effect");
    auto& command = self.AddComponent<DeactivateSceneObject>();
    auto& listener = self.AddComponent<EnableListener>();
    // Attached after the component was added to an active object, so its first enable is not
    // counted and the later reactivation brings enabled to 1.
    listener.OnEnableEvent.AddListener([&] { ++enabled; });
    listener.OnDisableEvent.AddListener([&] { ++disabled; });
    engine::SceneObject& other = world.Create("Other");
    command.SceneObjectToDeactivate = &other;
    command.Execute();
    EXPECT_FALSE(other.ActiveSelf());
    EXPECT_TRUE(self.ActiveSelf());
    // With no target the command falls back to its own object, which also disables the listener
    // beside it.
    command.SceneObjectToDeactivate = {};
    command.Execute();
    EXPECT_FALSE(self.ActiveSelf());
    EXPECT_EQ(disabled, 1);
    self.SetActive(true);
    EXPECT_EQ(enabled, 1);
}

TEST(ActivationHelpersTest, EnableWhenVisibleRunsItsTargetOnlyWhileACameraSeesTheObject) {
    TestWorld world;
    // The target script is tied by its id, spin, and starts disabled, so an enabled state later on
    // has to come from EnableWhenVisible. The camera stays put while the badge moves between z 6
    // and z -6 to enter and leave its view.
    const auto objects = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "fields": {"_isMain": true}}]},
        {"name": "Badge", "transform": {"position": [0, 0, 6]}, "components": [
          {"type": "MeshFilter", "fields": {"_mesh": "Runner/Meshes/Cube"}},
          {"type": "MeshRenderer", "fields": {"_materials": ["Track/Materials/Road"]}},
          {"type": "AutoRotate", "id": "spin", "enabled": false, "fields": {"RotationSpeed": [0, 90, 0]}},
          {"type": "EnableWhenVisible", "fields": {"_targetScript": "spin"}}]}]})",
                                                       "visible.json");
    engine::SceneObject& badge = *objects[1];
    const auto* spin = badge.GetComponent<AutoRotate>();
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(spin->Enabled());
    world.Step();
    EXPECT_TRUE(spin->Enabled()) << "in front of the camera";
    badge.GetTransform().SetPosition({0, 0, -6});
    world.Step();
    EXPECT_FALSE(spin->Enabled()) << "behind it";
    badge.GetTransform().SetPosition({0, 0, 6});
    world.Step();
    EXPECT_TRUE(spin->Enabled()) << "seen again";
}

}  // namespace

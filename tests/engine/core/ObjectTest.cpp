/*
 * Checks the basic services around objects: references that go absent on destruction, events whose
 * handler list changes while they are raised, seeded random numbers and the log. Most tests build
 * a TestWorld first; the event test needs none.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {
class Marker : public Component {};
}  // namespace

TEST(ObjectTest, IdsAreUniqueAndReferencesGoAbsentOnDestroy) {
    TestWorld w;
    auto& a = w.Create("a");
    auto& b = w.Create("b");
    EXPECT_NE(a.InstanceId(), b.InstanceId());
    Ref<SceneObject> ra = a;
    Ref<Marker> marker = a.AddComponent<Marker>();
    // A reference converts to one of a base type and follows the same component, so it must go
    // absent together with the others.
    Ref<Component> asBase = marker;
    EXPECT_TRUE(ra && marker && asBase);
    EXPECT_EQ(asBase.Get(), static_cast<Component*>(marker.Get()));

    Object::DestroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(asBase);
    EXPECT_FALSE(Object::Alive(&a));  // the memory lives to the end of the frame

    // A new object in the freed slot is not mistaken for the old one.
    auto& c = w.Create("c");
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<SceneObject>(c).Get(), &c);
    EXPECT_EQ(Ref<SceneObject>(), nullptr);
    // Ends the frame and with it the life of the destroyed object's memory; the old reference must
    // stay absent after that too.
    w.Step();
    EXPECT_FALSE(ra);
}

namespace {
// The two handlers have opposite signs, so an object with both ends at zero: 2 - 2 = 0.
struct Listener {
    int hits = 0;
    void Hit(int amount) { hits += amount; }
    void Other(int amount) { hits -= amount; }
};
}  // namespace

TEST(EventTest, HandlersCompareLikeDelegatesAndMayChangeTheListWhileRaised) {
    Event<int> e;
    Listener a, b;
    e.Add(&a, &Listener::Hit);
    e.Add(&a, &Listener::Other);
    e.Add(&b, &Listener::Hit);
    e.Invoke(2);
    EXPECT_EQ(a.hits, 0);
    EXPECT_EQ(b.hits, 2);

    EXPECT_TRUE(e.Remove(&a, &Listener::Other));
    // Object and method must both match: b was added with Hit only, so there is nothing to remove.
    EXPECT_FALSE(e.Remove(&b, &Listener::Other));
    e.Invoke(1);
    EXPECT_EQ(a.hits, 1);

    // Removing a later handler from inside a handler stops it at once; an added one waits.
    int lambdaHits = 0;
    // Taken out and added again below, so that it stands behind the lambda.
    e.Remove(&b, &Listener::Hit);
    auto id = e.AddListener([&](int) {
        ++lambdaHits;
        e.Remove(&b, &Listener::Hit);
        e.Add(&b, &Listener::Other);
    });
    e.Add(&b, &Listener::Hit);  // runs after the lambda
    b.hits = 0;
    e.Invoke(5);
    EXPECT_EQ(lambdaHits, 1);
    EXPECT_EQ(b.hits, 0);
    e.RemoveListener(id);
    // The handlers are now a.Hit and b.Other, so b goes from 0 to -5 and the count is 2.
    e.Invoke(5);
    EXPECT_EQ(b.hits, -5);
    EXPECT_EQ(e.Count(), 2u);
}

TEST(RandomTest, RangesAndSeeds) {
    TestWorld w;
    Random::InitState(42);
    const float first = Random::Value();
    Random::InitState(42);
    EXPECT_EQ(Random::Value(), first);

    bool sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        // For integers the upper bound is excluded, so 5 is the largest value and must turn up.
        sawMax |= v == 5;
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        // The small excess over 1 leaves room for rounding.
        ASSERT_LE(Random::InsideUnitSphere().SqrMagnitude(), 1.0001f);
    }
    EXPECT_TRUE(sawMax);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 2), 7);
}

TEST(LogTest, MainThreadLinesAreRaisedOtherThreadsOnlyPrinted) {
    TestWorld w;
    Log::Info("from main");
    // Joined at once, so the worker's line is done before the logs are counted: three lines
    // written, two raised.
    std::thread([] { Log::Warning("from worker"); }).join();
    Log::Error("with context", &w.Create("ctx"));
    ASSERT_EQ(w.Logs().size(), 2u);
    EXPECT_EQ(w.Logs()[0].message, "from main");
    EXPECT_EQ(w.Logs()[0].type, LogType::Log);
    EXPECT_EQ(w.Logs()[1].type, LogType::Error);
}

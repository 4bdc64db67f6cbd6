/*
 * Fires scene events and checks which receivers are called, in what order and with which argument.
 * An event holds two kinds of receivers: persistent calls, which name a declared method on a
 * component or object, and runtime listeners, which are plain callables. The component here writes
 * each call with its owner's name into a global list that the fixture clears. The last test sends
 * a method by name to an object without any event.
 */
#include "engine/serialization/SceneEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/MethodCalls.h"
#include "engine/serialization/ObjectDump.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

std::vector<std::string> gCalls;

class Listener : public Component {
public:
    void Ping() { gCalls.push_back(std::string(Owner().Name()) + ".Ping"); }
    void Count(int32_t n) { gCalls.push_back(std::string(Owner().Name()) + ".Count(" + std::to_string(n) + ")"); }
    // std::to_string prints a float with six decimals, hence the 4.000000 expected below.
    void Scale(float f) { gCalls.push_back(std::string(Owner().Name()) + ".Scale(" + std::to_string(f) + ")"); }
    void Touch(SceneObject* o) {
        gCalls.push_back(std::string(Owner().Name()) + ".Touch(" + (o ? std::string(o->Name()) : "none") + ")");
    }
    void Heard() { gCalls.push_back("delegate"); }
    // Heard is left out: it is reached through a member pointer, while persistent calls find their
    // method by the names declared here. The error message for an unknown method lists them in the
    // same order.
    static void DeclareFields(Declaration<Listener>& d) {
        d.Method("Ping", &Listener::Ping)
            .Method("Count", &Listener::Count)
            .Method("Scale", &Listener::Scale)
            .Method("Touch", &Listener::Touch);
    }
};
GR_REGISTER_COMPONENT(Listener);

class SceneEventTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    TestWorld world;
};

TEST_F(SceneEventTest, PersistentCallsRunFirstThenRuntimeListenersInOrder) {
    Listener& a = world.Create("A").AddComponent<Listener>();
    Listener& b = world.Create("B").AddComponent<Listener>();
    SceneEvent<> e;
    // The two kinds are added alternately, so the expected order cannot come from the order of
    // adding alone.
    e.AddListener([] { gCalls.push_back("runtime 1"); });
    e.AddPersistentCall(b, "Ping");
    e.AddListener(&a, &Listener::Heard);
    e.AddPersistentCall(a.Owner(), "Ping");  // on the object: found on its component
    e.Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B.Ping", "A.Ping", "runtime 1", "delegate"}));

    // Listeners added as (object, method) are removed the same way.
    EXPECT_TRUE(e.RemoveListener(&a, &Listener::Heard));
    gCalls.clear();
    e.Invoke();
    // Four receivers less the removed one.
    EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(SceneEventTest, OneArgumentEventsPassTheirArgumentUnlessTheCallFixesOne) {
    Listener& a = world.Create("A").AddComponent<Listener>();
    SceneEvent<int32_t> e;
    e.AddPersistentCall(a, "Count");
    // The fixed 9 takes the place of the 4 the event is invoked with.
    e.AddPersistentCall(a, "Count", ArgumentValue::Integer(9));
    e.AddPersistentCall(a, "Scale");  // numbers convert
    e.AddPersistentCall(a, "Ping");   // a method without a parameter ignores the argument
    int heard = 0;
    e.AddListener([&](int32_t v) { heard = v; });
    e.Invoke(4);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Count(4)", "A.Count(9)", "A.Scale(4.000000)", "A.Ping"}));
    EXPECT_EQ(heard, 4);

    SceneEvent<SceneObject*> touched;
    touched.AddPersistentCall(a, "Touch");
    gCalls.clear();
    touched.Invoke(&a.Owner());
    // A null argument is still a call: the method runs and receives the null.
    touched.Invoke(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Touch(A)", "A.Touch(none)"}));
}

TEST_F(SceneEventTest, CallsOnDestroyedTargetsAreSkipped) {
    Listener& a = world.Create("A").AddComponent<Listener>();
    SceneObject& b = world.Create("B");
    SceneEvent<> e;
    // Targets the object itself and comes before the dead target; its effect shows that the event
    // as a whole still runs.
    e.AddPersistentCall(b, "SetActive", ArgumentValue::Bool(false));
    e.AddPersistentCall(a, "Ping");
    // Destroying the owner takes its Listener along, so the stored Ping call has no target left.
    Object::DestroyImmediate(a.Owner());
    e.Invoke();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(b.ActiveSelf());
}

TEST_F(SceneEventTest, AddingACallThatCannotWorkSaysWhy) {
    Listener& a = world.Create("A").AddComponent<Listener>();
    SceneEvent<> e;
    try {
        e.AddPersistentCall(a, "Pong");
        FAIL();
    } catch (const ArgumentError& error) {
        // The list ends with SetEnabled, which the Listener does not declare itself.
        EXPECT_EQ(std::string(error.what()),
                  "'A' has no method 'Pong' that files may call; it offers Ping, Count, Scale, Touch, SetEnabled");
    }
    EXPECT_THROW(e.AddPersistentCall(a, "Count"), ArgumentError);  // needs an argument the event cannot give
    EXPECT_THROW(e.AddPersistentCall(a, "Ping", ArgumentValue::Integer(1)), ArgumentError);
    // Numbers convert between integer and float, but a string is not turned into a number.
    EXPECT_THROW(e.AddPersistentCall(a, "Count", ArgumentValue::String("x")), ArgumentError);
    // Each refused call must leave nothing behind in the event.
    EXPECT_EQ(e.PersistentCallCount(), 0u);
}

TEST_F(SceneEventTest, ACopyCarriesPersistentCallsButNotListeners) {
    Listener& a = world.Create("A").AddComponent<Listener>();
    SceneEvent<> e;
    e.AddPersistentCall(a, "Ping");
    e.AddListener([] { gCalls.push_back("runtime"); });
    SceneEvent<> copy = e;
    // Only the persistent call answers; the lambda stays with the original.
    copy.Invoke();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A.Ping"}));
    std::vector<SceneEvent<>> many(3);  // events live in lists of structs
    // Growing past the capacity makes the vector move or copy its elements, so an event has to
    // support that.
    many.resize(10);
    EXPECT_EQ(many[9].PersistentCallCount(), 0u);
}

TEST_F(SceneEventTest, SendCallsEveryComponentThatDeclaresTheMethod) {
    SceneObject& o = world.Create("O");
    o.AddComponent<Listener>();
    o.AddComponent<Listener>();
    const ArgumentValue seven = ArgumentValue::Integer(7);
    // The result is the number of components called. A method nobody declares gives 0 and no
    // error.
    EXPECT_EQ(MethodCalls::Send(o, "Count", &seven), 2);
    EXPECT_EQ(MethodCalls::Send(o, "Nothing"), 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"O.Count(7)", "O.Count(7)"}));
}

}  // namespace

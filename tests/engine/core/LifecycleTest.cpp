/*
 * Checks when and in what order a test world calls the hooks of its components, from creation to
 * destruction, including pausing, scene loads and batched activation. Recorder components append a
 * line per hook to the shared gJournal. A test drives the world with Step or a direct call, then
 * compares the lines that Take hands over. Take also empties the journal, so a test that cares
 * about one phase calls it first to drop the lines of the setup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

// One list for all recorders, so lines of different objects stand in true call order. It has
// static lifetime, so a recorder can still write here while the fixture tears its world down.
std::vector<std::string> gJournal;

// Writes every hook into the journal as "<tag>.<hook>", and runs an optional action inside a hook.
class Recorder : public Component {
public:
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    // Empty unless a test assigns one. Note checks for that, since calling an empty std::function
    // throws.
    std::function<void(Recorder&)> onCreate, onEnable, onStart, onFrame, onLate, onDisable, onDestroy;

    void OnCreate() override { Note("create", onCreate); }
    void OnEnable() override { Note("enable", onEnable); }
    void OnStart() override { Note("start", onStart); }
    void OnFrame() override { Note("frame", onFrame); }
    void OnLateFrame() override { Note("late", onLate); }
    void OnFixedStep() override { gJournal.push_back(tag + ".fixed"); }
    void OnDisable() override { Note("disable", onDisable); }
    void OnDestroy() override { Note("destroy", onDestroy); }
    void OnApplicationPause(bool paused) override { gJournal.push_back(tag + (paused ? ".pause" : ".resume")); }
    void OnApplicationQuit() override { gJournal.push_back(tag + ".quit"); }

private:
    // The line goes in before the action runs, so whatever the action creates or destroys is
    // journaled after it, and the line is there even if the action throws. No member is read once
    // the action returns, because the action may destroy this recorder.
    void Note(const char* hook, std::function<void(Recorder&)>& action) {
        gJournal.push_back(tag + "." + hook);
        if (action) action(*this);
    }
};

// Runs no per-frame hook at all.
class Idle : public Component {};

// Lower values run earlier: in one frame a First goes before a plain Recorder and a Last after it,
// whatever order they were added in.
class First : public Recorder {
public:
    using Recorder::Recorder;
    static constexpr int32_t ExecutionOrder = -100;
};
class Last : public Recorder {
public:
    using Recorder::Recorder;
    static constexpr int32_t ExecutionOrder = 100;
};

// The tag has to go through the constructor: on an active object the create hook runs inside
// AddComponent and already writes it.
Recorder& AddRecorder(SceneObject& o, std::string tag) { return o.AddComponent<Recorder>(std::move(tag)); }

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gJournal.clear(); }
    // Returns the lines since the last call and leaves the journal empty, so each expectation
    // lists only what is new.
    std::vector<std::string> Take() {
        auto out = gJournal;
        gJournal.clear();
        return out;
    }
    // GoogleTest builds a new fixture for each test, so no objects, logs or elapsed time carry
    // over.
    TestWorld w;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LifecycleTest, HooksRunInFrameOrderAndCreationAndStartRunOnce) {
    auto& o = w.Create("a");
    AddRecorder(o, "a");
    EXPECT_EQ(Take(), (Lines{"a.create", "a.enable"}));

    w.Step(0.02);  // the first frame reads no elapsed time: no fixed step yet
    EXPECT_EQ(Take(), (Lines{"a.start", "a.frame", "a.late"}));
    w.Step(0.02);  // exactly one fixed step
    EXPECT_EQ(Take(), (Lines{"a.fixed", "a.frame", "a.late"}));

    // Toggling between frames runs both hooks, but neither create nor start comes a second time.
    o.SetActive(false);
    o.SetActive(true);
    w.Step(0.02);
    EXPECT_EQ(Take(), (Lines{"a.disable", "a.enable", "a.fixed", "a.frame", "a.late"}));

    // Both hooks have run by the time this returns, and the next Step finds no recorder left to
    // call.
    Object::DestroyImmediate(o);
    EXPECT_EQ(Take(), (Lines{"a.disable", "a.destroy"}));
    w.Step();
    EXPECT_TRUE(Take().empty());
}

// What counts is activity in the whole hierarchy: the child's own flag is true throughout, yet not
// even its create hook runs while the parent is off.
TEST_F(LifecycleTest, InactiveObjectGetsCreationHookWhenFirstActivated) {
    auto& parent = w.Create("parent");
    parent.SetActive(false);
    auto& child = w.Create("child", &parent.GetTransform());
    auto& r = AddRecorder(child, "c");
    r.SetEnabled(false);
    AddRecorder(child, "d");
    w.Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    // A disabled component is created but not enabled.
    EXPECT_EQ(Take(), (Lines{"c.create", "d.create", "d.enable"}));
    // Enabling c on its own runs its hook at once. It comes after d's enable, which is why d
    // starts first below.
    r.SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"c.enable"}));
    w.Step();
    // Starts follow the order of enabling; frame hooks keep the order of creation.
    EXPECT_EQ(Take(), (Lines{"d.start", "c.start", "c.frame", "d.frame", "c.late", "d.late"}));
}

TEST_F(LifecycleTest, DisabledBeforeFirstFrameStartsOnlyWhenEnabledAgain) {
    auto& o = w.Create();
    auto& r = AddRecorder(o, "a");
    r.SetEnabled(false);
    // This frame passes with the component disabled, so its start is still owed and must come
    // after the later enable.
    w.Step();
    Take();
    r.SetEnabled(true);
    w.Step();
    EXPECT_EQ(Take(), (Lines{"a.enable", "a.start", "a.frame", "a.late"}));
}

// Added as last, mid1, first and mid2, over two objects. The order value sorts first; mid1 and
// mid2 tie and keep their order of creation, even across objects.
TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
    auto& o = w.Create();
    o.AddComponent<Last>("last");
    o.AddComponent<Recorder>("mid1");
    o.AddComponent<First>("first");
    w.Create().AddComponent<Recorder>("mid2");
    // Uses up the start hooks. The first frame reads no elapsed time and the next adds only 0.001
    // s, less than the 0.02 s fixed step, so the journal below holds frame and late lines alone.
    w.Step();
    Take();
    w.Step(0.001);
    EXPECT_EQ(Take(), (Lines{"first.frame", "mid1.frame", "mid2.frame", "last.frame", "first.late", "mid1.late",
                             "mid2.late", "last.late"}));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    auto& o = w.Create("thrower");
    auto& bad = AddRecorder(o, "bad");
    // The exception must be caught around this one hook, otherwise the good recorder, which comes
    // later in the frame, would miss its turn.
    bad.onFrame = [](Recorder&) { throw ArgumentError("broken frame"); };
    AddRecorder(w.Create(), "good");
    w.Step(0.001);
    w.Step(0.001);
    const Lines journal = Take();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.frame"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.late"), 2);
    // Throwing does not switch the component off: it throws once in each of the two frames, which
    // makes two log entries.
    EXPECT_EQ(w.CountLogs(LogType::Exception), 2u);
    EXPECT_EQ(w.Logs().back().message, "broken frame");
}

TEST_F(LifecycleTest, ObjectsCreatedInsideHooksJoinPredictably) {
    // Made during a frame hook: creation and enable at once, start and frame hooks from the next frame.
    auto& spawner = AddRecorder(w.Create(), "spawner");
    // Limits the hook to one child; without it the second frame would spawn another and change the
    // expected lines.
    bool spawned = false;
    spawner.onFrame = [&](Recorder&) {
        if (spawned) return;
        spawned = true;
        AddRecorder(w.Create("child"), "child");
    };
    Take();
    w.Step();
    EXPECT_EQ(Take(), (Lines{"spawner.start", "spawner.frame", "child.create", "child.enable", "spawner.late"}));
    // The child's start comes before every frame hook of this frame, and its frame hook follows
    // the spawner's because it was created later.
    w.Step();
    EXPECT_EQ(Take(), (Lines{"child.start", "spawner.frame", "child.frame", "spawner.late", "child.late"}));
}

TEST_F(LifecycleTest, ComponentMadeInStartHookStartsInTheSamePass) {
    auto& a = AddRecorder(w.Create(), "a");
    // Unlike a component made in a frame hook, b does not wait for the next frame: the pass goes
    // on to starts that are added while it runs, so b also gets its frame and late hooks in this
    // one.
    a.onStart = [&](Recorder& self) { AddRecorder(self.Owner(), "b"); };
    Take();
    w.Step();
    EXPECT_EQ(Take(), (Lines{"a.start", "b.create", "b.enable", "b.start", "a.frame", "b.frame", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, DeferredDestroyWaitsForTheEndOfTheFrame) {
    auto& victim = w.Create("victim");
    auto& v = AddRecorder(victim, "v");
    Ref<Recorder> ref = v;
    auto& killer = AddRecorder(w.Create(), "killer");
    // Destroy only marks the victim; its disable and destroy hooks run after the late hooks.
    killer.onFrame = [&](Recorder&) { Object::Destroy(victim); };
    w.Step();
    const Lines journal = Take();
    // The victim still ran its late hook in the frame it was destroyed, then went.
    EXPECT_EQ(journal.back(), "v.destroy");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "v.late"), journal.end());
    // A reference to a destroyed component tests false and yields null, while WasSet still tells
    // that it once pointed at something.
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref.WasSet());
}

TEST_F(LifecycleTest, DestroyInsideHooksIsSafe) {
    // A frame hook destroys itself and a later callee; neither runs again, nothing crashes.
    auto& a = AddRecorder(w.Create("a"), "a");
    auto& bObject = w.Create("b");
    AddRecorder(bObject, "b");
    w.Step();
    Take();
    // The frame hook of a comes before that of b, so b is gone before its turn and leaves no
    // b.frame line. Then a destroys its own object while its hook is still running, and gets no
    // late hook either.
    a.onFrame = [&](Recorder& self) {
        Object::DestroyImmediate(bObject);
        Object::DestroyImmediate(self.Owner());
    };
    w.Step();
    EXPECT_EQ(Take(), (Lines{"a.frame", "b.disable", "b.destroy", "a.disable", "a.destroy"}));
    w.Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingAParentTakesChildrenAndDisablesBeforeDestroying) {
    auto& parent = w.Create("p");
    AddRecorder(parent, "p");
    auto& child = w.Create("c", &parent.GetTransform());
    AddRecorder(child, "c");
    Ref<SceneObject> childRef = child;
    Take();
    Object::DestroyImmediate(parent);
    // All disable hooks come before the first destroy hook, parent before child in both passes, so
    // no component is disabled after a relative has had its destroy hook.
    EXPECT_EQ(Take(), (Lines{"p.disable", "c.disable", "p.destroy", "c.destroy"}));
    EXPECT_FALSE(childRef);
    // Only the parent was named, yet the world is empty: the child went with it.
    EXPECT_EQ(w.GetWorld().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto& o = w.Create();
    auto& r = AddRecorder(o, "r");
    // A second component on the same object, there to show that only the recorder is removed.
    o.AddComponent<Idle>();
    Take();
    Object::Destroy(r);
    EXPECT_NE(o.GetComponent<Recorder>(), nullptr);  // still there until the frame ends
    w.Step();
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_NE(o.GetComponent<Idle>(), nullptr);
    const Lines journal = Take();
    EXPECT_EQ(journal.back(), "r.destroy");
    // A transform cannot go on its own.
    Object::DestroyImmediate(o.GetTransform());
    EXPECT_TRUE(o.GetTransform().IsAlive());
    // The refusal is logged as one error and not thrown.
    EXPECT_EQ(w.CountLogs(LogType::Error), 1u);
}

TEST_F(LifecycleTest, DisablingDuringEnableOfSibling) {
    // A hook that turns its own object off mid-activation stops the rest from being enabled.
    auto& o = w.Create();
    auto& a = AddRecorder(o, "a");
    AddRecorder(o, "b");
    // The first activation is over by now, so both create hooks have run and the action set below
    // acts only on the second enable.
    o.SetActive(false);
    Take();
    a.onEnable = [](Recorder& self) { self.Owner().SetActive(false); };
    o.SetActive(true);
    // The disable line of a comes from inside its own enable hook. There is no line for b: it was
    // never enabled this time, so it has nothing to be disabled from.
    EXPECT_EQ(Take(), (Lines{"a.enable", "a.disable"}));
    EXPECT_FALSE(o.ActiveInHierarchy());
}

TEST_F(LifecycleTest, IdleComponentsJoinNoPerFrameList) {
    auto& o = w.Create();
    for (int i = 0; i < 10; ++i) o.AddComponent<Idle>();
    // hooks is a bit mask kept per type. Idle overrides nothing and has no bits; Recorder
    // overrides OnFrame and so has the HookFrame bit.
    EXPECT_EQ(TypeInfoOf<Idle>().hooks, 0u);
    EXPECT_NE(TypeInfoOf<Recorder>().hooks & HookFrame, 0u);
    EXPECT_EQ(TypeInfoOf<First>().executionOrder, -100);
    EXPECT_EQ(TypeInfoOf<Recorder>().name, "Recorder");
}

TEST_F(LifecycleTest, PauseAndQuitHooks) {
    AddRecorder(w.Create(), "a");
    auto& off = w.Create("off");
    AddRecorder(off, "off");
    // An inactive object hears neither pause, resume nor quit.
    off.SetActive(false);
    Take();
    w.GetWorld().SetApplicationPaused(true);
    w.GetWorld().SetApplicationPaused(true);  // no second pause without a resume
    w.GetWorld().SetApplicationPaused(false);
    EXPECT_EQ(Take(), (Lines{"a.pause", "a.resume"}));
    // Quit comes first, then disabling and destroying. The inactive object still gets its destroy
    // hook, but no second disable.
    w.GetWorld().Shutdown();
    EXPECT_EQ(Take(), (Lines{"a.quit", "a.disable", "a.destroy", "off.destroy"}));
}

TEST_F(LifecycleTest, ScenesLoadAtTheEndOfTheFrameAndSurvivorsStay) {
    auto& world = w.GetWorld();
    // Each entry is a scene name with the function that builds it; the position in the list is the
    // build index.
    world.SetBuildScenes({{"zero", [](Scene&) { AddRecorder(SceneObject::Create("in-zero"), "z"); }},
                          {"one", [](Scene&) { AddRecorder(SceneObject::Create("in-one"), "o"); }}});
    world.LoadSceneNow(0);
    auto& keeper = w.Create("keeper");
    AddRecorder(keeper, "k");
    // The keeper is made while scene zero is active and would be destroyed with it without this
    // call.
    keeper.DontDestroyOnLoad();
    w.Step();
    Take();

    auto& trigger = AddRecorder(w.Create(), "t");
    // Called in the middle of a frame, LoadScene only asks for the load; the switch waits until
    // the frame's hooks are done.
    trigger.onFrame = [&](Recorder&) { world.LoadScene(1); };
    w.Step();
    const Lines journal = Take();
    // The new scene's hooks are the last lines of the frame. Its start hook is missing because it
    // waits for the next one.
    EXPECT_EQ(journal.back(), "o.enable");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "z.destroy"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "k.destroy"), journal.end());
    EXPECT_EQ(world.ActiveScene().Name(), "one");
    EXPECT_EQ(world.ActiveScene().BuildIndex(), 1);
    EXPECT_NE(world.FindObject("keeper"), nullptr);
    EXPECT_NE(world.FindObject("in-one"), nullptr);
    EXPECT_EQ(world.FindObject("in-zero"), nullptr);
    // Two scenes are set, so the valid indices are 0 and 1, and 2 is the first one rejected.
    EXPECT_THROW(world.LoadScene(2), ArgumentOutOfRangeError);
}

TEST_F(LifecycleTest, AFailingSceneBuildLeavesNothingHalfMade) {
    auto& world = w.GetWorld();
    // Makes an object and then throws, so the load has something to take back. The error itself
    // still reaches the caller.
    world.SetBuildScenes({{"broken", [](Scene&) {
                               AddRecorder(SceneObject::Create("half"), "h");
                               throw ParseError("broken.json", "/objects/1", "expected an object");
                           }}});
    EXPECT_THROW(world.LoadSceneNow(0), ParseError);
    EXPECT_EQ(world.FindObject("half"), nullptr);
    // Batched hooks never ran for the half-made object.
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, ActivationBatchDelaysHooksUntilTheHierarchyIsWhole) {
    auto& world = w.GetWorld();
    world.BeginActivationBatch();
    auto& root = w.Create("root");
    auto& a = AddRecorder(root, "a");
    // A value no real count here can give, so an action that never ran would show up as 99.
    std::size_t childrenSeen = 99;
    // Assigned after the recorder was added, which works only because the batch holds the create
    // hook back. Outside a batch that hook would have run already and childrenSeen would stay 99.
    a.onCreate = [&](Recorder& self) { childrenSeen = self.GetTransform().ChildCount(); };
    AddRecorder(w.Create("child", &root.GetTransform()), "b");
    EXPECT_TRUE(gJournal.empty());
    // Runs the held-back hooks, root before child, with create and enable together for each
    // component.
    world.EndActivationBatch();
    EXPECT_EQ(Take(), (Lines{"a.create", "a.enable", "b.create", "b.enable"}));
    EXPECT_EQ(childrenSeen, 1u);
}

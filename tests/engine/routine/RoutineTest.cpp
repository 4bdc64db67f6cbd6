/*
 * Drives coroutine routines through a test world and checks when each one resumes, in what order,
 * and what ends it. Routines::Run and Routines::Start run a routine up to its first suspension
 * before returning; after that it moves only when the test steps the world. Most tests therefore
 * count passes or append to a log, step a known number of frames and compare. Start ties a routine
 * to a component, while Run takes an optional segment and scene object. Counters and logs are
 * passed by reference and belong to the test body, so they must outlive any pass that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routines.h"
#include "engine/routine/TaskCompletionSource.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

// The length of one frame in StepSeconds: stepping 0.1 s gives six frames, as the segment test
// below counts.
constexpr double Frame = 1.0 / 60.0;

// Global because a component's hook has no parameter through which a test could hand it a log.
// SetUp empties it, so entries do not carry over between tests.
std::vector<std::string> gJournal;

// Notes its late-frame hook, so tests can tell where in the frame a routine resumed.
struct LateNoter : Component {
    void OnLateFrame() override { gJournal.push_back("late"); }
};

// Has no behaviour of its own; it only serves as an owner that can be disabled, deactivated or
// destroyed.
struct Host : Component {};

// Never ends by itself. It counts before it waits, so after a start and n passes the counter reads
// 1 + n.
Routine Count(int& steps) {
    for (;;) {
        ++steps;
        co_await Wait::NextFrame();
    }
}

// Waits once, on the real clock or the scaled one, and then raises the flag.
Routine AfterSeconds(float seconds, bool real, bool& done) {
    co_await (real ? Wait::RealSeconds(seconds) : Wait::Seconds(seconds));
    done = true;
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal.clear();
        world.Step();
    }
    TestWorld world;
};

// The step count goes from 1 at the start to 1 + 3 after three frames.
TEST_F(RoutineTest, TheFirstPassRunsAtOnceAndEachLaterOneOncePerFrame) {
    int steps = 0;
    Host& host = world.Create("host").AddComponent<Host>();
    RoutineHandle h = Routines::Start(host, Count(steps));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(h.IsRunning());
    world.StepFrames(3);
    EXPECT_EQ(steps, 4);
}

// One way of ending a component's routines. The lambdas given for stop capture nothing, which is
// what lets them convert to a plain function pointer.
struct StopCase {
    const char* name;
    void (*stop)(Host&);
};

class OwnedRoutineStopTest : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(OwnedRoutineStopTest, ARoutineOwnedByAComponentStopsWhenTheComponentStopsRunning) {
    int steps = 0;
    Host& host = world.Create("host").AddComponent<Host>();
    RoutineHandle h = Routines::Start(host, Count(steps));
    world.Step();
    GetParam().stop(host);
    // Checked before any further step: the stop must take effect during the call, not at the next
    // frame. The component may be destroyed by now, so host must not be used from here on, while
    // the handle can still be asked.
    EXPECT_FALSE(h.IsRunning());
    const int stepsThen = steps;
    world.StepFrames(3);
    EXPECT_EQ(steps, stepsThen);
    EXPECT_EQ(Routines::Count(), 0u);
}

// ParentDeactivated leaves the component and its own object switched on and changes only an object
// above them. The last argument turns each case's name into part of the test's name.
INSTANTIATE_TEST_SUITE_P(Ways, OwnedRoutineStopTest,
                         ::testing::Values(StopCase{"Disabled", [](Host& h) { h.SetEnabled(false); }},
                                           StopCase{"Deactivated", [](Host& h) { h.Owner().SetActive(false); }},
                                           StopCase{"ParentDeactivated",
                                                    [](Host& h) {
                                                        // The function sees only the component, not the
                                                        // fixture's world, so the parent is made through
                                                        // SceneObject itself.
                                                        SceneObject& parent = SceneObject::Create("parent");
                                                        h.GetTransform().SetParent(&parent.GetTransform());
                                                        parent.SetActive(false);
                                                    }},
                                           StopCase{"Destroyed", [](Host& h) { Object::DestroyImmediate(h.Owner()); }},
                                           StopCase{"StopAll", [](Host& h) { EXPECT_EQ(Routines::StopAll(h), 1); }}),
                         [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST_F(RoutineTest, ReEnablingDoesNotResumeAStoppedRoutine) {
    int steps = 0;
    Host& host = world.Create("host").AddComponent<Host>();
    Routines::Start(host, Count(steps));
    host.SetEnabled(false);
    host.SetEnabled(true);
    world.StepFrames(2);
    // Only the pass made by Start was counted; switching the component back on leaves the routine
    // ended.
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, StartingOnAComponentThatIsNotRunningLogsAnError) {
    int steps = 0;
    Host& host = world.Create("host").AddComponent<Host>();
    host.SetEnabled(false);
    RoutineHandle h = Routines::Start(host, Count(steps));
    EXPECT_FALSE(h.IsRunning());
    // Calling Count only creates the routine. Its body does not begin until the scheduler accepts
    // it, so a refused start leaves the counter at 0.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(world.CountLogs(LogType::Error), 1u);
}

class WaitClockTest : public RoutineTest, public ::testing::WithParamInterface<float> {};

TEST_P(WaitClockTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsIgnoreIt) {
    const float scale = GetParam();
    bool scaledDone = false, realDone = false;
    Routines::Run(AfterSeconds(1.0f, false, scaledDone));
    Routines::Run(AfterSeconds(1.0f, true, realDone));
    // The scale changes while both waits are already running, so a scaled wait must follow the
    // current scale and not the one it began with.
    Time::SetTimeScale(scale);
    // Stops one frame short of a second, and the next call goes one frame past it. Testing on
    // either side avoids depending on how rounding falls at exactly 1.0 s.
    world.StepSeconds(1.0 - Frame);
    EXPECT_FALSE(realDone);
    world.StepSeconds(2 * Frame);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    // At the small scale, 1 / scale is about 17.8 real seconds, which adds a full scaled second to
    // the little gathered so far. At scale 0 scaled time stands still, so even a minute must not
    // finish the wait, and the division has to be avoided.
    if (scale > 0.0f) {
        world.StepSeconds(1.0 / scale);
        EXPECT_TRUE(scaledDone);
    } else {
        world.StepSeconds(60.0);
        EXPECT_FALSE(scaledDone);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitClockTest, ::testing::Values(0.0f, 0.056140352f));

TEST_F(RoutineTest, AWaitOfZeroSecondsResumesAtTheNextPass) {
    int steps = 0;
    // The counter comes in as a parameter, not a capture. A coroutine keeps its parameters in its
    // own frame, whereas captures stay in the lambda object and are lost with it.
    auto loop = [](int& n) -> Routine {
        for (;;) {
            ++n;
            // Even a wait of nothing has to suspend; if it went straight on, this loop would never
            // return to the scheduler.
            co_await Wait::Seconds(0.0f);
        }
    };
    Routines::Run(loop(steps));
    EXPECT_EQ(steps, 1);
    world.Step();
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheLateFrameHooks) {
    world.Create("noter").AddComponent<LateNoter>();
    auto routine = []() -> Routine {
        gJournal.push_back("start");
        co_await Wait::EndOfFrame();
        gJournal.push_back("end of frame");
        co_await Wait::NextFrame();
        gJournal.push_back("next frame");
    };
    Routines::Run(routine());
    world.StepFrames(2);
    // The first frame gives "late" and then "end of frame". A next-frame wait begun that late
    // resumes in the following frame's ordinary pass, ahead of its late hooks.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"start", "late", "end of frame", "next frame", "late"}));
}

// One routine moving between every kind of wait, with others around it: each wait resumes it
// exactly once, at the right frame.
TEST_F(RoutineTest, SwitchingBetweenWaitsResumesOncePerWait) {
    std::vector<std::string> log;
    bool gate = false;
    auto routine = [](std::vector<std::string>& out, bool& open) -> Routine {
        for (int round = 0; round < 2; ++round) {
            co_await Wait::NextFrame();
            out.push_back("frame " + std::to_string(Time::FrameCount()));
            // Begun in frame f+1 with steps of 0.02 s, the wait has 0.04 s by f+3 and 0.06 s by
            // f+4, where it ends.
            co_await Wait::Seconds(0.05f);
            out.push_back("seconds " + std::to_string(Time::FrameCount()));
            co_await Wait::Until([&open] { return open; });
            out.push_back("condition " + std::to_string(Time::FrameCount()));
            // Shut again so that the second round really has to wait; left open, the condition
            // would pass in the same frame as the seconds before it.
            open = false;
            co_await Wait::EndOfFrame();
            out.push_back("end of frame " + std::to_string(Time::FrameCount()));
        }
    };
    int others = 0;
    Routines::Run(Count(others));
    const int64_t f = Time::FrameCount();
    Routines::Run(routine(log, gate));
    // One counter is started before the routine and one after it, so a resume that upset its
    // neighbours on either side would change the total.
    Routines::Run(Count(others));
    world.StepFrames(1, 0.02);  // f+1: next frame
    world.StepFrames(3, 0.02);  // f+4: 0.06 s later the seconds are due; the gate is shut
    gate = true;
    world.StepFrames(1, 0.02);  // f+5: condition, then end of frame
    world.StepFrames(4, 0.02);  // second round: frame f+6, seconds f+9
    gate = true;
    world.StepFrames(2, 0.02);
    auto at = [f](const char* what, int64_t d) { return std::string(what) + " " + std::to_string(f + d); };
    EXPECT_EQ(log, (std::vector<std::string>{at("frame", 1), at("seconds", 4), at("condition", 5),
                                             at("end of frame", 5), at("frame", 6), at("seconds", 9),
                                             at("condition", 10), at("end of frame", 10)}));
    // The steps add up to 1 + 3 + 1 + 4 + 2 = 11 frames. Each counter has its first pass plus one
    // per frame, 12, which makes 24 for the two.
    EXPECT_EQ(others, 2 * (1 + 11));
    // Only the counters are left: the routine ended in frame f+10, and the extra frame shows that
    // nothing resumes it again.
    EXPECT_EQ(Routines::Count(), 2u);
}

TEST_F(RoutineTest, ConditionsAreCheckedAtOnceAndThenEveryFrame) {
    bool open = true;
    int passes = 0;
    auto routine = [](bool& door, int& n) -> Routine {
        co_await Wait::Until([&door] { return door; });
        ++n;  // no suspension: the condition already held
        door = false;
        // The door was just shut, so this check fails at once and the routine suspends. It is
        // asked again in each frame until the test opens the door.
        co_await Wait::Until([&door] { return door; });
        ++n;
    };
    Routines::Run(routine(open, passes));
    EXPECT_EQ(passes, 1);
    world.StepFrames(3);
    EXPECT_EQ(passes, 1);
    open = true;
    world.Step();
    EXPECT_EQ(passes, 2);
}

// Starts when its parent awaits it. The failure is thrown only after a suspension, so it happens
// inside a scheduler pass and not in the call that started the parent.
Routine Child(std::vector<std::string>& log, bool fail) {
    log.push_back("child starts");
    co_await Wait::NextFrame();
    if (fail) throw InvalidOperationError("child failed");
    log.push_back("child ends");
}

Routine Parent(std::vector<std::string>& log, bool fail) {
    log.push_back("parent starts");
    try {
        // An exception that leaves the child comes out of this co_await, so an ordinary try block
        // around it can catch it.
        co_await Child(log, fail);
    } catch (const InvalidOperationError& e) {
        log.push_back(std::string("caught: ") + e.what());
    }
    log.push_back("parent ends");
}

TEST_F(RoutineTest, ANestedRoutineRunsInsideItsParentAndPassesItsFailureUp) {
    for (const bool fail : {false, true}) {
        std::vector<std::string> log;
        Routines::Run(Parent(log, fail));
        EXPECT_EQ(log, (std::vector<std::string>{"parent starts", "child starts"}));
        // One step is enough for both: the child finishes or fails, and the parent goes on to its
        // end in the same pass.
        world.Step();
        const std::string middle = fail ? "caught: child failed" : "child ends";
        EXPECT_EQ(log, (std::vector<std::string>{"parent starts", "child starts", middle, "parent ends"}));
    }
    // A failure the parent catches is its own business and is not logged; only one that escapes
    // the outermost routine is, as the next test shows.
    EXPECT_EQ(world.CountLogs(LogType::Exception), 0u);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, AFailureEscapingARoutineIsLoggedAndEndsOnlyThatRoutine) {
    int steps = 0;
    Host& host = world.Create("host").AddComponent<Host>();
    Routines::Start(host, Count(steps));
    auto failing = []() -> Routine {
        co_await Wait::NextFrame();
        throw ArgumentError("bad step");
    };
    RoutineHandle h = Routines::Start(host, failing());
    world.StepFrames(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(world.CountLogs(LogType::Exception), 1u);
    EXPECT_TRUE(world.HasLogContaining("bad step"));
    // The counter shares its owner with the failing routine and still gets its first pass and both
    // frames, 1 + 2.
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, SegmentsRunAtTheirPointOfTheFrameOnTheirClock) {
    int fixedSteps = 0, frames = 0, realFrames = 0;
    Routines::Run(Count(fixedSteps), Segment::FixedStep);
    Routines::Run(Count(frames), Segment::Frame);
    Routines::Run(Count(realFrames), Segment::RealTime);
    Time::SetFixedDeltaTime(0.02f);
    world.StepSeconds(0.1);  // five fixed steps
    // 0.1 s holds five fixed steps of 0.02 s but six frames of 1/60 s, so the segments can be told
    // apart by their counts. The leading 1 is the first pass, which runs at once in each segment.
    EXPECT_EQ(fixedSteps, 1 + 5);
    EXPECT_EQ(frames, 1 + 6);
    EXPECT_EQ(realFrames, 1 + 6);

    bool realDone = false, frameDone = false;
    auto wait = [](bool& done) -> Routine {
        co_await Wait::Seconds(0.5f);
        done = true;
    };
    // The same Wait::Seconds is used in both segments; the segment decides which clock measures
    // it.
    Routines::Run(wait(realDone), Segment::RealTime);
    Routines::Run(wait(frameDone), Segment::Frame);
    Time::SetTimeScale(0.0f);
    const int fixedBefore = fixedSteps;
    world.StepSeconds(0.6);
    EXPECT_TRUE(realDone);  // the real-time segment's own waits are in real time
    EXPECT_FALSE(frameDone);
    EXPECT_EQ(fixedSteps, fixedBefore);  // no fixed steps while paused
}

TEST_F(RoutineTest, SegmentNumbersAreTheOnesSceneDataUses) {
    EXPECT_EQ(SegmentFromNumber(0), Segment::Frame);
    EXPECT_EQ(SegmentFromNumber(1), Segment::FixedStep);
    EXPECT_EQ(SegmentFromNumber(4), Segment::RealTime);
    EXPECT_EQ(SegmentFromNumber(5), Segment::EndOfFrame);
    // The accepted numbers have a gap, 2 being refused between 1 and 4, so a simple check of the
    // lowest and highest value would not do.
    EXPECT_THROW(SegmentFromNumber(2), ArgumentOutOfRangeError);
    EXPECT_THROW(SegmentFromNumber(-1), ArgumentOutOfRangeError);
}

// The delayed activation of a target: a scheduler wait tied to the component's own object.
Routine ActivateLater(float seconds, SceneObject& target) {
    co_await Wait::Seconds(seconds);
    target.SetActive(true);
}

// The routine is tied to the object, not to a component on it. Disabling the component leaves it
// alone, but one deactivation ends it for good, even if the object is active again before the next
// frame.
TEST_F(RoutineTest, ATiedRoutineEndsWhenItsObjectIsDeactivatedOrDestroyedWithoutRunningFurther) {
    struct Case {
        const char* name;
        void (*act)(SceneObject&);
        bool activates;
    };
    const Case cases[] = {
        {"untouched", [](SceneObject&) {}, true},
        {"component disabled", [](SceneObject& o) { o.GetComponent<Host>()->SetEnabled(false); }, true},
        {"deactivated and back", [](SceneObject& o) { o.SetActive(false), o.SetActive(true); }, false},
        {"destroyed", [](SceneObject& o) { Object::Destroy(o); }, false},
        {"deactivated with nothing running on it",
         [](SceneObject& o) {
             // With its only added component switched off first, the object has to end the routine
             // through its own deactivation; no component is left running to pass the news on.
             o.GetComponent<Host>()->SetEnabled(false);
             o.SetActive(false);
         },
         false},
    };
    for (const Case& c : cases) {
        SceneObject& self = world.Create("delay");
        self.AddComponent<Host>();
        SceneObject& target = world.Create("target");
        target.SetActive(false);
        Routines::Run(ActivateLater(1.5f, target), Segment::Frame, self);
        // Half a second in, the wait of 1.5 s is still pending when the action runs. The later 1.5
        // s bring the total to 2.0, so a routine that survived has certainly activated its target.
        world.StepSeconds(0.5);
        c.act(self);
        world.StepSeconds(1.5);
        EXPECT_EQ(target.ActiveSelf(), c.activates) << c.name;
        // Zero in all cases: the routine has either run to its end or been removed, not left
        // waiting for something that cannot come.
        EXPECT_EQ(Routines::Count(), 0u) << c.name;
    }
}

TEST_F(RoutineTest, ARoutineTiedToAnInactiveObjectDoesNotStart) {
    SceneObject& self = world.Create("inactive");
    self.SetActive(false);
    int steps = 0;
    // The refusal shows in the returned handle, and the body is not entered at all, so even the
    // first pass is missing.
    EXPECT_FALSE(Routines::Run(Count(steps), Segment::Frame, self).IsRunning());
    EXPECT_EQ(steps, 0);
}

TEST_F(RoutineTest, ARoutineWaitsForATweenOrASequenceToEnd) {
    float value = 0.0f;
    float* p = &value;
    Tween t = Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, 0.5f);
    Sequence killedLater = Tweens::NewSequence().AppendInterval(10.0f);
    std::vector<std::string> log;
    // The tween and the sequence are passed by value, yet killing killedLater below ends the wait
    // on the routine's copy: both refer to the same running sequence.
    auto routine = [](Tween tween, Sequence s, std::vector<std::string>& out) -> Routine {
        co_await tween;
        out.push_back("tween over");
        co_await s;
        out.push_back("sequence over");
    };
    Routines::Run(routine(t, killedLater, log));
    // The tween lasts 0.5 s, so it is still running at 0.4 s and over at 0.6 s.
    world.StepSeconds(0.4);
    EXPECT_TRUE(log.empty());
    world.StepSeconds(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"tween over"}));
    // The sequence has most of its 10 s left. Being killed counts as its end, so the waiting
    // routine is resumed and not left hanging.
    killedLater.Kill();
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"tween over", "sequence over"}));
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextSuspension) {
    int after = 0;
    RoutineHandle self;
    auto routine = [](RoutineHandle& me, int& n) -> Routine {
        // This wait is needed before the handle is used: the first pass runs inside Run, when the
        // test has not yet assigned self.
        co_await Wait::NextFrame();
        me.Stop();
        ++n;  // still runs: the stop takes effect when it suspends
        co_await Wait::NextFrame();
        ++n;
    };
    self = Routines::Run(routine(self, after));
    world.StepFrames(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, ARoutineAwaitsATaskAndGetsItsResult) {
    TaskCompletionSource<int> source;
    int result = 0;
    auto routine = [](Task<int> task, int& out) -> Routine { out = co_await task; };
    Routines::Run(routine(source.GetTask(), result));
    world.StepFrames(2);
    // Two frames pass with no result, and the routine stays suspended without touching out.
    EXPECT_EQ(result, 0);
    source.SetResult(42);
    world.Step();
    EXPECT_EQ(result, 42);
}

// Notes when a routine's frame goes, so tests can tell a stop that ends a routine at once from
// one that waits for it to suspend.
struct ExitNote {
    std::vector<std::string>* log;
    std::string name;
    ~ExitNote() { log->push_back(name + " gone"); }
};

// What the actors share: one log for all, and the handles and owner that some of them act on. The
// test fills in the handles as it starts the routines; the actors read them only in their second
// pass, when all are set.
struct Cast {
    std::vector<std::string> log;
    RoutineHandle a, c, d;
    Host* host = nullptr;
};

// Notes its name at every pass; in its second pass B stops a later routine (D) and an earlier
// one (A), C stops itself and E deactivates the object of the component that owns it.
Routine Actor(Cast& cast, std::string name) {
    ExitNote exit{&cast.log, name};
    // The pass number is a local of the frame, so it survives each suspension and counts per
    // actor.
    for (int pass = 1;; ++pass) {
        cast.log.push_back(name);
        if (pass == 2 && name == "B") {
            cast.d.Stop();
            cast.a.Stop();
        }
        if (pass == 2 && name == "C") cast.c.Stop();
        if (pass == 2 && name == "E") cast.host->Owner().SetActive(false);
        // Written after the stops above, this line proves that a routine stopped while running
        // still reaches its next suspension.
        if (pass == 2 && name != "B") cast.log.push_back(name + " goes on");
        co_await Wait::NextFrame();
    }
}

// Routines stopped during a pass: one that is not running ends at once, whether the pass has
// reached it yet or not; one that is running (stopped by itself or through its owner) ends when
// it suspends. The others keep their order from pass to pass.
TEST_F(RoutineTest, StopsDuringAPassEndRoutinesAtOnceUnlessTheyAreRunning) {
    Cast cast;
    cast.host = &world.Create("host").AddComponent<Host>();
    cast.a = Routines::Run(Actor(cast, "A"));
    RoutineHandle b = Routines::Run(Actor(cast, "B"));
    cast.c = Routines::Run(Actor(cast, "C"));
    cast.d = Routines::Run(Actor(cast, "D"));
    Routines::Start(*cast.host, Actor(cast, "E"));
    RoutineHandle f = Routines::Run(Actor(cast, "F"));
    EXPECT_EQ(cast.log, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    cast.log.clear();
    world.Step();
    // B's entry is followed at once by "D gone" and "A gone": D loses its second pass, while A had
    // already had it. C and E log "goes on" before "gone" because they were running when stopped.
    EXPECT_EQ(cast.log, (std::vector<std::string>{"A", "A goes on", "B", "D gone", "A gone", "C", "C goes on", "C gone",
                                                  "E", "E goes on", "E gone", "F", "F goes on"}));
    cast.log.clear();
    world.StepFrames(2);
    EXPECT_EQ(Routines::Count(), 2u);
    f.Stop();  // between passes: at once
    b.Stop();
    // The frames f+2 and f+3 style of later passes logs only the names, with B still ahead of F;
    // then each handle's stop adds its note during the call.
    EXPECT_EQ(cast.log, (std::vector<std::string>{"B", "F", "B", "F", "F gone", "B gone"}));
    // Both survivors have to be stopped before the test returns, since their exit notes write to
    // the log inside cast, which is a local here.
    EXPECT_EQ(Routines::Count(), 0u);
}

// Takes two passes and then ends on the third resume, which is also the one that lets its parent
// go on.
Routine TwoFrameChild(std::vector<std::string>& out) {
    for (int i = 0; i < 2; ++i) {
        out.push_back("child");
        co_await Wait::NextFrame();
    }
}

// A nested routine takes over as the one resumed at every pass and hands back to its parent,
// which goes on waiting frames, also after a condition, while a routine after it keeps going.
TEST_F(RoutineTest, ANestedRoutineWaitingFramesHandsBackToItsParent) {
    std::vector<std::string> log;
    auto parent = [](std::vector<std::string>& out) -> Routine {
        for (int round = 0; round < 2; ++round) {
            out.push_back("parent");
            co_await Wait::NextFrame();
            co_await TwoFrameChild(out);
            out.push_back("parent back");
            co_await Wait::NextFrame();
            int checks = 0;
            // The first check happens at once, in the frame where the wait begins, and gives 1;
            // the second, one frame later, gives 2 and passes. So each round spends exactly one
            // frame in which only the other routine logs.
            co_await Wait::Until([&checks] { return ++checks == 2; });
        }
    };
    auto other = [](std::vector<std::string>& out) -> Routine {
        for (;;) {
            out.push_back("other");
            co_await Wait::NextFrame();
        }
    };
    Routines::Run(parent(log));
    Routines::Run(other(log));
    world.StepFrames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "other",       // the first passes
                                             "child", "other",        // frame 1
                                             "child", "other",        // frame 2
                                             "parent back", "other",  // frame 3
                                             "other",                 // frame 4: the condition fails once
                                             "parent", "other",       // frame 5
                                             "child", "other",        // frame 6
                                             "child", "other",        // frame 7
                                             "parent back", "other",  // frame 8
                                             "other",                 // frame 9
                                             "other"}));              // frame 10: the parent ends
    EXPECT_EQ(Routines::Count(), 1u);
}

// A routine that starts so many others that the scheduler needs new room, in the middle of a
// pass: the pass goes on over the routines after it, and the new ones join at the next pass.
TEST_F(RoutineTest, StartingManyRoutinesDuringAPassLeavesThePassIntact) {
    int started = 0;
    int before = 0;
    int after = 0;
    auto spawner = [](int& n) -> Routine {
        co_await Wait::NextFrame();
        // Each of these runs its first pass inside Run, while the outer pass is still going on.
        for (int i = 0; i < 1000; ++i) Routines::Run(Count(n));
    };
    Routines::Run(Count(before));
    Routines::Run(spawner(started));
    Routines::Run(Count(after));
    world.Step();
    // Exactly 1000 shows that the new routines were not resumed again in the pass that started
    // them; that would have given 2000.
    EXPECT_EQ(started, 1000);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    world.StepFrames(2);
    EXPECT_EQ(started, 3000);
    // The routines on either side of the spawner each had their first pass and three frames, 1 +
    // 3, with none skipped or repeated.
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
    // The 1000 new routines and the two counters; the spawner itself has ended.
    EXPECT_EQ(Routines::Count(), 1002u);
}

}  // namespace

/*
 * Checks when coroutine tasks start, wait, continue and end, by stepping a test world one frame at
 * a time. A coroutine runs during its own call up to the first wait that is not yet over.
 * Completing its source later queues the rest, which runs in the continuation step of a following
 * world.Step(). The tests therefore start a coroutine, settle the source, check that nothing has
 * moved yet, and then step. Coroutines and components write into one global journal, so its order
 * shows where in the frame each part ran.
 */
#include "engine/routine/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/ContinuationQueue.h"
#include "engine/routine/TaskCompletionSource.h"
#include "engine/routine/Tasks.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

// Global because free coroutines and components both write to it. It outlives a single test, so
// SetUp has to empty it.
std::vector<std::string> gJournal;

// Marks the two phases of a frame between which the continuation step is expected.
struct FrameNoter : Component {
    void OnFrame() override { gJournal.push_back("frame"); }
    void OnLateFrame() override { gJournal.push_back("late"); }
};

// The name is taken by value because the coroutine outlives the call: a reference to the caller's
// temporary string would dangle after the co_await.
Task<bool> Relay(Task<bool> answer, std::string name) {
    gJournal.push_back(name + " waits");
    const bool value = co_await answer;
    gJournal.push_back(name + (value ? " got yes" : " got no"));
    co_return value;
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        gJournal.clear();
        world.Step();
    }
    TestWorld world;
};

TEST_F(TaskTest, AwaitersContinueInTheFramesContinuationStep) {
    world.Create("noter").AddComponent<FrameNoter>();
    TaskCompletionSource<bool> source;
    Task<bool> relayed = Relay(source.GetTask(), "a");
    EXPECT_FALSE(relayed.IsCompleted());
    source.SetResult(true);
    // Settling the source does not run the awaiter inside SetResult.
    EXPECT_FALSE(relayed.IsCompleted()) << "the continuation waits for the queue";
    world.Step();
    // "a waits" was logged during the call to Relay; the rest falls between OnFrame and
    // OnLateFrame of the one frame stepped.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a waits", "frame", "a got yes", "late"}));
    EXPECT_TRUE(relayed.IsCompletedSuccessfully());
    EXPECT_TRUE(relayed.Result());
}

TEST_F(TaskTest, TwoAwaitersShareOneAnswerInTheOrderTheyStartedWaiting) {
    TaskCompletionSource<bool> source;
    Task<bool> first = Relay(source.GetTask(), "first");
    Task<bool> second = Relay(source.GetTask(), "second");
    // The argument is the answer, the return value says whether this call settled the task. The
    // next two attempts come too late: one reports false, the other throws, and the answer stays
    // false for both awaiters.
    EXPECT_TRUE(source.TrySetResult(false));
    EXPECT_FALSE(source.TrySetResult(true));
    EXPECT_THROW(source.SetResult(true), InvalidOperationError);
    world.Step();
    EXPECT_EQ(gJournal, (std::vector<std::string>{"first waits", "second waits", "first got no", "second got no"}));
    EXPECT_FALSE(first.Result());
    EXPECT_FALSE(second.Result());
}

TEST_F(TaskTest, ATaskWhoseAnswerIsKnownIsCompleteOnReturn) {
    auto immediate = []() -> Task<int> { co_return 7; };
    Task<int> t = immediate();
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 7);
    // No world.Step() follows, so a wait on a finished task must not go through the queue.
    Task<bool> relayed = Relay(Task<bool>::FromResult(true), "done");
    EXPECT_TRUE(relayed.IsCompleted()) << "awaiting a finished task continues at once";
}

TEST_F(TaskTest, AResultIsNotThereBeforeCompletion) {
    TaskCompletionSource<int> source;
    Task<int> t = source.GetTask();
    EXPECT_THROW(t.Result(), InvalidOperationError);
    // A default-constructed task has no result either and throws the same error as a pending one.
    EXPECT_THROW(Task<int>().Result(), InvalidOperationError);
}

// Waits for a flag the way popups wait for a display state: one check per frame.
Task<void> WaitForFlag(const bool& flag, int& checks) {
    // Both parameters are references into the test, so the flag and the counter must live until
    // the task ends.
    for (;;) {
        // Counted before the flag is tested, so the check that finds it set is counted too.
        ++checks;
        if (flag) co_return;
        co_await Tasks::Yield();
    }
}

TEST_F(TaskTest, YieldChecksOncePerFrame) {
    bool flag = false;
    int checks = 0;
    Task<void> wait = WaitForFlag(flag, checks);
    EXPECT_EQ(checks, 1);
    world.StepFrames(3);
    // One check during the call and one in each of three frames: 1 + 3 = 4. The frame that sees
    // the flag adds the fifth.
    EXPECT_EQ(checks, 4);
    flag = true;
    world.Step();
    EXPECT_TRUE(wait.IsCompletedSuccessfully());
    EXPECT_EQ(checks, 5);
}

TEST_F(TaskTest, NextFrameWaitsForTheFollowingFrameWhereYieldMayNot) {
    struct Starter : Component {
        void OnFrame() override {
            // OnFrame runs again in the second frame; without this guard it would start both
            // coroutines a second time.
            if (done) return;
            done = true;
            // The lambdas capture nothing on purpose: their closure objects die when OnFrame
            // returns, while the coroutines are still waiting and could no longer read a capture.
            auto yieldOnce = []() -> Task<void> {
                co_await Tasks::Yield();
                gJournal.push_back("after yield");
            };
            auto nextFrame = []() -> Task<void> {
                co_await Tasks::NextFrame();
                gJournal.push_back("after next frame");
            };
            yieldOnce();
            nextFrame();
        }
        void OnLateFrame() override { gJournal.push_back("late"); }
        bool done = false;
    };
    world.Create("starter").AddComponent<Starter>();
    world.StepFrames(2);
    // Both waits begin in OnFrame, ahead of that frame's continuation step. The yield therefore
    // ends in the same frame, before its "late", and the other wait ends in the second frame.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"after yield", "late", "after next frame", "late"}));
}

TEST_F(TaskTest, AForgottenFailingTaskLogsItsFailure) {
    TaskCompletionSource<bool> source;
    auto click = [](Task<bool> answer) -> Task<void> {
        co_await answer;  // throws when the answer is a failure
    };
    // With the returned task dropped, nobody can read the failure from it, so the log is the one
    // place where it can show up.
    click(source.GetTask());  // started and forgotten, like a button's click handler
    source.SetException(std::make_exception_ptr(InvalidOperationError("no advertisement")));
    world.Step();
    EXPECT_EQ(world.CountLogs(LogType::Exception), 1u);
    EXPECT_TRUE(world.HasLogContaining("no advertisement"));
}

TEST_F(TaskTest, AFailureThatIsHandledIsNotLogged) {
    TaskCompletionSource<bool> source;
    auto guarded = [](Task<bool> answer) -> Task<bool> {
        try {
            // The co_await rethrows the source's exception here, inside the try, so the task ends
            // with false and not as failed.
            co_return co_await answer;
        } catch (const InvalidOperationError&) {
            co_return false;
        }
    };
    Task<bool> t = guarded(source.GetTask());
    source.SetException(std::make_exception_ptr(InvalidOperationError("offline")));
    world.Step();
    EXPECT_FALSE(t.Result());
    Task<bool> failed = Task<bool>::FromException(std::make_exception_ptr(ArgumentError("read")));
    EXPECT_THROW(failed.Result(), ArgumentError);
    // Both tasks are released before the logs are counted, so a report made when a failed task
    // goes away would be noticed.
    t = {};
    failed = {};
    EXPECT_EQ(world.CountLogs(LogType::Exception), 0u);
}

TEST_F(TaskTest, ADroppedSourceCancelsItsTaskQuietly) {
    Task<bool> relayed;
    Task<bool> orphan;
    {
        TaskCompletionSource<bool> source;
        orphan = source.GetTask();
        relayed = Relay(source.GetTask(), "r");
    }
    // The orphan is cancelled as soon as the source is gone; the relay learns of it from its
    // co_await and is checked after a step.
    EXPECT_TRUE(orphan.IsCanceled());
    world.Step();
    EXPECT_TRUE(relayed.IsCanceled());
    EXPECT_THROW(relayed.Result(), TaskCanceledError);
    relayed = {};
    orphan = {};
    EXPECT_EQ(world.CountLogs(LogType::Exception), 0u);
}

TEST_F(TaskTest, AnAnswerFromAnotherThreadContinuesOnTheMainThread) {
    TaskCompletionSource<int> source;
    std::thread::id resumedOn;
    auto waiter = [](Task<int> t, std::thread::id& where) -> Task<int> {
        const int v = co_await t;
        where = std::this_thread::get_id();
        co_return v;
    };
    Task<int> result = waiter(source.GetTask(), resumedOn);
    // The thread works on a copy of the source that settles the same task. The lambda is mutable
    // because captured copies are const otherwise.
    std::thread producer([source]() mutable { source.SetResult(5); });
    // Joined before the check, so the answer has certainly been given and the task is still
    // incomplete because its awaiter waits for the main thread's step.
    producer.join();
    EXPECT_FALSE(result.IsCompleted());
    world.Step();
    EXPECT_EQ(result.Result(), 5);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(TaskTest, AFailingPostedCallbackIsLoggedAndThePassGoesOn) {
    int ran = 0;
    ContinuationQueue& queue = ContinuationQueue::Current();
    // Posted first, so the counter below can reach 1 only if the pass goes on after the throw.
    queue.Post([] { throw InvalidOperationError("broken continuation"); });
    queue.Post([&ran] { ++ran; });
    world.Step();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(world.CountLogs(LogType::Exception), 1u);
}

}  // namespace

// Tweens of one kind made together are stepped as a run, by one loop that goes on from tween to
// tween; these tests make a setter in the middle of such a run do everything a setter may do and
// check, frame by frame, which tweens stepped and in what order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Time.h"
#include "engine/math/Ease.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

constexpr float Duration = 10.0f;  // nothing ends by itself while a test runs
constexpr int Count = 6;

struct Runs;

// One tween's value and what its setter has seen.
struct Slot {
    Runs* runs = nullptr;
    int id = 0;
    float value = 0.0f;
    int steps = 0;
    bool madeInStep = false;  // its first step then covers no time
};

// Every tween made here has the same setter type, so tweens made one after the other form a run.
struct Runs {
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Tween> tweens;
    std::vector<int> order;   // ids, in the order their setters ran this frame
    std::vector<int> killed;  // ids whose OnKill ran
    std::function<void(Slot&)> onSet;

    Tween Make(TimeMode mode = TimeMode::Scaled, bool inStep = false) {
        slots.push_back(std::make_unique<Slot>());
        Slot* s = slots.back().get();
        s->runs = this;
        s->id = static_cast<int>(slots.size()) - 1;
        s->madeInStep = inStep;
        Tween t = Tweens::To([s] { return s->value; },
                             [s](float v) {
                                 s->value = v;
                                 ++s->steps;
                                 s->runs->order.push_back(s->id);
                                 if (s->runs->onSet) s->runs->onSet(*s);
                             },
                             1.0f, Duration)
                      .SetEase(Ease::Linear)
                      .SetTimeMode(mode)
                      .OnKill([this, s] { killed.push_back(s->id); });
        tweens.push_back(t);
        return t;
    }
};

std::vector<int> Ids(int from, int to) {
    std::vector<int> ids(static_cast<std::size_t>(to - from));
    std::iota(ids.begin(), ids.end(), from);
    return ids;
}

std::vector<int> Without(std::vector<int> ids, int id) {
    std::erase(ids, id);
    return ids;
}

class TweenRunTest : public ::testing::Test {
protected:
    void SetUp() override { world.Step(); }  // the first frame reads no elapsed time
    TestWorld world;
};

// The frame the action happens in: by then every tween has left its first (general) step.
constexpr int ActionFrame = 3;

TEST_F(TweenRunTest, ASetterInTheMiddleOfARunMayDoAnythingATweenCallbackMay) {
    struct Row {
        std::string name;
        int at;  // the tween whose setter acts, once, in the action frame
        std::function<void(Runs&, Slot&)> action;
        std::vector<int> thatFrame;  // setters run in the action frame, in order
        std::vector<int> nextFrame;  // and in the frame after
        std::vector<int> killed;
        std::size_t exceptions;
        int killedBefore = -1;  // killed between frames, just before the action frame: the list has a gap
    };
    const std::vector<int> all = Ids(0, Count);
    const std::vector<Row> rows = {
        {"throws", 2, [](Runs&, Slot&) { throw InvalidOperationError("setter failed"); }, all, Without(all, 2), {2}, 1},
        {"throws, last of the run",
         Count - 1,
         [](Runs&, Slot&) { throw InvalidOperationError("setter failed"); },
         all,
         Without(all, Count - 1),
         {Count - 1},
         1},
        {"kills itself", 2, [](Runs& r, Slot&) { r.tweens[2].Kill(); }, all, Without(all, 2), {2}, 0},
        {"kills the next one", 2, [](Runs& r, Slot&) { r.tweens[3].Kill(); }, Without(all, 3), Without(all, 3), {3}, 0},
        {"kills one already stepped", 2, [](Runs& r, Slot&) { r.tweens[1].Kill(); }, all, Without(all, 1), {1}, 0},
        {"kills the first from the last",
         Count - 1,
         [](Runs& r, Slot&) { r.tweens[0].Kill(); },
         all,
         Without(all, 0),
         {0},
         0},
        {"completes the next one",
         2,
         [](Runs& r, Slot&) { r.tweens[3].Complete(); },
         // the completion writes the end value at once, through the same setter
         {0, 1, 2, 3, 4, 5},
         Without(all, 3),
         {3},
         0},
        {"pauses the next one",
         2,
         [](Runs& r, Slot&) { r.tweens[3].Pause(); },
         Without(all, 3),
         Without(all, 3),
         {},
         0},
        {"makes a tween, which joins this pass",
         2,
         [](Runs& r, Slot&) { r.Make(TimeMode::Scaled, true); },
         Ids(0, Count + 1),
         Ids(0, Count + 1),
         {},
         0},
        // More tweens than the pool holds: the pool and the step's list grow, and the list moves.
        {"makes enough tweens to move the list",
         2,
         [](Runs& r, Slot&) {
             for (int i = 0; i < 600; ++i) r.Make(TimeMode::Scaled, true);
         },
         Ids(0, Count + 600),
         Ids(0, Count + 600),
         {},
         0},
        {"throws while the list closes a gap",
         2,
         [](Runs&, Slot&) { throw InvalidOperationError("setter failed"); },
         Without(all, 0),
         Without(Without(all, 0), 2),
         {0, 2},
         1,
         0},
        {"makes enough tweens to move the list while it closes a gap",
         2,
         [](Runs& r, Slot&) {
             for (int i = 0; i < 700; ++i) r.Make(TimeMode::Scaled, true);
         },
         Without(Ids(0, Count + 700), 0),
         Without(Ids(0, Count + 700), 0),
         {0},
         0,
         0},
        {"raises the capacity, which moves the list",
         2,
         [](Runs&, Slot&) { Tweens::SetCapacity(Tweens::Capacity() * 4, 0); },
         all,
         all,
         {},
         0},
        {"raises the capacity while the list closes a gap",
         2,
         [](Runs&, Slot&) { Tweens::SetCapacity(Tweens::Capacity() * 4, 0); },
         Without(all, 0),
         Without(all, 0),
         {0},
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Runs runs;
        for (int i = 0; i < Count; ++i) runs.Make();
        const std::size_t exceptionsBefore = world.CountLogs(LogType::Exception);
        std::vector<std::vector<int>> frames;
        for (int frame = 1; frame <= ActionFrame + 2; ++frame) {
            runs.order.clear();
            bool done = false;
            if (frame == ActionFrame)
                runs.onSet = [&](Slot& s) {
                    if (done || s.id != row.at) return;
                    done = true;
                    row.action(runs, s);
                };
            else
                runs.onSet = nullptr;
            if (frame == ActionFrame && row.killedBefore >= 0) runs.tweens[row.killedBefore].Kill();
            world.Step();
            frames.push_back(runs.order);
        }
        runs.onSet = nullptr;
        for (int frame = 1; frame < ActionFrame; ++frame) EXPECT_EQ(frames[frame - 1], all) << "frame " << frame;
        EXPECT_EQ(frames[ActionFrame - 1], row.thatFrame);
        EXPECT_EQ(frames[ActionFrame], row.nextFrame);
        EXPECT_EQ(frames[ActionFrame + 1], row.nextFrame) << "the frame after that";
        EXPECT_EQ(runs.killed, row.killed);
        EXPECT_EQ(world.CountLogs(LogType::Exception) - exceptionsBefore, row.exceptions);
        // Each tween that is still playing has moved by exactly the frames it stepped in.
        for (std::size_t i = 0; i < runs.slots.size(); ++i) {
            const Slot& s = *runs.slots[i];
            if (!runs.tweens[i].IsPlaying()) continue;
            const int framesOfTime = s.madeInStep ? s.steps - 1 : s.steps;
            EXPECT_NEAR(s.value, static_cast<float>(framesOfTime) / 60.0f / Duration, 1e-5f) << "tween " << i;
        }
        Tweens::KillAll();
    }
}

// A killed tween's entry stays in the list until the next step, and its record may meanwhile
// hold a new tween: the new one steps once per frame, in its own place at the end.
TEST_F(TweenRunTest, ANewTweenInAKilledTweensRecordStepsOncePerFrame) {
    Runs runs;
    for (int i = 0; i < Count; ++i) runs.Make();
    world.StepFrames(2);
    runs.tweens[3].Kill();  // released at once, outside the step
    runs.Make();            // takes the record just freed
    runs.order.clear();
    world.Step();
    EXPECT_EQ(runs.order, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    runs.order.clear();
    world.Step();
    EXPECT_EQ(runs.order, (std::vector<int>{0, 1, 2, 4, 5, 6}));
}

TEST_F(TweenRunTest, TweensOnEitherClockInOneRunEachFollowTheirOwn) {
    Runs runs;
    for (int i = 0; i < Count; ++i) runs.Make(i % 3 == 1 ? TimeMode::Real : TimeMode::Scaled);
    world.Step();  // every tween's first step
    Time::SetTimeScale(0.25f);
    const float before[Count] = {runs.slots[0]->value, runs.slots[1]->value, runs.slots[2]->value,
                                 runs.slots[3]->value, runs.slots[4]->value, runs.slots[5]->value};
    runs.order.clear();
    world.StepFrames(6);
    EXPECT_EQ(runs.order.size(), 6u * Count);
    for (int i = 0; i < Count; ++i) {
        const float real = i % 3 == 1 ? 1.0f : 0.25f;
        EXPECT_NEAR(runs.slots[i]->value - before[i], real * 6.0f / 60.0f / Duration, 1e-5f) << "tween " << i;
    }
}

}  // namespace

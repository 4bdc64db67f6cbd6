#pragma once

// The scheduler's record of a started routine. Routine.h needs it so that a condition wait is
// written straight into the record, with a call into the scheduler only when the kind of wait
// changes; game code never uses it.

#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/base/InlineFunction.h"
#include "engine/routine/Segment.h"

namespace engine::detail {

enum class RoutineWait : uint8_t { None, NextFrame, EndOfFrame, Seconds, Condition };

constexpr uint32_t NoRoutine = 0xFFFFFFFFu;

// What only starting, stopping and failing need: kept apart, so the records that the slower
// paths of a pass read stay small.
struct RoutineRecordCold {
    std::coroutine_handle<> root;  // owns the whole chain of nested routines
    std::exception_ptr error;      // what a nested routine threw, on its way to the one awaiting it
    bool whileTrue = false;        // a condition wait that lasts while the condition holds
    bool tieActivity = false;      // the tie is a scene object: inactive in the hierarchy ends it too
    uint32_t index = 0;
    uint32_t serial = 0;  // 0 while free
    bool finishing = false;
    bool ownedByComponent = false;
    bool hasContext = false;
    const void* key = nullptr;  // the owner component, or the tied scene object
    uint32_t previousByKey = NoRoutine;
    uint32_t nextByKey = NoRoutine;
    uint32_t contextSlot = 0;  // owner or tie, for liveness and as the log context
    uint32_t contextGeneration = 0;
    InlineFunction<bool()> condition;
};

// Records sit in blocks that never move. Queue entries name a record and the ticket it had when
// it was queued, so an entry left behind by a stopped routine or an earlier wait is skipped.
//
// A routine waiting from pass to pass (the next frame, a condition) has a slot in its segment's
// pass list, which keeps beside each entry the handle a pass resumes without looking at the
// record. The handle is set only while the routine waits for the next pass, untied, neither
// finished nor stopped, and it is always the leaf: a nested routine that takes over or hands back
// updates it. Everything else that ends that state (a stop, an end, another wait) clears it at
// once, so a pass looks closer only at entries without one. The tricky rule: a wait for the next
// pass tells nobody (it only marks its frame), so the scheduler reads the mark after every resume
// that was not from the list, and brings `wait` up to date then.
struct RoutineRecord {
    std::coroutine_handle<> leaf;  // the one that suspended, resumed next
    RoutineRecordCold* cold = nullptr;
    uint32_t ticket = 0;
    uint32_t slot = NoRoutine;  // its place in its segment's pass list, if it has one yet
    RoutineWait wait = RoutineWait::None;
    bool hasTie = false;
    bool finished = false;  // the outermost routine has returned
    bool stopRequested = false;
    uint8_t segment = 0;  // the Segment's number
    bool polled = false;  // has an entry in its segment's pass list, or is about to join it
    bool running = false;
};
static_assert(sizeof(RoutineRecord) == 32, "two records to a cache line");

// The out-of-line parts of the per-pass waits (RoutineScheduler.cpp).
void RoutineLeafChanged(RoutineRecord* record, std::coroutine_handle<> leaf) noexcept;
void ChangePassWait(RoutineRecord* record, RoutineWait wait);
void RoutineFinished(RoutineRecord* record) noexcept;

}  // namespace engine::detail

#pragma once

// The scheduler's record of a started routine. Routine.h needs it so that the common waits
// (next frame, a condition) are written straight into the record, with no call into the
// scheduler; game code never uses it.

#include <bit>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "engine/base/InlineFunction.h"
#include "engine/routine/Segment.h"

namespace engine::detail {

enum class RoutineWait : uint8_t { None, NextFrame, EndOfFrame, Seconds, Condition };

constexpr uint32_t NoRoutine = 0xFFFFFFFFu;

// What only starting, stopping and failing need: kept apart, so the records that every resume
// reads stay small.
struct RoutineRecordCold {
    std::coroutine_handle<> root;  // owns the whole chain of nested routines
    std::exception_ptr error;      // what a nested routine threw, on its way to the one awaiting it
    bool whileTrue = false;        // a condition wait that lasts while the condition holds
    bool tieActivity = false;      // the tie is a scene object: inactive in the hierarchy ends it too
    uint32_t index = 0;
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
// The ticket and the four bytes after it form the record's wait word: a pass reads it as one
// 64-bit value before and after each resume, and a routine that waits for the next pass again,
// untied, unfinished and not stopped, reads exactly as it did (see WaitWord). Anything else (a
// condition, a tie, an end, a stop, a new wait) changes the word and takes the long way.
struct RoutineRecord {
    std::coroutine_handle<> leaf;  // the one that suspended, resumed next
    RoutineRecordCold* cold = nullptr;
    uint32_t ticket = 0;
    RoutineWait wait = RoutineWait::None;
    bool hasTie = false;
    bool finished = false;  // the outermost routine has returned
    bool stopRequested = false;
    uint32_t serial = 0;  // 0 while free
    uint8_t segment = 0;  // the Segment's number
    bool polled = false;  // has an entry in its segment's list of per-pass waits
    bool running = false;
};
static_assert(sizeof(RoutineRecord) == 32, "a resume reads one small record");
static_assert(offsetof(RoutineRecord, stopRequested) == offsetof(RoutineRecord, ticket) + 7,
              "the wait word is the ticket and the four flags after it");

// The record's wait word, read through memcpy: one load, no aliasing games. Every
// target the game builds for is little-endian, where the ticket is the word's low half.
static_assert(std::endian::native == std::endian::little, "the wait word puts the ticket in its low half");
inline uint64_t WaitWord(const RoutineRecord& r) {
    uint64_t word;
    std::memcpy(&word, &r.ticket, sizeof word);
    return word;
}
// The upper half of that word for a routine waiting for the next pass, untied, neither finished
// nor stopped.
constexpr uint32_t NextPassFlags = static_cast<uint8_t>(RoutineWait::NextFrame);

// Puts a record that is not yet in its segment's list of per-pass waits into it.
void QueueForPasses(RoutineRecord* record);

}  // namespace engine::detail

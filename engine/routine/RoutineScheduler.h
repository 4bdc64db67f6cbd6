#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/InlineFunction.h"
#include "engine/core/World.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRecord.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Segment.h"

namespace engine {

class Component;
class Object;

namespace detail {

// From a component (or a tied scene object) to the first routine it keeps alive. Open
// addressing over a flat array: a stop notification costs one probe, and nothing allocates
// unless the table has to grow.
class RoutineKeyTable {
public:
    RoutineKeyTable();
    uint32_t Find(const void* key) const;
    void Set(const void* key, uint32_t value);
    void Erase(const void* key);
    std::size_t Size() const { return _size; }

private:
    struct Slot {
        const void* key = nullptr;
        uint32_t value = 0;
    };
    std::size_t Home(const void* key) const;
    void Rehash(std::size_t capacity);
    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

}  // namespace detail

// The world's routine scheduler: component-owned routines and scheduler routines in their
// segments. Frame and real-time segments run in AfterFrame, the fixed-step segment in every fixed
// step, the end-of-frame segment (and every end-of-frame wait) in EndOfFrame.
//
// Waiting for seconds puts a routine on a timer heap: it costs nothing per frame until it is due.
// Routines waiting for the next frame or for a condition are visited at every pass.
class RoutineScheduler final : public WorldSystem {
public:
    RoutineScheduler();
    ~RoutineScheduler() override;

    static RoutineScheduler* Instance();
    static RoutineScheduler& Current();

    void OnPhase(FramePhase phase) override;
    void OnComponentStopped(Component& component) override;

    RoutineHandle Start(Routine routine, Segment segment, Component* owner, const Object* tie, bool tieActivity);
    bool IsRunning(RoutineHandle handle) const;
    void Stop(RoutineHandle handle);
    int32_t StopAll(const Component& owner);
    std::size_t Count() const { return _used; }
    std::size_t CountOwnedBy(const Component& owner) const;

    // One pass of a segment (the frame calls these; benchmarks may too).
    void RunSegment(Segment segment);
    void RunEndOfFrameWaits();

    // --- used by the awaiters
    void SuspendForSeconds(detail::RoutineRecord& r, std::coroutine_handle<> leaf, float seconds, bool realTime);
    void SuspendForEndOfFrame(detail::RoutineRecord& r, std::coroutine_handle<> leaf);
    void LeafChanged(detail::RoutineRecord& r, std::coroutine_handle<> leaf);
    void ChangePassWait(detail::RoutineRecord& r, detail::RoutineWait wait);
    void Finished(detail::RoutineRecord& r);
    void LogFailure(const detail::RoutineRecord& r) const noexcept;

private:
    static constexpr uint32_t BlockShift = 8;
    static constexpr uint32_t BlockSize = 1u << BlockShift;
    // Line-aligned: two records to a cache line, never one across two.
    struct alignas(64) Block {
        detail::RoutineRecord records[BlockSize];
    };
    struct ColdBlock {
        detail::RoutineRecordCold records[BlockSize];
    };
    struct Entry {
        detail::RoutineRecord* record;
        uint32_t ticket;
    };
    struct Timer {
        double due;
        uint32_t index;
        uint32_t ticket;
    };
    // A segment's waits. Routines waiting for the next pass (or a condition) stay in the pass
    // list (`polled`, with `handles` beside it) from pass to pass, so a routine that waits a
    // frame again and again costs no queue work; those that join go to `incoming` and are merged
    // in at the start of the next pass. A pass resumes an entry's handle straight away when it
    // has one, and looks at the record only when it has none (see RoutineRecord). `handles` has
    // one more element than `polled`, an empty handle that ends the walk.
    struct Queue {
        std::vector<std::coroutine_handle<>> handles = std::vector<std::coroutine_handle<>>(1);
        std::vector<Entry> polled;
        std::vector<Entry> incoming;
        std::vector<Timer> scaledTimers;
        std::vector<Timer> realTimers;
        std::vector<Entry> due;
        // The handle being resumed from the list, so that a stop can tell the routine it stops
        // is the running one (which ends only when it suspends).
        const std::coroutine_handle<>* current = nullptr;
    };

    detail::RoutineRecord& Record(uint32_t index) {
        return _blocks[index >> BlockShift]->records[index & (BlockSize - 1)];
    }
    const detail::RoutineRecord& Record(uint32_t index) const {
        return _blocks[index >> BlockShift]->records[index & (BlockSize - 1)];
    }
    detail::RoutineRecord* Find(RoutineHandle handle);
    const detail::RoutineRecord* Find(RoutineHandle handle) const;
    detail::RoutineRecord& Allocate();
    Queue& QueueOf(Segment segment);
    Queue& QueueOf(const detail::RoutineRecord& r) { return QueueOf(static_cast<Segment>(r.segment)); }
    const Queue& QueueOf(const detail::RoutineRecord& r) const {
        return const_cast<RoutineScheduler*>(this)->QueueOf(static_cast<Segment>(r.segment));
    }
    uint32_t NextTicket();
    void Suspend(detail::RoutineRecord& r, std::coroutine_handle<> leaf, detail::RoutineWait wait);
    void QueueForPasses(detail::RoutineRecord& r);
    void WaitsForNextPass(detail::RoutineRecord& r);
    void ClearPassHandle(const detail::RoutineRecord& r);
    bool IsResuming(const detail::RoutineRecord& r) const;
    void MergeIncoming(Queue& queue);
    void RunPass(Queue& queue, double scaledNow, double realNow);
    bool KeepAfterResume(Queue& queue, std::size_t i);
    bool PassSlowly(Queue& queue, std::size_t i);
    void CollectDue(std::vector<Timer>& heap, double now, std::vector<Entry>& out);
    void Resume(detail::RoutineRecord& r);
    bool TieHolds(const detail::RoutineRecord& r) const;
    void StopRecord(detail::RoutineRecord& r);
    void Finish(detail::RoutineRecord& r);
    void Link(detail::RoutineRecord& r, const void* key);
    void Unlink(detail::RoutineRecord& r);

    std::vector<std::unique_ptr<Block>> _blocks;
    std::vector<std::unique_ptr<ColdBlock>> _coldBlocks;
    std::vector<uint32_t> _free;
    std::size_t _used = 0;
    uint32_t _ticket = 0;
    bool _closing = false;
    Queue _queues[4];
    std::vector<Entry> _endOfFrameWaiting;
    std::vector<Entry> _endOfFramePass;
    detail::RoutineKeyTable _keys;
    TimeState* _time;
};

}  // namespace engine

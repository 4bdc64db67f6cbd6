#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/routine/ContinuationQueue.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::NoRoutine;
using detail::RoutineRecord;
using detail::RoutineRecordCold;
using detail::RoutineWait;

namespace {

RoutineScheduler* gInstance = nullptr;
// Shared by every world of the process, so a handle from an earlier world never matches.
uint32_t gSerial = 0;

uint32_t NextSerial() {
    if (++gSerial == 0) ++gSerial;
    return gSerial;
}

}  // namespace

Segment SegmentFromNumber(int32_t number) {
    switch (number) {
        case 0: return Segment::Frame;
        case 1: return Segment::FixedStep;
        case 4: return Segment::RealTime;
        case 5: return Segment::EndOfFrame;
        default:
            throw ArgumentOutOfRangeError("There is no scheduler segment number " + std::to_string(number) +
                                          "; the segments are 0 (frame), 1 (fixed step), 4 (real time) and "
                                          "5 (end of frame).");
    }
}

// ---------------------------------------------------------------- key table

namespace detail {

RoutineKeyTable::RoutineKeyTable() { Rehash(64); }

std::size_t RoutineKeyTable::Home(const void* key) const {
    auto x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<std::size_t>(x) & (_slots.size() - 1);
}

uint32_t RoutineKeyTable::Find(const void* key) const {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& s = _slots[i];
        if (s.key == nullptr) return NoRoutine;
        if (s.key == key) return s.value;
    }
}

void RoutineKeyTable::Set(const void* key, uint32_t value) {
    if ((_size + 1) * 2 > _slots.size()) Rehash(_slots.size() * 2);
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        Slot& s = _slots[i];
        if (s.key == key) {
            s.value = value;
            return;
        }
        if (s.key == nullptr) {
            s = {key, value};
            ++_size;
            return;
        }
    }
}

void RoutineKeyTable::Erase(const void* key) {
    const std::size_t mask = _slots.size() - 1;
    std::size_t i = Home(key);
    while (_slots[i].key != key) {
        if (_slots[i].key == nullptr) return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    _slots[i] = {};
    --_size;
    for (std::size_t j = (i + 1) & mask; _slots[j].key != nullptr; j = (j + 1) & mask) {
        const std::size_t home = Home(_slots[j].key);
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        _slots[i] = _slots[j];
        _slots[j] = {};
        i = j;
    }
}

void RoutineKeyTable::Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(capacity, Slot{});
    _size = 0;
    for (const Slot& s : old)
        if (s.key != nullptr) Set(s.key, s.value);
}

// ---------------------------------------------------------------- coroutine frames

namespace {

// Frames kept on free lists by size class: routines start and end all the time
// (delays, fades, waits), and this keeps that off the heap once the lists have warmed up. Main
// thread only, like the routines themselves.
//
// A list that runs dry is refilled from a slab carved into frames of its class rather than by one
// heap block per frame: routines started together then sit side by side with no allocator header
// between them, so a pass that resumes thousands of them walks one stretch of memory.
class FramePool {
public:
    // 16-byte steps up to 512 bytes (frames are small and many, so a tight fit keeps the live
    // ones close together), then 1, 2 and 4 KiB.
    static constexpr int Fine = 32;
    static constexpr int Classes = Fine + 3;
    static constexpr std::size_t SlabBytes = 16 * 1024;
    static int ClassOf(std::size_t size) {
        if (size <= 16 * Fine) return size == 0 ? 0 : static_cast<int>((size - 1) / 16);
        if (size <= 1024) return Fine;
        if (size <= 2048) return Fine + 1;
        if (size <= 4096) return Fine + 2;
        return Classes;
    }
    static std::size_t SizeOf(int k) {
        return k < Fine ? std::size_t(16) * std::size_t(k + 1) : std::size_t(1024) << (k - Fine);
    }
    void* Allocate(std::size_t size) {
        const int k = ClassOf(size);
        if (k >= Classes) return ::operator new(size);
        if (_free[k] == nullptr) Refill(k);
        void* p = _free[k];
        _free[k] = *static_cast<void**>(p);
        return p;
    }
    void Free(void* p, std::size_t size) {
        const int k = ClassOf(size);
        if (k >= Classes) {
            ::operator delete(p);
            return;
        }
        *static_cast<void**>(p) = _free[k];
        _free[k] = p;
    }

private:
    // Threads a new slab onto the (empty) list so that it is handed out from its start.
    void Refill(int k) {
        const std::size_t size = SizeOf(k);
        const std::size_t count = SlabBytes / size;
        // Line-aligned, so that a 64-byte frame is one cache line and not the halves of two.
        auto* slab = static_cast<unsigned char*>(::operator new (count* size, std::align_val_t{64}));
        _slabs.push_back(slab);
        for (std::size_t i = count; i-- > 0;) {
            *reinterpret_cast<void**>(slab + i * size) = _free[k];
            _free[k] = slab + i * size;
        }
    }
    void* _free[Classes] = {};
    std::vector<void*> _slabs;  // what the pool owns, for the leak checker's sake
};

// Made once and never destroyed: a routine that outlives static destruction (one held by a
// static object) still frees its frame into a pool that exists, and the slabs stay reachable.
FramePool& Pool() {
    static FramePool& pool = *new FramePool;
    return pool;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) { return Pool().Allocate(size); }

void FreeRoutineFrame(void* frame, std::size_t size) noexcept { Pool().Free(frame, size); }

void SuspendForSeconds(RoutineRecord* record, std::coroutine_handle<> leaf, float seconds, bool realTime) {
    RoutineScheduler::Current().SuspendForSeconds(*record, leaf, seconds, realTime);
}
void SuspendForEndOfFrame(RoutineRecord* record, std::coroutine_handle<> leaf) {
    RoutineScheduler::Current().SuspendForEndOfFrame(*record, leaf);
}
void RoutineLeafChanged(RoutineRecord* record, std::coroutine_handle<> leaf) noexcept {
    if (gInstance != nullptr && record != nullptr) gInstance->LeafChanged(*record, leaf);
}
void ChangePassWait(RoutineRecord* record, RoutineWait wait) {
    RoutineScheduler::Current().ChangePassWait(*record, wait);
}
void RoutineFinished(RoutineRecord* record) noexcept {
    if (gInstance != nullptr)
        gInstance->Finished(*record);
    else
        record->finished = true;
}

void LogRoutineFailure(RoutineRecord* record) noexcept {
    if (gInstance != nullptr && record != nullptr) {
        gInstance->LogFailure(*record);
        return;
    }
    try {
        Log::Exception("A routine failed outside the scheduler.");
    } catch (...) {
    }
}

}  // namespace detail

// ---------------------------------------------------------------- the scheduler

namespace {

// Every leaf the scheduler keeps is a routine's own frame.
Routine::promise_type& PromiseOf(std::coroutine_handle<> h) {
    return Routine::Handle::from_address(h.address()).promise();
}

}  // namespace

RoutineScheduler::RoutineScheduler() : _time(&World::Current().GetTime()) { gInstance = this; }

RoutineScheduler::~RoutineScheduler() {
    // The world is going: routines still alive end without running further. Their destructors
    // may try to start others; nothing starts any more.
    _closing = true;
    for (std::size_t b = 0; b < _blocks.size(); ++b)
        for (RoutineRecord& r : _blocks[b]->records)
            if (r.cold->serial != 0) Finish(r);
    if (gInstance == this) gInstance = nullptr;
}

RoutineScheduler* RoutineScheduler::Instance() { return gInstance; }

RoutineScheduler& RoutineScheduler::Current() {
    if (gInstance != nullptr) return *gInstance;
    World& world = World::Current();
    auto& scheduler =
        world.GetOrAddSystem<RoutineScheduler>({FramePhase::FixedStep, FramePhase::AfterFrame, FramePhase::EndOfFrame});
    // The frame order runs the frame's routines before its tweens; a tween pool made earlier
    // moves behind the scheduler.
    if (TweenManager* tweens = world.FindSystem<TweenManager>()) {
        world.RemoveSystem(*tweens);
        world.AddSystem(*tweens, {FramePhase::AfterFrame});
    }
    // Routines use tweens and tasks; making their systems now keeps them from being made later
    // in the middle of a stop notification, while the world walks its list of systems.
    TweenManager::Current();
    ContinuationQueue::Current();
    return scheduler;
}

RoutineScheduler::Queue& RoutineScheduler::QueueOf(Segment segment) {
    switch (segment) {
        case Segment::Frame: return _queues[0];
        case Segment::FixedStep: return _queues[1];
        case Segment::RealTime: return _queues[2];
        case Segment::EndOfFrame: return _queues[3];
    }
    throw ArgumentOutOfRangeError("There is no scheduler segment number " +
                                  std::to_string(static_cast<int32_t>(segment)) + ".");
}

uint32_t RoutineScheduler::NextTicket() {
    if (++_ticket == 0) ++_ticket;
    return _ticket;
}

RoutineRecord& RoutineScheduler::Allocate() {
    if (_free.empty()) {
        _blocks.push_back(std::make_unique<Block>());
        _coldBlocks.push_back(std::make_unique<ColdBlock>());
        for (uint32_t i = 0; i < BlockSize; ++i) _blocks.back()->records[i].cold = &_coldBlocks.back()->records[i];
        const auto first = static_cast<uint32_t>((_blocks.size() - 1) * BlockSize);
        for (uint32_t i = BlockSize; i-- > 0;) _free.push_back(first + i);
        // Room for every routine the blocks hold, so steady play never grows the queues.
        // The pass lists grow only between passes (MergeIncoming): a routine may start others
        // while a pass walks its list.
        const std::size_t slots = _blocks.size() * BlockSize;
        _free.reserve(slots);
        for (Queue& q : _queues) {
            q.incoming.reserve(slots);
            q.due.reserve(slots);
            q.scaledTimers.reserve(slots);
            q.realTimers.reserve(slots);
        }
        _endOfFrameWaiting.reserve(slots);
        _endOfFramePass.reserve(slots);
    }
    const uint32_t index = _free.back();
    _free.pop_back();
    RoutineRecord& r = Record(index);
    RoutineRecordCold& c = *r.cold;
    c.serial = NextSerial();
    r.ticket = 0;
    r.slot = NoRoutine;
    r.segment = static_cast<uint8_t>(Segment::Frame);
    r.wait = RoutineWait::None;
    r.running = r.stopRequested = r.finished = r.polled = r.hasTie = false;
    c.whileTrue = c.tieActivity = false;
    c.error = nullptr;
    c.index = index;
    c.finishing = c.ownedByComponent = c.hasContext = false;
    c.key = nullptr;
    c.previousByKey = c.nextByKey = NoRoutine;
    ++_used;
    return r;
}

RoutineRecord* RoutineScheduler::Find(RoutineHandle handle) {
    const uint32_t index = handle.Index();
    if (handle.Serial() == 0 || index >= _blocks.size() * BlockSize) return nullptr;
    RoutineRecord& r = Record(index);
    return r.cold->serial == handle.Serial() ? &r : nullptr;
}

const RoutineRecord* RoutineScheduler::Find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->Find(handle);
}

RoutineHandle RoutineScheduler::Start(Routine routine, Segment segment, Component* owner, const Object* tie,
                                      bool tieActivity) {
    if (!routine || _closing) return {};
    (void)QueueOf(segment);  // refuses a segment that does not exist
    if (owner != nullptr && !(Object::Alive(owner) && owner->IsActiveAndEnabled())) {
        Log::Error("A routine cannot start on " + std::string(owner->Name()) +
                       ": the component is not running (disabled, or its object is inactive).",
                   owner);
        return {};
    }
    if (tie != nullptr) {
        if (!Object::Alive(tie)) return {};
        if (tieActivity && !static_cast<const SceneObject*>(tie)->ActiveInHierarchy()) return {};
    }
    RoutineRecord& r = Allocate();
    Routine::Handle h = routine.Release();
    h.promise().record = &r;
    r.cold->root = h;
    r.leaf = h;
    r.segment = static_cast<uint8_t>(segment);
    r.cold->ownedByComponent = owner != nullptr;
    r.hasTie = tie != nullptr;
    r.cold->tieActivity = tieActivity;
    if (const Object* context = owner != nullptr ? owner : tie) {
        r.cold->hasContext = true;
        r.cold->contextSlot = context->SlotIndex();
        r.cold->contextGeneration = context->SlotGeneration();
    }
    if (owner != nullptr)
        Link(r, owner);
    else if (tieActivity)
        Link(r, tie);
    const RoutineHandle handle(r.cold->index, r.cold->serial);
    Resume(r);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineRecord* r = Find(handle);
    return r != nullptr && !r->cold->finishing && !r->stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineRecord* r = Find(handle)) StopRecord(*r);
}

int32_t RoutineScheduler::StopAll(const Component& owner) {
    int32_t count = 0;
    for (uint32_t i; (i = _keys.Find(&owner)) != NoRoutine;) {
        StopRecord(Record(i));
        ++count;
    }
    return count;
}

std::size_t RoutineScheduler::CountOwnedBy(const Component& owner) const {
    std::size_t count = 0;
    for (uint32_t i = _keys.Find(&owner); i != NoRoutine; i = Record(i).cold->nextByKey) ++count;
    return count;
}

void RoutineScheduler::OnComponentStopped(Component& component) {
    if (_keys.Size() == 0) return;
    for (uint32_t i; (i = _keys.Find(&component)) != NoRoutine;) StopRecord(Record(i));
    // A component stops when its object leaves the hierarchy's active part, and a transform only
    // when its object is destroyed: either way, routines tied to that object end now.
    const SceneObject& owner = component.Owner();
    if (&component != &owner.GetTransform() && owner.ActiveInHierarchy()) return;
    for (uint32_t i; (i = _keys.Find(&owner)) != NoRoutine;) StopRecord(Record(i));
}

void RoutineScheduler::Link(RoutineRecord& r, const void* key) {
    RoutineRecordCold& c = *r.cold;
    const uint32_t head = _keys.Find(key);
    c.key = key;
    c.previousByKey = NoRoutine;
    c.nextByKey = head;
    if (head != NoRoutine) Record(head).cold->previousByKey = c.index;
    _keys.Set(key, c.index);
}

void RoutineScheduler::Unlink(RoutineRecord& r) {
    RoutineRecordCold& c = *r.cold;
    if (c.key == nullptr) return;
    if (c.previousByKey != NoRoutine) {
        Record(c.previousByKey).cold->nextByKey = c.nextByKey;
    } else if (c.nextByKey != NoRoutine) {
        _keys.Set(c.key, c.nextByKey);
    } else {
        _keys.Erase(c.key);
    }
    if (c.nextByKey != NoRoutine) Record(c.nextByKey).cold->previousByKey = c.previousByKey;
    c.key = nullptr;
    c.previousByKey = c.nextByKey = NoRoutine;
}

bool RoutineScheduler::IsResuming(const RoutineRecord& r) const {
    if (r.running) return true;
    if (r.slot == NoRoutine) return false;
    const Queue& q = QueueOf(r);
    return q.current == q.handles.data() + r.slot;
}

void RoutineScheduler::ClearPassHandle(const RoutineRecord& r) {
    if (r.slot != NoRoutine) QueueOf(r).handles[r.slot] = {};
}

void RoutineScheduler::StopRecord(RoutineRecord& r) {
    if (r.cold->serial == 0 || r.cold->finishing) return;
    Unlink(r);
    if (IsResuming(r)) {
        // It stopped itself (or its owner) from inside: end it when it next suspends. Without
        // its handle, the pass looks at it once the resume returns.
        r.stopRequested = true;
        ClearPassHandle(r);
        return;
    }
    Finish(r);
}

void RoutineScheduler::Finish(RoutineRecord& r) {
    RoutineRecordCold& c = *r.cold;
    if (c.finishing) return;
    c.finishing = true;
    Unlink(r);
    ClearPassHandle(r);
    r.slot = NoRoutine;
    c.condition.Reset();
    c.error = nullptr;
    const std::coroutine_handle<> root = c.root;
    c.root = {};
    r.leaf = {};
    // Destroying the frame runs the routine's destructors, which may start or stop routines.
    if (root) root.destroy();
    c.serial = 0;
    r.ticket = 0;
    r.wait = RoutineWait::None;
    r.polled = false;
    r.running = false;
    r.stopRequested = false;
    c.finishing = false;
    _free.push_back(c.index);
    --_used;
}

bool RoutineScheduler::TieHolds(const RoutineRecord& r) const {
    const Object* o = ObjectTable::Resolve(r.cold->contextSlot, r.cold->contextGeneration);
    if (o == nullptr) return false;
    return !r.cold->tieActivity || static_cast<const SceneObject*>(o)->ActiveInHierarchy();
}

void RoutineScheduler::Resume(RoutineRecord& r) {
    if (r.hasTie && !TieHolds(r)) {
        StopRecord(r);
        return;
    }
    PromiseOf(r.leaf).ClearNextPassWait();
    r.running = true;
    r.leaf.resume();
    r.running = false;
    if (r.finished || r.stopRequested)
        Finish(r);
    else if (PromiseOf(r.leaf).NextPassWaitMarked())
        WaitsForNextPass(r);
}

void RoutineScheduler::LogFailure(const RoutineRecord& r) const noexcept {
    try {
        const Object* context =
            r.cold->hasContext ? ObjectTable::Resolve(r.cold->contextSlot, r.cold->contextGeneration) : nullptr;
        try {
            throw;
        } catch (const std::exception& e) {
            Log::Exception(e, context);
        } catch (...) {
            Log::Exception("A routine threw a non-standard exception.", context);
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------- waits

void RoutineScheduler::Suspend(RoutineRecord& r, std::coroutine_handle<> leaf, RoutineWait wait) {
    r.leaf = leaf;
    r.wait = wait;
    // A new ticket: any entry the routine still has (in the per-pass list) goes stale.
    r.ticket = NextTicket();
    r.polled = false;
    ClearPassHandle(r);
    r.slot = NoRoutine;
}

void RoutineScheduler::QueueForPasses(RoutineRecord& r) {
    r.ticket = NextTicket();
    r.polled = true;
    QueueOf(r).incoming.push_back({&r, r.ticket});
}

// A nested routine starts or hands back to its parent: the pass list resumes the new leaf.
void RoutineScheduler::LeafChanged(RoutineRecord& r, std::coroutine_handle<> leaf) {
    r.leaf = leaf;
    PromiseOf(leaf).ClearNextPassWait();
    if (r.slot == NoRoutine) return;
    std::coroutine_handle<>& listed = QueueOf(r).handles[r.slot];
    if (listed) listed = leaf;
}

// A routine resumed some other way than from the pass list has just waited for the next pass:
// it joins the list, or comes back to its handle from a condition.
void RoutineScheduler::WaitsForNextPass(RoutineRecord& r) {
    if (r.wait != RoutineWait::NextFrame) {
        r.wait = RoutineWait::NextFrame;
        if (!r.polled) {
            QueueForPasses(r);
            return;
        }
    }
    if (r.slot != NoRoutine && !r.hasTie) QueueOf(r).handles[r.slot] = r.leaf;
}

// A condition after the next pass (the pass list resumes it no more) or after a wait of
// another kind (it joins the list).
void RoutineScheduler::ChangePassWait(RoutineRecord& r, RoutineWait wait) {
    r.wait = wait;
    ClearPassHandle(r);
    if (!r.polled) QueueForPasses(r);
}

void RoutineScheduler::Finished(RoutineRecord& r) {
    r.finished = true;
    ClearPassHandle(r);
}

namespace {
bool Later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.ticket > b.ticket); }
}  // namespace

void RoutineScheduler::SuspendForSeconds(RoutineRecord& r, std::coroutine_handle<> leaf, float seconds, bool realTime) {
    Suspend(r, leaf, RoutineWait::Seconds);
    const auto segment = static_cast<Segment>(r.segment);
    Queue& q = QueueOf(segment);
    const bool real = realTime || segment == Segment::RealTime;
    const double now = real ? _time->unscaledTime : (segment == Segment::FixedStep ? _time->fixedTime : _time->time);
    std::vector<Timer>& heap = real ? q.realTimers : q.scaledTimers;
    heap.push_back({now + (seconds > 0.0f ? static_cast<double>(seconds) : 0.0), r.cold->index, r.ticket});
    std::push_heap(heap.begin(), heap.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
}

void RoutineScheduler::SuspendForEndOfFrame(RoutineRecord& r, std::coroutine_handle<> leaf) {
    Suspend(r, leaf, RoutineWait::EndOfFrame);
    _endOfFrameWaiting.push_back({&r, r.ticket});
}

// ---------------------------------------------------------------- passes

void RoutineScheduler::OnPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::FixedStep: RunSegment(Segment::FixedStep); break;
        case FramePhase::AfterFrame:
            RunSegment(Segment::Frame);
            RunSegment(Segment::RealTime);
            break;
        case FramePhase::EndOfFrame:
            RunEndOfFrameWaits();
            RunSegment(Segment::EndOfFrame);
            break;
        default: break;
    }
}

void RoutineScheduler::RunSegment(Segment segment) {
    const double scaledNow = segment == Segment::FixedStep ? _time->fixedTime : _time->time;
    RunPass(QueueOf(segment), scaledNow, _time->unscaledTime);
}

void RoutineScheduler::MergeIncoming(Queue& q) {
    if (q.incoming.empty()) return;
    // Room for every routine the blocks hold, so steady play never grows the list.
    const std::size_t slots = _blocks.size() * BlockSize;
    if (q.polled.capacity() < slots) {
        q.polled.reserve(slots);
        q.handles.reserve(slots + 1);
    }
    q.handles.pop_back();
    for (const Entry e : q.incoming) {
        RoutineRecord& r = *e.record;
        if (r.ticket != e.ticket) continue;  // stopped, or waiting for something else now
        r.slot = static_cast<uint32_t>(q.polled.size());
        q.polled.push_back(e);
        const bool direct = r.wait == RoutineWait::NextFrame && !r.hasTie && !r.stopRequested;
        q.handles.push_back(direct ? r.leaf : std::coroutine_handle<>());
    }
    q.handles.emplace_back();
    q.incoming.clear();
}

void RoutineScheduler::CollectDue(std::vector<Timer>& heap, double now, std::vector<Entry>& out) {
    const auto later = [](const Timer& a, const Timer& b) { return Later(a, b); };
    while (!heap.empty() && heap.front().due <= now) {
        std::pop_heap(heap.begin(), heap.end(), later);
        out.push_back({&Record(heap.back().index), heap.back().ticket});
        heap.pop_back();
    }
}

// An entry whose handle went during its resume: the routine ended, was stopped, or waits for
// something else now. It keeps its place only while it still waits from pass to pass.
bool RoutineScheduler::KeepAfterResume(Queue& q, std::size_t i) {
    const Entry e = q.polled[i];
    RoutineRecord& r = *e.record;
    if (r.finished || r.stopRequested) Finish(r);
    return r.ticket == e.ticket;
}

// An entry with no handle: a stale one, a condition, a tie.
bool RoutineScheduler::PassSlowly(Queue& q, std::size_t i) {
    const Entry e = q.polled[i];
    RoutineRecord& r = *e.record;
    if (r.ticket != e.ticket) return false;  // stopped, or waiting for something else now
    if (r.wait == RoutineWait::Condition) {
        bool holds = false;
        try {
            holds = r.cold->condition() != r.cold->whileTrue;
        } catch (...) {
            LogFailure(r);
            StopRecord(r);
            return false;
        }
        if (!holds) return true;
        r.cold->condition.Reset();
    }
    Resume(r);
    // Still waiting from pass to pass (the same ticket): it keeps its place.
    return r.ticket == e.ticket;
}

void RoutineScheduler::RunPass(Queue& q, double scaledNow, double realNow) {
    // Timers due now are taken first, so a routine that waits 0 seconds during this pass resumes
    // at the next one rather than again in this one.
    CollectDue(q.scaledTimers, scaledNow, q.due);
    CollectDue(q.realTimers, realNow, q.due);
    // Those that started waiting since the last pass join the list now; whoever joins during
    // this pass waits for the next one.
    MergeIncoming(q);
    // Nothing joins the list during the pass, so its storage stays put. Entries are visited in
    // the order they joined; those that leave are packed out, the rest keep their order.
    std::coroutine_handle<>* const first = q.handles.data();
    std::coroutine_handle<>* const end = first + q.polled.size();
    // The common case, written out: the handle's resume and a look at the handle afterwards. A
    // stop or an end of the routine, or another wait, takes the handle away, during the resume or
    // before it; the empty handle after the last entry ends the walk.
    std::coroutine_handle<>* p = first;
    for (;; ++p) {
        if (const std::coroutine_handle<> h = *p) [[likely]] {
            q.current = p;
            h.resume();
            if (*p) [[likely]]
                continue;
            q.current = nullptr;
            if (!KeepAfterResume(q, static_cast<std::size_t>(p - first))) break;
        } else {
            if (p == end) break;
            q.current = nullptr;
            if (!PassSlowly(q, static_cast<std::size_t>(p - first))) break;
        }
    }
    // From the first entry that left, the rest move up behind it, the same way.
    if (p != end) {
        const auto visit = [&](std::coroutine_handle<>* e) {
            if (const std::coroutine_handle<> h = *e) {
                q.current = e;
                h.resume();
                if (*e) return true;
                q.current = nullptr;
                return KeepAfterResume(q, static_cast<std::size_t>(e - first));
            }
            q.current = nullptr;
            return PassSlowly(q, static_cast<std::size_t>(e - first));
        };
        auto kept = static_cast<std::size_t>(p - first);
        for (++p; p != end; ++p) {
            if (!visit(p)) continue;
            const auto i = static_cast<std::size_t>(p - first);
            first[kept] = *p;
            q.polled[kept] = q.polled[i];
            q.polled[kept].record->slot = static_cast<uint32_t>(kept);
            ++kept;
        }
        q.polled.resize(kept);
        q.handles.resize(kept);
        q.handles.emplace_back();
    }
    q.current = nullptr;
    for (std::size_t k = 0; k < q.due.size(); ++k) {
        const Entry e = q.due[k];
        if (e.record->ticket == e.ticket) Resume(*e.record);
    }
    q.due.clear();
}

void RoutineScheduler::RunEndOfFrameWaits() {
    std::swap(_endOfFramePass, _endOfFrameWaiting);
    for (std::size_t i = 0; i < _endOfFramePass.size(); ++i) {
        const Entry e = _endOfFramePass[i];
        if (e.record->ticket == e.ticket) Resume(*e.record);
    }
    _endOfFramePass.clear();
}

}  // namespace engine

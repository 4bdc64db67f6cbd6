#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/routine/ContinuationQueue.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::NoRoutine;
using detail::RoutineRecord;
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

// Size classes from 64 bytes to 4 KiB, kept on free lists: routines start and end all the time
// (delays, fades, waits), and this keeps that off the heap once the lists have warmed up. Main
// thread only, like the routines themselves.
class FramePool {
public:
    static constexpr int Classes = 7;
    ~FramePool() {
        for (void*& head : _free) {
            while (head != nullptr) {
                void* next = *static_cast<void**>(head);
                ::operator delete(head);
                head = next;
            }
        }
        gFramePoolGone = true;
    }
    static int ClassOf(std::size_t size) {
        std::size_t c = 64;
        int k = 0;
        while (c < size && k < Classes) {
            c <<= 1;
            ++k;
        }
        return k;
    }
    void* Allocate(std::size_t size) {
        const int k = ClassOf(size);
        if (k >= Classes) return ::operator new(size);
        if (void* p = _free[k]) {
            _free[k] = *static_cast<void**>(p);
            return p;
        }
        return ::operator new(std::size_t{64} << k);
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
    static inline bool gFramePoolGone = false;

private:
    void* _free[Classes] = {};
};

FramePool& Pool() {
    static FramePool pool;
    return pool;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) { return Pool().Allocate(size); }

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (FramePool::gFramePoolGone) {
        ::operator delete(frame);
        return;
    }
    Pool().Free(frame, size);
}

void SuspendForSeconds(RoutineRecord* record, std::coroutine_handle<> leaf, float seconds, bool realTime) {
    RoutineScheduler::Current().SuspendForSeconds(*record, leaf, seconds, realTime);
}
void SuspendForNextFrame(RoutineRecord* record, std::coroutine_handle<> leaf) {
    RoutineScheduler::Current().SuspendForNextFrame(*record, leaf);
}
void SuspendForEndOfFrame(RoutineRecord* record, std::coroutine_handle<> leaf) {
    RoutineScheduler::Current().SuspendForEndOfFrame(*record, leaf);
}
void SuspendForCondition(RoutineRecord* record, std::coroutine_handle<> leaf, InlineFunction<bool()> condition,
                         bool whileTrue) {
    RoutineScheduler::Current().SuspendForCondition(*record, leaf, std::move(condition), whileTrue);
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

RoutineScheduler::RoutineScheduler() : _time(&World::Current().GetTime()) { gInstance = this; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& block : _blocks)
        for (RoutineRecord& r : block->records)
            if (r.serial != 0) Finish(r);
    if (gInstance == this) gInstance = nullptr;
}

RoutineScheduler* RoutineScheduler::Instance() { return gInstance; }

RoutineScheduler& RoutineScheduler::Current() {
    if (gInstance != nullptr) return *gInstance;
    World& world = World::Current();
    auto& scheduler = world.GetOrAddSystem<RoutineScheduler>(
        {FramePhase::FixedStep, FramePhase::AfterFrame, FramePhase::EndOfFrame});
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
        const auto first = static_cast<uint32_t>((_blocks.size() - 1) * BlockSize);
        for (uint32_t i = BlockSize; i-- > 0;) _free.push_back(first + i);
        // Room for every routine the blocks hold, so steady play never grows the queues.
        const std::size_t slots = _blocks.size() * BlockSize;
        _free.reserve(slots);
        for (Queue& q : _queues) {
            q.waiting.reserve(slots);
            q.pass.reserve(slots);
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
    r.index = index;
    r.serial = NextSerial();
    r.ticket = 0;
    r.segment = Segment::Frame;
    r.wait = RoutineWait::None;
    r.running = r.stopRequested = r.finishing = r.whileTrue = false;
    r.ownedByComponent = r.hasTie = r.tieActivity = r.hasContext = false;
    r.key = nullptr;
    r.previousByKey = r.nextByKey = NoRoutine;
    ++_used;
    return r;
}

RoutineRecord* RoutineScheduler::Find(RoutineHandle handle) {
    const uint32_t index = handle.Index();
    if (handle.Serial() == 0 || index >= _blocks.size() * BlockSize) return nullptr;
    RoutineRecord& r = Record(index);
    return r.serial == handle.Serial() ? &r : nullptr;
}

const RoutineRecord* RoutineScheduler::Find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->Find(handle);
}

RoutineHandle RoutineScheduler::Start(Routine routine, Segment segment, Component* owner, const Object* tie,
                                      bool tieActivity) {
    if (!routine) return {};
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
    r.root = h;
    r.leaf = h;
    r.segment = segment;
    r.ownedByComponent = owner != nullptr;
    r.hasTie = tie != nullptr;
    r.tieActivity = tieActivity;
    if (const Object* context = owner != nullptr ? owner : tie) {
        r.hasContext = true;
        r.contextSlot = context->SlotIndex();
        r.contextGeneration = context->SlotGeneration();
    }
    if (owner != nullptr)
        Link(r, owner);
    else if (tieActivity)
        Link(r, tie);
    const RoutineHandle handle(r.index, r.serial);
    Resume(r);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineRecord* r = Find(handle);
    return r != nullptr && !r->finishing && !r->stopRequested;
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
    for (uint32_t i = _keys.Find(&owner); i != NoRoutine; i = Record(i).nextByKey) ++count;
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
    const uint32_t head = _keys.Find(key);
    r.key = key;
    r.previousByKey = NoRoutine;
    r.nextByKey = head;
    if (head != NoRoutine) Record(head).previousByKey = r.index;
    _keys.Set(key, r.index);
}

void RoutineScheduler::Unlink(RoutineRecord& r) {
    if (r.key == nullptr) return;
    if (r.previousByKey != NoRoutine) {
        Record(r.previousByKey).nextByKey = r.nextByKey;
    } else if (r.nextByKey != NoRoutine) {
        _keys.Set(r.key, r.nextByKey);
    } else {
        _keys.Erase(r.key);
    }
    if (r.nextByKey != NoRoutine) Record(r.nextByKey).previousByKey = r.previousByKey;
    r.key = nullptr;
    r.previousByKey = r.nextByKey = NoRoutine;
}

void RoutineScheduler::StopRecord(RoutineRecord& r) {
    if (r.serial == 0 || r.finishing) return;
    Unlink(r);
    if (r.running) {
        // It stopped itself (or its owner) from inside: end it when it next suspends.
        r.stopRequested = true;
        return;
    }
    Finish(r);
}

void RoutineScheduler::Finish(RoutineRecord& r) {
    if (r.finishing) return;
    r.finishing = true;
    Unlink(r);
    r.condition.Reset();
    const std::coroutine_handle<> root = r.root;
    r.root = {};
    r.leaf = {};
    // Destroying the frame runs the routine's destructors, which may start or stop routines.
    if (root) root.destroy();
    r.serial = 0;
    r.ticket = 0;
    r.wait = RoutineWait::None;
    r.running = false;
    r.stopRequested = false;
    r.finishing = false;
    _free.push_back(r.index);
    --_used;
}

bool RoutineScheduler::TieHolds(const RoutineRecord& r) const {
    const Object* o = ObjectTable::Resolve(r.contextSlot, r.contextGeneration);
    if (o == nullptr) return false;
    return !r.tieActivity || static_cast<const SceneObject*>(o)->ActiveInHierarchy();
}

void RoutineScheduler::Resume(RoutineRecord& r) {
    if (r.hasTie && !TieHolds(r)) {
        StopRecord(r);
        return;
    }
    r.wait = RoutineWait::None;
    r.running = true;
    r.leaf.resume();
    r.running = false;
    if (r.root.done() || r.stopRequested) Finish(r);
}

void RoutineScheduler::LogFailure(const RoutineRecord& r) const noexcept {
    try {
        const Object* context =
            r.hasContext ? ObjectTable::Resolve(r.contextSlot, r.contextGeneration) : nullptr;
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
    r.ticket = NextTicket();
}

namespace {
bool Later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.ticket > b.ticket); }
}  // namespace

void RoutineScheduler::SuspendForSeconds(RoutineRecord& r, std::coroutine_handle<> leaf, float seconds, bool realTime) {
    Suspend(r, leaf, RoutineWait::Seconds);
    Queue& q = QueueOf(r.segment);
    const bool real = realTime || r.segment == Segment::RealTime;
    const double now = real ? _time->unscaledTime : (r.segment == Segment::FixedStep ? _time->fixedTime : _time->time);
    std::vector<Timer>& heap = real ? q.realTimers : q.scaledTimers;
    heap.push_back({now + (seconds > 0.0f ? static_cast<double>(seconds) : 0.0), r.index, r.ticket});
    std::push_heap(heap.begin(), heap.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
}

void RoutineScheduler::SuspendForNextFrame(RoutineRecord& r, std::coroutine_handle<> leaf) {
    Suspend(r, leaf, RoutineWait::NextFrame);
    QueueOf(r.segment).waiting.push_back({r.index, r.ticket});
}

void RoutineScheduler::SuspendForEndOfFrame(RoutineRecord& r, std::coroutine_handle<> leaf) {
    Suspend(r, leaf, RoutineWait::EndOfFrame);
    _endOfFrameWaiting.push_back({r.index, r.ticket});
}

void RoutineScheduler::SuspendForCondition(RoutineRecord& r, std::coroutine_handle<> leaf,
                                           InlineFunction<bool()> condition, bool whileTrue) {
    Suspend(r, leaf, RoutineWait::Condition);
    r.condition = std::move(condition);
    r.whileTrue = whileTrue;
    QueueOf(r.segment).waiting.push_back({r.index, r.ticket});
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

void RoutineScheduler::CollectDue(std::vector<Timer>& heap, double now, std::vector<Entry>& out) {
    const auto later = [](const Timer& a, const Timer& b) { return Later(a, b); };
    while (!heap.empty() && heap.front().due <= now) {
        std::pop_heap(heap.begin(), heap.end(), later);
        out.push_back({heap.back().index, heap.back().ticket});
        heap.pop_back();
    }
}

void RoutineScheduler::RunPass(Queue& q, double scaledNow, double realNow) {
    // Timers due now are taken first, so a routine that waits 0 seconds during this pass resumes
    // at the next one rather than again in this one.
    CollectDue(q.scaledTimers, scaledNow, q.due);
    CollectDue(q.realTimers, realNow, q.due);
    std::swap(q.pass, q.waiting);
    for (std::size_t i = 0; i < q.pass.size(); ++i) {
        const Entry e = q.pass[i];
        RoutineRecord& r = Record(e.index);
        if (r.serial == 0 || r.ticket != e.ticket) continue;
        if (r.wait == RoutineWait::Condition) {
            bool holds = false;
            try {
                holds = r.condition() != r.whileTrue;
            } catch (...) {
                LogFailure(r);
                StopRecord(r);
                continue;
            }
            if (r.serial == 0 || r.ticket != e.ticket) continue;
            if (!holds) {
                q.waiting.push_back(e);
                continue;
            }
            r.condition.Reset();
        }
        Resume(r);
    }
    q.pass.clear();
    for (std::size_t i = 0; i < q.due.size(); ++i) {
        const Entry e = q.due[i];
        RoutineRecord& r = Record(e.index);
        if (r.serial != 0 && r.ticket == e.ticket) Resume(r);
    }
    q.due.clear();
}

void RoutineScheduler::RunEndOfFrameWaits() {
    std::swap(_endOfFramePass, _endOfFrameWaiting);
    for (std::size_t i = 0; i < _endOfFramePass.size(); ++i) {
        const Entry e = _endOfFramePass[i];
        RoutineRecord& r = Record(e.index);
        if (r.serial != 0 && r.ticket == e.ticket) Resume(r);
    }
    _endOfFramePass.clear();
}

}  // namespace engine

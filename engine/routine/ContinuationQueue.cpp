/*
 * Carries coroutines and callbacks from any thread to the main thread, and completes the task
 * states whose waiters depend on that. Posts gather in one list under a lock; RunPass moves the
 * due ones to a second list and runs them with the lock released. A completing task state detaches
 * its waiters and sends each through PostContinuation, which uses the live queue or, when there is
 * none, resumes the coroutine on the spot. Where both mutexes are held, the global one is taken
 * first; keep that order.
 */
#include "engine/routine/ContinuationQueue.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/routine/Task.h"

namespace engine {

namespace {

// Guards gInstance for posts from other threads; the main thread makes and drops the queue.
std::mutex gInstanceMutex;
ContinuationQueue* gInstance = nullptr;

// Call only from inside a catch block: the bare throw picks up the exception being handled, and
// with none it would terminate. The outer catch swallows failures of the logging itself, as
// nothing may leave a noexcept function.
void LogEscaped() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception("A continuation threw a non-standard exception.");
        }
    } catch (...) {
    }
}

}  // namespace

ContinuationQueue::ContinuationQueue() : _time(&World::Current().GetTime()) {
    _pending.reserve(64);
    _running.reserve(64);
    std::lock_guard lock(gInstanceMutex);
    gInstance = this;
}

ContinuationQueue::~ContinuationQueue() {
    {
        std::lock_guard lock(gInstanceMutex);
        // A queue made later may have taken the pointer over, and then it must stay.
        if (gInstance == this) gInstance = nullptr;
    }
    // Coroutines still waiting for their turn never get it: the world is going away.
    for (Item& item : _pending)
        if (item.handle) item.handle.destroy();
}

ContinuationQueue* ContinuationQueue::Instance() {
    std::lock_guard lock(gInstanceMutex);
    return gInstance;
}

ContinuationQueue& ContinuationQueue::Current() {
    if (ContinuationQueue* q = Instance()) return *q;
    return World::Current().GetOrAddSystem<ContinuationQueue>({FramePhase::Continuations});
}

void ContinuationQueue::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Continuations) RunPass();
}

void ContinuationQueue::Push(Item item) {
    std::lock_guard lock(_mutex);
    _pending.push_back(std::move(item));
}

void ContinuationQueue::Post(std::coroutine_handle<> handle) { Push({handle, {}, 0}); }

void ContinuationQueue::Post(InlineFunction<void()> callback) { Push({{}, std::move(callback), 0}); }

// Posted in frame 10, the item gets 11, so a pass still to come in frame 10 leaves it waiting.
// Plain posts carry 0 and are due at the next pass.
void ContinuationQueue::PostNextFrame(std::coroutine_handle<> handle) { Push({handle, {}, _time->frameCount + 1}); }

std::size_t ContinuationQueue::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

void ContinuationQueue::RunPass() {
    {
        std::lock_guard lock(_mutex);
        const int64_t frame = _time->frameCount;
        std::size_t kept = 0;
        // Splits the list in place, keeping order on both sides. In frame 10, items marked 0, 11,
        // 0, 11 send the first and third to the running list, the others move to slots 0 and 1,
        // and the two leftover slots are erased.
        for (std::size_t i = 0; i < _pending.size(); ++i) {
            if (_pending[i].notBefore <= frame)
                _running.push_back(std::move(_pending[i]));
            else if (kept != i)
                _pending[kept++] = std::move(_pending[i]);
            else
                ++kept;
        }
        _pending.erase(_pending.begin() + static_cast<std::ptrdiff_t>(kept), _pending.end());
    }
    // The lock is released by now, because a continuation may post again and the mutex is not
    // recursive. Such posts land in the pending list, so this loop's list does not grow under it.
    for (Item& item : _running) {
        try {
            if (item.handle)
                item.handle.resume();
            else if (item.callback)
                item.callback();
        } catch (...) {
            LogEscaped();
        }
    }
    _running.clear();
}

// ---------------------------------------------------------------- task states

namespace detail {

void PostContinuation(std::coroutine_handle<> handle) {
    {
        std::lock_guard lock(gInstanceMutex);
        if (gInstance != nullptr) {
            // Posting under the global lock keeps the queue from being destroyed between the check
            // and the push.
            gInstance->Post(handle);
            return;
        }
    }
    handle.resume();
}

void PostContinuationNextFrame(std::coroutine_handle<> handle) {
    if (Log::IsMainThread() && World::HasCurrent()) {
        ContinuationQueue::Current().PostNextFrame(handle);
        return;
    }
    // Without a world, or off the main thread, the one-frame delay is lost: the handle runs in the
    // next pass or at once.
    PostContinuation(handle);
}

TaskStateBase::TaskStateBase() {
    // Made on the main thread with a world running: make sure the queue exists, so that an answer
    // arriving later from another thread has somewhere to go.
    if (Log::IsMainThread() && World::HasCurrent() && ContinuationQueue::Instance() == nullptr)
        ContinuationQueue::Current();
}

TaskStateBase::~TaskStateBase() {
    if (Status() != TaskStatus::Faulted || _observed.load(std::memory_order_relaxed)) return;
    // Nobody ever looked at this failure (a started-and-forgotten task): say so, not lose it.
    try {
        std::rethrow_exception(_error);
    } catch (...) {
        LogEscaped();
    }
}

void TaskStateBase::ReleaseProducer() noexcept {
    // The old value 1 marks the last producer: of two, the first sees 2 and does nothing, the
    // second sees 1 and cancels, so waiters are not left hanging.
    if (_producers.fetch_sub(1, std::memory_order_acq_rel) == 1) TryCancel();
}

bool TaskStateBase::TryFail(std::exception_ptr error) noexcept {
    bool canceled = false;
    try {
        // Rethrowing is how the stored exception's type is found out; a cancellation error ends
        // the task as canceled rather than faulted.
        if (error) std::rethrow_exception(error);
    } catch (const TaskCanceledError&) {
        canceled = true;
    } catch (...) {
    }
    if (!BeginCompletion()) return false;
    FinishCompletion(canceled ? TaskStatus::Canceled : TaskStatus::Faulted, error);
    return true;
}

bool TaskStateBase::TryCancel() noexcept {
    if (!BeginCompletion()) return false;
    std::exception_ptr error;
    try {
        error = std::make_exception_ptr(TaskCanceledError());
    } catch (...) {
    }
    FinishCompletion(TaskStatus::Canceled, error);
    return true;
}

void TaskStateBase::FinishCompletion(TaskStatus status, std::exception_ptr error) noexcept {
    _error = std::move(error);
    // Status and waiter list change under the lock AddWaiter takes, so a waiter either is in the
    // detached list or sees the task completed. The error is stored earlier, so that it is in
    // place before the status is published.
    Lock();
    _status.store(static_cast<uint8_t>(status), std::memory_order_release);
    TaskWaiter* waiters = _waiters;
    _waiters = nullptr;
    Unlock();
    // The list is newest first; awaiters continue in the order they started waiting.
    TaskWaiter* ordered = nullptr;
    while (waiters != nullptr) {
        TaskWaiter* next = waiters->next;
        waiters->next = ordered;
        ordered = waiters;
        waiters = next;
    }
    while (ordered != nullptr) {
        // Read the link before posting: the coroutine may resume at once, here or on the main
        // thread, and its waiter may be gone afterwards.
        TaskWaiter* next = ordered->next;
        try {
            PostContinuation(ordered->handle);
        } catch (...) {
            LogEscaped();
        }
        ordered = next;
    }
}

// False means the task had already completed and the waiter was not listed: nothing will post its
// handle, so the caller must carry on by itself.
bool TaskStateBase::AddWaiter(TaskWaiter* waiter) noexcept {
    Lock();
    if (IsCompleted()) {
        Unlock();
        return false;
    }
    waiter->next = _waiters;
    _waiters = waiter;
    Unlock();
    return true;
}

void TaskStateBase::RethrowIfFailed() {
    _observed.store(true, std::memory_order_relaxed);
    const TaskStatus s = Status();
    if (s == TaskStatus::Faulted || s == TaskStatus::Canceled) {
        if (_error) std::rethrow_exception(_error);
        // Reached when no exception was stored, as when TryCancel could not create one.
        throw TaskCanceledError();
    }
}

std::exception_ptr TaskStateBase::Error() noexcept {
    _observed.store(true, std::memory_order_relaxed);
    return _error;
}

}  // namespace detail

}  // namespace engine

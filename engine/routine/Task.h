#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/base/Errors.h"
#include "engine/routine/TaskCanceledError.h"

namespace engine {

template <class T = void>
class Task;

namespace detail {

// An awaiting coroutine, linked into the awaited task's list. It lives in the awaiter object,
// inside the suspended coroutine's frame, so waiting allocates nothing.
struct TaskWaiter {
    TaskWaiter* next = nullptr;
    std::coroutine_handle<> handle;
};

enum class TaskStatus : uint8_t { Pending = 0, Completing = 1, Succeeded = 2, Faulted = 3, Canceled = 4 };

// Hands a resumption to the main thread's continuation queue (from any thread). Without a running
// world there is no queue, and the coroutine resumes at once.
void PostContinuation(std::coroutine_handle<> handle);
// Resumes it in the continuation step of the next frame (main thread).
void PostContinuationNextFrame(std::coroutine_handle<> handle);

// The shared state of a task: reference counted by Task handles, the coroutine producing it and
// completion sources. Completion may come from any thread; awaiters always continue on the main
// thread, in the frame's continuation step.
class TaskStateBase {
public:
    TaskStateBase();
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    void AddRef() noexcept { _refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // Completion sources count as producers: when the last one goes without an answer, the task
    // is canceled instead of leaving its awaiters waiting forever.
    void AddProducer() noexcept { _producers.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseProducer() noexcept;

    TaskStatus Status() const noexcept {
        const auto s = static_cast<TaskStatus>(_status.load(std::memory_order_acquire));
        return s == TaskStatus::Completing ? TaskStatus::Pending : s;
    }
    bool IsCompleted() const noexcept { return Status() >= TaskStatus::Succeeded; }

    bool TryFail(std::exception_ptr error) noexcept;
    bool TryCancel() noexcept;
    // False when the task completed meanwhile: the caller continues at once then.
    bool AddWaiter(TaskWaiter* waiter) noexcept;
    // Marks the outcome as seen; throws the failure or the cancellation.
    void RethrowIfFailed();
    std::exception_ptr Error() noexcept;

protected:
    virtual ~TaskStateBase();
    // One caller wins the right to complete; it stores the result and then finishes.
    bool BeginCompletion() noexcept {
        auto expected = static_cast<uint8_t>(TaskStatus::Pending);
        return _status.compare_exchange_strong(expected, static_cast<uint8_t>(TaskStatus::Completing),
                                               std::memory_order_acq_rel);
    }
    void FinishCompletion(TaskStatus status, std::exception_ptr error) noexcept;

private:
    void Lock() noexcept {
        while (_lock.exchange(true, std::memory_order_acquire)) {
        }
    }
    void Unlock() noexcept { _lock.store(false, std::memory_order_release); }

    std::atomic<int32_t> _refs{1};
    std::atomic<int32_t> _producers{0};
    std::atomic<uint8_t> _status{static_cast<uint8_t>(TaskStatus::Pending)};
    std::atomic<bool> _lock{false};
    std::atomic<bool> _observed{false};
    TaskWaiter* _waiters = nullptr;
    std::exception_ptr _error;
};

template <class T>
class TaskState final : public TaskStateBase {
public:
    template <class U>
    bool TrySetResult(U&& value) {
        if (!BeginCompletion()) return false;
        _value.emplace(std::forward<U>(value));
        FinishCompletion(TaskStatus::Succeeded, nullptr);
        return true;
    }
    T GetResult() {
        RethrowIfFailed();
        return *_value;
    }

private:
    ~TaskState() override = default;
    std::optional<T> _value;
};

template <>
class TaskState<void> final : public TaskStateBase {
public:
    bool TrySetResult() {
        if (!BeginCompletion()) return false;
        FinishCompletion(TaskStatus::Succeeded, nullptr);
        return true;
    }
    void GetResult() { RethrowIfFailed(); }

private:
    ~TaskState() override = default;
};

template <class T>
struct TaskPromiseBase {
    TaskState<T>* state = new TaskState<T>();

    TaskPromiseBase() = default;
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
    ~TaskPromiseBase() { state->Release(); }

    Task<T> get_return_object() noexcept;
    // Runs at once, up to its first wait, like any call: a task whose answer is known on the spot
    // is complete when it returns.
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { state->TryFail(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
    template <class U>
    void return_value(U&& value) {
        this->state->TrySetResult(std::forward<U>(value));
    }
};

template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
    void return_void() { state->TrySetResult(); }
};

}  // namespace detail

// An asynchronous result: what a coroutine returning Task<T> will produce, or what a
// TaskCompletionSource<T> will be told. Copies share the result.
//
//   Task<bool> UIAdButton::Click() { bool shown = co_await Ads::Instance().ShowRewardedVideo(...); ... }
//
// A coroutine returning Task<T> starts at once and runs until its first co_await on an
// unfinished task (or on Tasks::Yield); it continues on the main thread, in the frame's
// continuation step, once that task completes. A task that fails and whose failure nobody ever
// reads (a click handler started and forgotten) logs the failure at exception level when the last
// handle to it goes away. In a Routine, co_await on a task polls it once per pass instead.
template <class T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task() = default;
    // Adopts one reference to the state.
    explicit Task(detail::TaskState<T>* state) noexcept : _state(state) {}
    Task(const Task& other) noexcept : _state(other._state) {
        if (_state) _state->AddRef();
    }
    Task(Task&& other) noexcept : _state(std::exchange(other._state, nullptr)) {}
    Task& operator=(Task other) noexcept {
        std::swap(_state, other._state);
        return *this;
    }
    ~Task() {
        if (_state) _state->Release();
    }

    // False for a default-made task, which stands for nothing.
    bool IsValid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state != nullptr && _state->IsCompleted(); }
    bool IsCompletedSuccessfully() const {
        return _state != nullptr && _state->Status() == detail::TaskStatus::Succeeded;
    }
    bool IsFaulted() const { return _state != nullptr && _state->Status() == detail::TaskStatus::Faulted; }
    bool IsCanceled() const { return _state != nullptr && _state->Status() == detail::TaskStatus::Canceled; }

    // The result; throws the failure (or TaskCanceledError), and InvalidOperationError while pending.
    T Result() const {
        Check();
        if (!_state->IsCompleted()) throw InvalidOperationError("The task has not completed yet.");
        return _state->GetResult();
    }
    // The failure, or nullptr. Reading it counts as handling it.
    std::exception_ptr Exception() const { return _state != nullptr ? _state->Error() : nullptr; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    static Task FromResult(U value) {
        auto* s = new detail::TaskState<T>();
        s->TrySetResult(std::move(value));
        return Task(s);
    }
    static Task Completed() requires std::is_void_v<T> {
        auto* s = new detail::TaskState<void>();
        s->TrySetResult();
        return Task(s);
    }
    static Task FromException(std::exception_ptr error) {
        auto* s = new detail::TaskState<T>();
        s->TryFail(error);
        return Task(s);
    }
    static Task FromCanceled() {
        auto* s = new detail::TaskState<T>();
        s->TryCancel();
        return Task(s);
    }

    struct Awaiter : detail::TaskWaiter {
        detail::TaskState<T>* state;
        bool await_ready() const {
            if (state == nullptr) throw InvalidOperationError("An empty task cannot be awaited.");
            return state->IsCompleted();
        }
        bool await_suspend(std::coroutine_handle<> h) noexcept {
            handle = h;
            return state->AddWaiter(this);
        }
        T await_resume() { return state->GetResult(); }
    };
    Awaiter operator co_await() const noexcept {
        Awaiter a;
        a.state = _state;
        return a;
    }

private:
    void Check() const {
        if (_state == nullptr) throw InvalidOperationError("The task is empty.");
    }
    detail::TaskState<T>* _state = nullptr;
};

template <class T>
Task<T> detail::TaskPromiseBase<T>::get_return_object() noexcept {
    state->AddRef();
    return Task<T>(state);
}

}  // namespace engine

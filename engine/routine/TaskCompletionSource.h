#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/base/Errors.h"
#include "engine/routine/Task.h"

namespace engine {

// The producing side of a Task: whoever holds it gives the answer once, with a result, a failure
// or a cancellation; the Set forms refuse a second answer (InvalidOperationError), the TrySet
// forms report it. Copies share the task. If every copy goes away without an answer, the task is
// canceled, so nothing waits for an answer that can no longer come.
//
// Any thread may answer; the awaiters continue on the main thread.
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(new detail::TaskState<T>()) { _state->AddProducer(); }
    TaskCompletionSource(const TaskCompletionSource& other) noexcept : _state(other._state) {
        if (_state) {
            _state->AddRef();
            _state->AddProducer();
        }
    }
    TaskCompletionSource(TaskCompletionSource&& other) noexcept : _state(std::exchange(other._state, nullptr)) {}
    TaskCompletionSource& operator=(TaskCompletionSource other) noexcept {
        std::swap(_state, other._state);
        return *this;
    }
    ~TaskCompletionSource() {
        if (_state) {
            _state->ReleaseProducer();
            _state->Release();
        }
    }

    Task<T> GetTask() const {
        Check();
        _state->AddRef();
        return Task<T>(_state);
    }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        Check();
        return _state->TrySetResult(std::move(value));
    }
    template <class U = T>
        requires(!std::is_void_v<U>)
    void SetResult(U value) {
        if (!TrySetResult(std::move(value))) Refuse();
    }
    bool TrySetResult() requires std::is_void_v<T> {
        Check();
        return _state->TrySetResult();
    }
    void SetResult() requires std::is_void_v<T> {
        if (!TrySetResult()) Refuse();
    }

    bool TrySetException(std::exception_ptr error) {
        Check();
        return _state->TryFail(error);
    }
    void SetException(std::exception_ptr error) {
        if (!TrySetException(error)) Refuse();
    }
    bool TrySetCanceled() {
        Check();
        return _state->TryCancel();
    }
    void SetCanceled() {
        if (!TrySetCanceled()) Refuse();
    }

private:
    void Check() const {
        if (_state == nullptr) throw InvalidOperationError("The completion source was moved from.");
    }
    [[noreturn]] static void Refuse() { throw InvalidOperationError("The task has already completed."); }

    detail::TaskState<T>* _state;
};

}  // namespace engine

#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/base/InlineFunction.h"
#include "engine/routine/RoutineRecord.h"
#include "engine/routine/Wait.h"
#include "engine/tween/TweenControls.h"

namespace engine {

class Routine;

namespace detail {

// Registration of a suspended routine with the scheduler (RoutineScheduler.cpp).
void SuspendForSeconds(RoutineRecord* record, std::coroutine_handle<> leaf, float seconds, bool realTime);
void SuspendForEndOfFrame(RoutineRecord* record, std::coroutine_handle<> leaf);

// A condition, checked at every pass of the routine's segment: written straight into the record;
// a routine that already waited this way last pass keeps its place in the pass list.
inline void SuspendForPasses(RoutineRecord* record, std::coroutine_handle<> leaf, RoutineWait wait) {
    record->leaf = leaf;
    if (record->wait != wait) [[unlikely]]
        ChangePassWait(record, wait);
}
// Logs what escaped a routine at exception level, with its owner as context.
void LogRoutineFailure(RoutineRecord* record) noexcept;
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;

// Anything with IsCompleted() and Result(), such as Task<T>: a routine polls it once per pass.
template <class T>
concept PollableResult = requires(const T& t) {
    { t.IsCompleted() } -> std::convertible_to<bool>;
    t.Result();
};

}  // namespace detail

// A sequence of steps that runs across frames: a C++20 coroutine that suspends with co_await on
// a Wait, on another Routine (which then runs inside it), on a tween or sequence of tweens (until
// it ends), or on a Task (until it completes; co_await gives its result).
//
//   Routine Blink(SpriteRenderer& s) {
//       for (;;) { s.SetEnabled(!s.Enabled()); co_await Wait::Seconds(0.2f); }
//   }
//   Routines::Start(*this, Blink(*_sprite));
//
// A routine does nothing until it is started (Routines::Start / Routines::Run), and then runs
// its first pass at once, in the calling frame. What escapes it is logged at exception level and
// ends it; the game goes on. Its frame comes from a pool, so starting routines does not allocate
// once the pool has warmed up.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            // A nested routine hands control back to the one awaiting it.
            if (const Handle parent = h.promise().Parent()) {
                detail::RoutineLeafChanged(h.promise().record, parent);
                return parent;
            }
            if (h.promise().record != nullptr) detail::RoutineFinished(h.promise().record);
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct SecondsAwaiter {
        float seconds;
        bool realTime;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) { detail::SuspendForSeconds(h.promise().record, h, seconds, realTime); }
        void await_resume() const noexcept {}
    };
    struct NextFrameAwaiter {
        bool await_ready() const noexcept { return false; }
        // Only a mark in the frame: from the pass list, nothing else changes; after any other
        // resume the scheduler reads the mark (RoutineScheduler::Resume).
        void await_suspend(Handle h) const noexcept { h.promise().MarkNextPassWait(); }
        void await_resume() const noexcept {}
    };
    struct EndOfFrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) { detail::SuspendForEndOfFrame(h.promise().record, h); }
        void await_resume() const noexcept {}
    };
    struct ConditionAwaiter {
        InlineFunction<bool()> condition;
        bool whileTrue;
        bool await_ready() { return condition() != whileTrue; }
        void await_suspend(Handle h) {
            detail::RoutineRecord* r = h.promise().record;
            r->cold->condition = std::move(condition);
            r->cold->whileTrue = whileTrue;
            detail::SuspendForPasses(r, h, detail::RoutineWait::Condition);
        }
        void await_resume() const noexcept {}
    };
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().SetParent(parent);
            child.promise().record = parent.promise().record;
            detail::RoutineLeafChanged(child.promise().record, child);
            return child;
        }
        void await_resume() const {
            if (!child) return;
            detail::RoutineRecord* r = child.promise().record;
            if (r != nullptr && r->cold->error) std::rethrow_exception(std::exchange(r->cold->error, nullptr));
        }
    };
    template <class T>
    struct PollAwaiter {
        T awaited;
        bool await_ready() const { return awaited.IsCompleted(); }
        void await_suspend(Handle h) {
            PollAwaiter* self = this;  // lives in the suspended frame until it resumes
            detail::RoutineRecord* r = h.promise().record;
            r->cold->condition = [self] { return self->awaited.IsCompleted(); };
            r->cold->whileTrue = false;
            detail::SuspendForPasses(r, h, detail::RoutineWait::Condition);
        }
        decltype(auto) await_resume() { return awaited.Result(); }
    };

    struct promise_type {
        detail::RoutineRecord* record = nullptr;

        // The routine awaiting this one (none for the outermost).
        Handle Parent() const { return Handle::from_address(reinterpret_cast<void*>(_parentAndMark & ~Mark)); }
        void SetParent(Handle parent) { _parentAndMark = reinterpret_cast<std::uintptr_t>(parent.address()); }
        // Set when the frame suspends to wait for the next pass; the scheduler clears it before
        // it resumes a routine any other way than from the pass list, and reads it afterwards.
        void MarkNextPassWait() { _parentAndMark |= Mark; }
        void ClearNextPassWait() { _parentAndMark &= ~Mark; }
        bool NextPassWaitMarked() const { return (_parentAndMark & Mark) != 0; }

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept {
            if (Parent() && record != nullptr)
                record->cold->error = std::current_exception();
            else
                detail::LogRoutineFailure(record);
        }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

        SecondsAwaiter await_transform(const WaitForSeconds& w) const noexcept { return {w.seconds, w.realTime}; }
        NextFrameAwaiter await_transform(const WaitForNextFrame&) const noexcept { return {}; }
        EndOfFrameAwaiter await_transform(const WaitForEndOfFrame&) const noexcept { return {}; }
        ConditionAwaiter await_transform(WaitForCondition&& w) const noexcept {
            return {std::move(w.condition), w.whileTrue};
        }
        ChildAwaiter await_transform(Routine&& child) const noexcept { return {child._handle}; }
        ChildAwaiter await_transform(Routine& child) const noexcept { return {child._handle}; }
        // A tween or a sequence of tweens: until it has ended (completed or killed). The trailing
        // return types keep clang-format 14 from joining the requires clause to the declaration.
        template <class D>
            requires std::derived_from<D, detail::TweenControls<D>>
        auto await_transform(const D& tween) const -> ConditionAwaiter {
            const detail::TweenId id = tween.Id();
            return {[id] { return !detail::TweenIsActive(id); }, false};
        }
        template <class T>
            requires detail::PollableResult<std::decay_t<T>>
        auto await_transform(T&& awaited) const -> PollAwaiter<std::decay_t<T>> { return {std::forward<T>(awaited)}; }

    private:
        // The mark shares the parent's word, in its lowest bit (frames are at least 16-byte
        // aligned), so that the frame of a small routine stays within one cache line.
        static constexpr std::uintptr_t Mark = 1;
        std::uintptr_t _parentAndMark = 0;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(_handle); }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};

}  // namespace engine

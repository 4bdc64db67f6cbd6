#pragma once

#include <coroutine>

#include "engine/routine/Task.h"

namespace engine {

// Awaitables for coroutines returning Task<T>.
struct Tasks {
    struct YieldAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { detail::PostContinuation(h); }
        void await_resume() const noexcept {}
    };
    struct NextFrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { detail::PostContinuationNextFrame(h); }
        void await_resume() const noexcept {}
    };

    // Continues at the next pass of the main thread's continuation queue: later in this frame
    // when called before the frame's continuation step, otherwise in the next frame's. Loops that
    // wait for a state this way check it once per frame.
    static YieldAwaiter Yield() { return {}; }
    // Continues in the continuation step of the next frame at the earliest, after this frame's
    // deferred destruction has taken effect.
    static NextFrameAwaiter NextFrame() { return {}; }
};

}  // namespace engine

#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/InlineFunction.h"
#include "engine/core/World.h"

namespace engine {

// The main thread's continuation queue. Whatever is posted (from any thread) runs on the main
// thread in the frame's continuation step, after the frame hooks and tweens and before the
// late-frame hooks. One pass per frame: what a pass posts runs in the next frame's pass.
// Failures escaping a posted callback are logged at exception level and the pass goes on.
class ContinuationQueue final : public WorldSystem {
public:
    ContinuationQueue();
    ~ContinuationQueue() override;

    static ContinuationQueue* Instance();
    static ContinuationQueue& Current();

    void OnPhase(FramePhase phase) override;

    // Any thread.
    void Post(std::coroutine_handle<> handle);
    void Post(InlineFunction<void()> callback);
    // Main thread: runs in the pass of the next frame at the earliest.
    void PostNextFrame(std::coroutine_handle<> handle);

    void RunPass();
    std::size_t PendingCount() const;

private:
    struct Item {
        std::coroutine_handle<> handle;
        InlineFunction<void()> callback;
        int64_t notBefore = 0;
    };
    void Push(Item item);

    mutable std::mutex _mutex;
    std::vector<Item> _pending;
    std::vector<Item> _running;
    TimeState* _time;
};

}  // namespace engine
